// The one check of a relative path that comes from outside this run: a
// package entry's name, a record's item, a journal's line. Every such path
// passes through CheckRelativePath before it is appended to a folder, so
// that no caller grows a weaker copy of the rules. What a caller does with a
// problem is its own (an installer refuses the package, an uninstaller
// passes the item over); the rules are the same everywhere.
//
// Paths are code-page-932 byte strings. "\" and "/" both separate components,
// at character starts only: the second byte of a double-byte character
// (0x5C in "表") never does.
#pragma once

#include <string>
#include <string_view>

/// What is wrong with a relative path, the first problem found from the left.
enum class TRelPathProblem {
  kNone,
  /// It could name something outside the folder it is appended to: a
  /// leading separator (absolute and UNC forms), a colon anywhere (drive
  /// letters, drive-relative forms, alternate data streams), a component
  /// that Windows takes for a step up (IsParentStep), or bytes that are not
  /// well-formed Shift-JIS (a lead byte at the end or before a byte that
  /// cannot follow it), which the system could split differently.
  kLeaves,
  /// A component that Windows opens as a device (IsDeviceName).
  kDeviceName,
  /// A component that ends in a dot or a space, which Windows drops, so the
  /// name would stand for another ("a.txt." is "a.txt").
  kTrailingDotOrSpace,
};

/// The first problem of a relative path; kNone for the empty path, which
/// names the folder itself. Empty components ("a\\b") are harmless and
/// pass; a single-dot component ("a\.\b") is a trailing dot.
TRelPathProblem CheckRelativePath(std::string_view path);

/// True for a path component that Windows opens as a device whatever folder
/// it is in: CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CONIN$ and CONOUT$,
/// letters in any case, alone or followed by an extension ("con.txt",
/// "COM1.tar.gz") or by blanks before one ("nul .txt").
bool IsDeviceName(std::string_view component);

/// The key under which Windows file systems take two names for the same
/// one: letters folded to upper case, the ASCII ones and, among double-byte
/// characters, the full-width Latin, Greek and Cyrillic ones. Other bytes
/// and characters stay as they are. Two names name the same file when their
/// keys are equal (after "/" and "\" are made one, which the caller does).
std::string FoldCase(std::string_view name);
