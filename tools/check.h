// Everything the installer would quietly pass over or fail on at a user's
// machine, found before the package leaves the author.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "czarchive/entrycheck.h"
#include "tools/findings.h"
#include "tools/packageview.h"
#include "tools/setupvalues.h"

namespace orvpack {

/// The setup file on its own: encoding, dialogs, macros, the uninstall keys,
/// the files the installer takes from the working folder.
void CheckSetup(const SetupValues& setup, Findings& findings);

/// A stored entry name (code page 932): names the installer refuses and names
/// Windows cannot hold as a file.
void CheckEntryName(std::string_view name, Findings& findings);

/// Adds an entry name to the names of one package and reports it when
/// Windows would take it for an earlier one (letter case aside, or a file
/// and a folder of one name).
void CheckSameName(czarchive::TEntryNameSet& names, std::string_view name, Findings& findings);

/// An entry's name as the package stores it: CheckEntryName, and for a name
/// flagged as UTF-8 whether it converts to code page 932.
void CheckPackageEntryName(const PackageEntry& entry, Findings& findings);

/// The package's entries against its setup file: entry names and formats,
/// where the pre-extraction entries sit, the character's record folder.
void CheckLayout(const PackageView& package, const SetupValues& setup, Findings& findings);

/// The uninstall record's path below the install folder ("\\" separators)
/// as the setup file lays it out, when the layout is one the installer
/// accepts; nullopt otherwise (CheckSetup reports why).
std::optional<std::string> RecordBelowInstallFolder(const SetupValues& setup);

/// The bare file name a setup value or entry name leaves in the working
/// folder: what follows its last "\" or "/".
std::string BareName(std::string_view name);

}  // namespace orvpack
