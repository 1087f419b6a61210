// The ini-file engine of the profile routines: reads and writes with the
// semantics of GetPrivateProfileStringA, GetPrivateProfileIntA and
// WritePrivateProfileStringA, the same on every platform, over the files of
// platform::Current().fs. The layout rules are in inidocument.h.
//
// Speed: each file's parsed text is kept between calls (a few files at a
// time), so reading or writing keys one by one costs O(1) per call rather
// than a read of the whole file, and a write puts into the file only the bytes
// from the first one it changed: an append when a key is added at the end of
// the last section, an overwrite of the value's bytes when it keeps its
// length, the tail of the file otherwise.
//
// Freshness: every call first compares the file's stamp (size, write and
// change times, file id) with the stamp of the kept text and reads the file
// again when they differ, and every write is in the file when the call
// returns. A change made by someone else is therefore seen on the next call,
// with one caveat: a change that keeps the size and lands within the same tick
// of the file system's clock as the previous write (a few milliseconds on
// Linux, 2 seconds on FAT) leaves the stamp as it was and goes unseen until
// the file changes again.
//
// A file that starts with the UTF-16LE byte-order mark is read and written as
// UTF-16LE, converted through the ANSI code page; characters the code page
// lacks come back as the platform's replacement when such a file is written.
// Its writes rewrite the whole file.
//
// The kept texts are process-wide and unlocked, like the profile routines
// built on them: one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// GetPrivateProfileStringA(section, key, def, buffer, buffer_size, file),
/// section and key given: the bytes the call copies into the buffer, whose
/// count is the call's result. The value of key, or def without its trailing
/// spaces when the file, the section or the key is missing; either cut to
/// buffer_size - 1 bytes. An empty file path is a missing file.
std::string IniReadString(std::string_view file, std::string_view section,
                          std::string_view key, std::string_view def, uint32_t buffer_size);

/// IniReadString(file, section, prefix + "0", "", buffer_size), then prefix
/// + "1" and so on, up to the first value that is empty (or missing): the
/// values before it, all from one look at the file, so a long list costs one
/// check of the file's stamp rather than one per key.
std::vector<std::string> IniReadNumbered(std::string_view file, std::string_view section,
                                         std::string_view prefix, uint32_t buffer_size);

/// GetPrivateProfileIntA(section, key, def, file): def when the key is
/// missing or its value is empty. Otherwise the value's first 29 bytes are
/// read as the platform's integer parser reads them (base 0): leading bytes up
/// to the space skipped, one sign, an optional "0x", "0o" or "0b" prefix, then
/// digits up to the first that does not belong, wrapping modulo 2^32. A value
/// that starts with no digit gives 0.
int32_t IniReadInt(std::string_view file, std::string_view section, std::string_view key,
                   int32_t def);

/// WritePrivateProfileStringA(section, key, value, file): sets key=value in
/// section, creating the file (its folder must exist), the section or the key
/// as needed. A null value deletes the key and a null key the whole section;
/// deleting what is not there succeeds and creates no file. False when the
/// file cannot be read or written, or the path is empty.
bool IniWriteString(std::string_view file, std::string_view section,
                    std::optional<std::string_view> key, std::optional<std::string_view> value);

/// Writes several keys of one section in one go: the file ends up exactly as
/// IniWriteString(file, section, key, value) for each pair in turn would
/// leave it, but is written once. True for no pairs; false as IniWriteString.
bool IniWriteStrings(std::string_view file, std::string_view section,
                     const std::vector<std::pair<std::string, std::string>>& pairs);

/// The same for keys given as lines "key=value\r\n" (each key written once,
/// with no blanks around it and a non-empty value): when the file has no
/// such section yet, the section is added and the lines are appended as they
/// are, without indexing them, which keeps a long list cheap in time and
/// memory. The file is then read afresh by the next call.
bool IniWriteKeyLines(std::string_view file, std::string_view section, std::string_view lines);

/// Forgets every kept file; the next call on each reads it again.
void IniForgetFiles();
