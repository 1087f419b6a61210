// The text of one ini file with its sections and keys indexed, and the edits
// a profile write makes to it. Knows nothing of files: inifile.cc reads the
// text, keeps the document between calls and writes back only the bytes an
// edit changed.
//
// How the text reads (the rules of the Windows profile calls):
//  - Lines end with CR LF, CR or LF. Blanks are space, tab and vertical tab.
//  - A line whose first non-blank byte is '[' opens a section. Its name runs
//    to the first ']' (or to the line end when there is none), blanks around
//    it removed; the rest of the line is ignored. "[]" is the section "".
//  - A line whose first non-blank byte is ';' is a comment.
//  - Any other line holding '=' is a key: the name is before the first '=',
//    the value after it, blanks around each removed; one pair of matching
//    quotes (" or ') around the value is removed too. Other lines mean nothing.
//  - Lines before the first section belong to no section and cannot be read.
//  - Only the first section of a name is searched, and in it the first key of
//    a name counts.
//  - Names match without regard to case, folding A-Z only (single-byte
//    characters; the second byte of a double-byte character is never folded).
//    The Windows calls fold all of Unicode, so full-width letters differ here.
//  - Section and key names given by the caller lose leading and trailing
//    spaces (not tabs) before they are looked up or written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/// The bytes an edit changed: [offset, offset + removed) of the old text
/// became [offset, offset + inserted) of the new one; everything after moved
/// by inserted - removed.
struct TIniChange {
  size_t offset = 0;
  size_t removed = 0;
  size_t inserted = 0;
  friend bool operator==(const TIniChange&, const TIniChange&) = default;
};

class TIniDocument {
 public:
  TIniDocument() = default;
  explicit TIniDocument(std::string text);

  /// The whole text, as edited so far.
  const std::string& Text() const { return text_; }

  /// True when a section of that name is there.
  bool HasSection(std::string_view section) const { return SearchedIndex(section).has_value(); }

  /// The value of key in section as a read delivers it; nullopt when the
  /// section or the key is missing.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

  /// Sets key=value in section. An existing key keeps its line and the file's
  /// spelling of its name: only the bytes after its '=' are replaced. A new
  /// key goes on a line of its own after the last key of the section (after
  /// the header when it has none); a new section goes at the end of the text.
  /// The value is written as given; lines are ended with CR LF, and one is
  /// added first where the text lacks a final line end. nullopt when the text
  /// stays the same.
  std::optional<TIniChange> Write(std::string_view section, std::string_view key,
                                 std::string_view value);
  /// Removes the line of key in section; nullopt when there is none.
  std::optional<TIniChange> DeleteKey(std::string_view section, std::string_view key);
  /// Removes section, from its header to the next section's header, with every
  /// line in it (comments included); nullopt when there is none.
  std::optional<TIniChange> DeleteSection(std::string_view section);

 private:
  /// One section header and what follows it up to the next header. Offsets
  /// inside a section count from its header, so an edit in one section moves
  /// only the headers of the sections after it.
  struct Section {
    size_t header = 0;    // where the header line starts in the text
    size_t append = 0;    // where a new key goes: after the last key line, else after the header line
    bool searched = false;  // the first section of its name; only its keys are indexed
    std::unordered_map<std::string, size_t> keys;  // folded name -> start of its first line
  };

  /// Indexes the lines from pos on (a line start), as part of the last section.
  void IndexFrom(size_t pos);
  /// Indexes the whole text afresh.
  void Reindex();
  /// Adds bytes at the end of the text and indexes them.
  TIniChange Append(std::string_view bytes);
  /// The section reads and writes of this name use; nullptr when there is none.
  std::optional<size_t> SearchedIndex(std::string_view name) const;
  Section* Searched(std::string_view name);
  const Section* Searched(std::string_view name) const;
  /// Where section i ends: the next header, or the end of the text.
  size_t EndOf(size_t i) const;
  /// Moves the headers of the sections after i by delta bytes.
  void ShiftAfter(size_t i, ptrdiff_t delta);
  size_t IndexOf(const Section& section) const { return static_cast<size_t>(&section - sections_.data()); }

  std::string text_;
  std::vector<Section> sections_;                  // in text order, duplicates included
  std::unordered_map<std::string, size_t> names_;  // folded name -> index of its first section
};
