// Start-up and teardown of the installer: the working folder, the setup file
// and the pre-extracted files, the options and their path macros, the main
// window.
#pragma once

#include <string>
#include <string_view>

#include "installer/state.h"

namespace installer {

class TFrontEnd;

/// Start-up: PrepareSetup, then the front end's main window (the message
/// owner from then on). False when the installer cannot go on (no window
/// was made).
bool InstallerStartup(TInstallerContext& context, TFrontEnd& front);

/// Creates the working folder, pre-extracts the setup file and the files of
/// its [preextractlist] into it, reads [options] into the context's
/// InstallOptions and builds the dialog sequence. False after a message.
bool PrepareSetup(TInstallerContext& context);

/// Extracts the setup file and every [preextractlist] item of the archive
/// options.ArchivePath into `work_dir` (bare names), counting them in
/// options.PreExtractedCount. False after a message.
bool PreExtract(TInstallOptions& options, std::string_view work_dir);

/// Replaces the first "($ORVELADIR)" by the host application's folder from
/// the registry (appending a backslash whenever that value is found) and the
/// first "($INSTALLDIR)" by options.InstallDir without its trailing
/// separator (as it is then: `path` may be that field itself). Always true.
bool ExpandPathMacros(std::string& path, const TInstallOptions& options);

/// True when `path` still holds a path macro after expansion: "($"
/// followed later by ")". That is what ExpandPathMacros leaves when the
/// host application's folder is not registered or has no exact
/// code-page-932 form, and what a macro in another case or an unknown one
/// stays as; such a path names no folder anyone meant.
bool HoldsMacro(std::string_view path);

/// source with its first occurrence of macro (matched as the platform's
/// locale equality, case-sensitive) replaced; at most 65,535 bytes of the
/// source behind the macro are kept.
std::string ReplaceFirst(std::string_view source, std::string_view macro,
                         std::string_view replacement);

/// text unchanged when its last byte is ch; otherwise text + "\" (a
/// backslash whatever ch is).
std::string EnsureTrailingChar(std::string_view text, char ch);

/// Destroys the front end's main window and removes the working folder when
/// it is empty.
void InstallerTeardown(TInstallerContext& context, TFrontEnd& front);

}  // namespace installer
