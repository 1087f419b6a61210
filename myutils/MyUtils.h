// The utility library shared by the installer and the uninstaller: texts and
// paths under the Shift-JIS lead-byte rule, numbers, files and folders, ini
// profiles, the registry, message boxes and the shell.
//
// Texts are byte strings in code page 932. Positions are 1-based; 0 means
// that nothing was found. No routine throws; results report failure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

using platform::TShortcutSetting;
using platform::WindowHandle;
using platform::RegKey;

// ---------------------------------------------------------------- texts ----

/// True for the first byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
bool IsSjisLeadByte(unsigned char b);
/// s unchanged when it has at most max_bytes bytes; otherwise its longest
/// start of whole characters that fits in max_bytes (a double-byte character
/// that would not fit whole is left out).
std::string CutToBytes(std::string_view s, size_t max_bytes);
/// Position of the last character start of s whose byte is ch; 0 for none.
int LastCharPos(char ch, std::string_view s);
/// The text lower-cased by the platform's ANSI lower-casing (double-byte
/// characters stay whole); same length, any length.
std::string LowerStr(std::string_view s);
/// True when byte n of s is a backslash or slash at a character start.
bool EndsWithSlash(std::string_view s, int n);
/// s without one trailing separator (see EndsWithSlash).
std::string StripTrailingSlash(std::string_view s);
/// Every backslash at a character start becomes a slash.
std::string ToSlashes(std::string_view s);
/// Every slash at a character start becomes a backslash.
std::string ToBackslashes(std::string_view s);
/// Position of occurrence n (from 0) of pattern in text, tried at character
/// starts only (occurrences may overlap) with the platform's locale equality
/// (System::TextEqual); 0 when there is none, and for a negative n. Each text
/// counts up to its first NUL.
int FindNthStr(std::string_view pattern, std::string_view text, int n);
/// FindNthStr(pattern, text, 0).
int FindStr(std::string_view pattern, std::string_view text);
/// Field n (from 0) of s split at sep into dest; false (dest untouched) when
/// s or sep is empty or there is no field n.
bool NthField(std::string& dest, std::string_view s, std::string_view sep, int n);

// ---------------------------------------------------------------- paths ----

/// Up to and including the last backslash; empty when there is none.
std::string FileDirWithSlash(std::string_view path);
/// Before the last backslash; empty when there is none or it is the first byte.
std::string FileDirNoSlash(std::string_view path);
/// From the last dot to the end; the whole path when it has no dot.
std::string FileExtOf(std::string_view path);
/// After the last backslash; the whole path when it has none.
std::string FileNameOf(std::string_view path);
/// True for a path component that Windows takes for a step up: ".." and the
/// look-alikes it trims to that ("...", ". .", ".. "): nothing but dots and
/// blanks, two dots or more.
bool IsParentStep(std::string_view component);
/// True for a name from a folder listing that may be appended to its
/// folder's path: not empty, not only dots and blanks (".", "..", "...",
/// which Windows trims to the folder itself or its parent), and without a
/// backslash, slash, colon or wildcard ('*', '?') at a character start.
bool IsPlainName(std::string_view name);

// -------------------------------------------------------------- numbers ----

/// Decimal, as "%d" writes it.
std::string IntToDec(int32_t value);
/// Lower-case hexadecimal of value, zero-padded to at least width digits and
/// never cut; width is held to 1..256.
std::string IntToHexStr(uint32_t value, int width);

// ---------------------------------------------------- files and folders ----

/// True when a file (not a folder) is at the path, whatever its length.
bool FileExistsAt(std::string_view path);
/// True when the path exists and is a folder.
bool IsDirectory(std::string_view path);
/// Creates one folder; false on any failure.
bool MakeDir(std::string_view path);
/// Creates a folder and every missing folder above it, from the top down.
bool MakeDirTree(std::string_view path);
/// Deletes a file, clearing a read-only attribute when access is denied.
bool DeleteFileAny(std::string_view path);
/// Removes an empty folder, clearing its attributes when access is denied.
bool RemoveDirAny(std::string_view path);
/// Copies source over target, then deletes source (its result unexamined).
/// True when the copy succeeded.
bool MoveFileByCopy(std::string_view source, std::string_view target);
/// Lists a folder for a walk that makes paths of the names: visits only
/// the entries whose names are exact (platform::DirEntry::exact_name) and
/// plain (IsPlainName). False when the folder cannot be read.
bool ListFolder(std::string_view folder,
                const std::function<void(const platform::DirEntry&)>& visit);

// ---------------------------------------------------------- ini profile ----

/// Sets the file and section of every later profile call of the process.
void SelectProfile(std::string_view file, std::string_view section);
/// The value of key, at most 32769 bytes; the default when missing.
std::string ProfileReadStr(std::string_view key, std::string_view def);
/// Writes key=value; an empty value deletes the key.
void ProfileWriteStr(std::string_view key, std::string_view value);
/// The value of key as a decimal integer; the default when missing.
int ProfileReadInt(std::string_view key, int def);
/// ProfileReadStr(prefix + "0", ""), prefix + "1" and so on up to the first
/// empty value: the values before it, read from the file in one go.
std::vector<std::string> ProfileReadNumbered(std::string_view prefix);

// ------------------------------------------------------------- registry ----

/// The opened key, which closes itself when it goes; the null key (empty,
/// false) when it did not open.
RegKey RegOpen(platform::RegHandle root, std::string_view subkey, uint32_t access);
/// The value's data as text, or the default when it is missing or empty
/// (always for the null key).
std::string RegReadStr(const RegKey& key, std::string_view name, std::string_view def);

// -------------------------------------------------------- message boxes ----

void SetMessageOwner(WindowHandle owner);
/// An error box (caption "エラー", error icon, one OK button).
void ShowError(std::string_view text);
/// A question or notice (caption "確認", information icon); the id of the
/// button pressed.
int AskUser(std::string_view text, unsigned flags);

// ---------------------------------------------------------------- shell ----

/// The current user's Start-menu Programs folder without a trailing
/// backslash; empty on failure.
std::string GetProgramsFolder();
/// Writes a shell shortcut; true when the shell-link object could be made.
bool CreateShortcut(const TShortcutSetting& setting);

// ------------------------------------------------------------ lifecycle ----

/// Program start: initialises the component object model.
void UtilsStartup();
/// Program end: uninitialises it and clears the profile file and section.
void UtilsShutdown();
