// The version resource of a PE image, read by hand: the image's headers
// (czarchive/peimage.h) give the resource directory's address (data
// directory 2) and the section table (to turn addresses into file offsets)
// -> resource tree: type 16 (RT_VERSION), first name, first language -> the
// VS_VERSIONINFO block.
// The block is a tree of nodes: wLength, wValueLength, wType, a UTF-16 key,
// padding to 4 bytes, the value, padding, the children. The translation
// table is the value of \VarFileInfo\Translation; the string is the value of
// \StringFileInfo\<language><code page>\FileVersion (keys compared without
// regard to ASCII case, as the platform's lookup does).
#include "installer/fileversion.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "czarchive/peimage.h"
#include "myutils/MyUtils.h"
#include "platform/platform.h"

namespace installer {
namespace {

using ReadAt = czarchive::TImageReadAt;

/// The version block may not be larger than this (a real one is a few KB).
constexpr uint32_t kMaxVersionBlock = 1u << 20;
constexpr uint32_t kRtVersion = 16;

uint16_t U16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               static_cast<unsigned char>(b[at + 1]) << 8);
}
uint32_t U32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(U16(b, at)) | static_cast<uint32_t>(U16(b, at + 2)) << 16;
}

struct Section {
  uint32_t virtual_address, virtual_size, raw_size, raw_offset;
};

class ImageReader {
 public:
  explicit ImageReader(ReadAt read) : read_(std::move(read)) {}

  /// The version block's bytes; nullopt when there is none.
  std::optional<std::string> VersionBlock() {
    const std::optional<czarchive::TPeHeaders> headers = czarchive::ReadPeHeaders(read_);
    if (!headers || headers->directories.size() < 3) return std::nullopt;
    const uint16_t sections = headers->section_count;
    if (sections > 96) return std::nullopt;  // the loader's own limit
    const uint32_t rsrc_rva = headers->directories[2].address;
    if (rsrc_rva == 0) return std::nullopt;

    std::string table;
    if (!read_(headers->section_table, size_t{sections} * 40, table)) return std::nullopt;
    for (uint16_t i = 0; i < sections; ++i) {
      const size_t at = size_t{i} * 40;
      sections_.push_back({U32(table, at + 12), U32(table, at + 8), U32(table, at + 16),
                           U32(table, at + 20)});
    }
    const std::optional<uint64_t> root = Offset(rsrc_rva);
    if (!root) return std::nullopt;

    // Type RT_VERSION, then the first name and the first language.
    std::optional<uint32_t> node = Child(*root, 0, kRtVersion);
    if (!node || !(*node & 0x80000000u)) return std::nullopt;
    node = Child(*root, *node & 0x7FFFFFFFu, std::nullopt);
    if (!node || !(*node & 0x80000000u)) return std::nullopt;
    node = Child(*root, *node & 0x7FFFFFFFu, std::nullopt);
    if (!node || (*node & 0x80000000u)) return std::nullopt;
    std::string leaf;
    if (!read_(*root + *node, 16, leaf)) return std::nullopt;
    const uint32_t data_rva = U32(leaf, 0);
    const uint32_t size = U32(leaf, 4);
    const std::optional<uint64_t> data = Offset(data_rva);
    if (!data || size == 0 || size > kMaxVersionBlock) return std::nullopt;
    std::string block;
    if (!read_(*data, size, block)) return std::nullopt;
    return block;
  }

 private:
  /// The file offset of an address of the loaded image.
  std::optional<uint64_t> Offset(uint32_t rva) const {
    for (const Section& s : sections_) {
      const uint32_t span = s.virtual_size > s.raw_size ? s.virtual_size : s.raw_size;
      if (rva >= s.virtual_address && rva - s.virtual_address < span) {
        const uint32_t within = rva - s.virtual_address;
        if (within >= s.raw_size) return std::nullopt;
        return uint64_t{s.raw_offset} + within;
      }
    }
    return std::nullopt;
  }

  /// The OffsetToData of the entry of the resource directory at root + dir
  /// whose id is `id` (or its first entry when no id is given).
  std::optional<uint32_t> Child(uint64_t root, uint32_t dir, std::optional<uint32_t> id) {
    std::string header;
    if (!read_(root + dir, 16, header)) return std::nullopt;
    const uint32_t entries = uint32_t{U16(header, 12)} + U16(header, 14);
    if (entries == 0 || entries > 4096) return std::nullopt;
    std::string list;
    if (!read_(root + dir + 16, size_t{entries} * 8, list)) return std::nullopt;
    for (uint32_t i = 0; i < entries; ++i) {
      const uint32_t name = U32(list, i * 8);
      if (!id || name == *id) return U32(list, i * 8 + 4);
    }
    return std::nullopt;
  }

  ReadAt read_;
  std::vector<Section> sections_;
};

/// One node of the version block.
struct Node {
  std::u16string key;
  std::string_view value;     // its bytes
  uint16_t value_length = 0;  // as stored (characters for a text value)
  uint16_t type = 0;          // 1 text, 0 binary
  std::string_view children;  // the bytes of its children
};

size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

/// The node at the start of bytes (which start on a 4-byte boundary of the
/// block); its total length (aligned) in *advance. nullopt when malformed.
std::optional<Node> ParseNode(std::string_view bytes, size_t* advance) {
  if (bytes.size() < 6) return std::nullopt;
  const size_t length = U16(bytes, 0);
  if (length < 6 || length > bytes.size()) return std::nullopt;
  std::string_view node_bytes = bytes.substr(0, length);
  Node node;
  node.value_length = U16(node_bytes, 2);
  node.type = U16(node_bytes, 4);
  size_t at = 6;
  for (;; at += 2) {
    if (at + 2 > node_bytes.size()) return std::nullopt;
    const char16_t c = static_cast<char16_t>(U16(node_bytes, at));
    if (c == 0) break;
    node.key += c;
  }
  at = Align4(at + 2);
  const size_t value_bytes = node.type == 1 ? size_t{node.value_length} * 2 : node.value_length;
  if (at > node_bytes.size()) at = node_bytes.size();
  node.value = node_bytes.substr(at, value_bytes);
  at = Align4(at + value_bytes);
  if (at < node_bytes.size()) node.children = node_bytes.substr(at);
  *advance = Align4(length);
  return node;
}

bool KeyEquals(std::u16string_view key, std::string_view ascii) {
  if (key.size() != ascii.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    char16_t a = key[i];
    char b = ascii[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != static_cast<unsigned char>(b)) return false;
  }
  return true;
}

/// The child of `children` whose key is `key`.
std::optional<Node> FindChild(std::string_view children, std::string_view key) {
  while (children.size() >= 6) {
    size_t advance = 0;
    std::optional<Node> node = ParseNode(children, &advance);
    if (!node) return std::nullopt;
    if (KeyEquals(node->key, key)) return node;
    if (advance >= children.size()) break;
    children.remove_prefix(advance);
  }
  return std::nullopt;
}

std::string FileVersionFromBlock(std::string_view block) {
  size_t advance = 0;
  std::optional<Node> root = ParseNode(block, &advance);
  if (!root || !KeyEquals(root->key, "VS_VERSION_INFO")) return {};

  std::optional<Node> var = FindChild(root->children, "VarFileInfo");
  if (!var) return {};
  std::optional<Node> translation = FindChild(var->children, "Translation");
  if (!translation || translation->value.size() < 4) return {};
  const uint32_t t = U32(translation->value, 0);
  // Eight hex digits, code page first; the key puts the language first.
  const std::string hex = IntToHexStr(t, 8);
  const std::string key = hex.substr(4, 4) + hex.substr(0, 4);

  std::optional<Node> strings = FindChild(root->children, "StringFileInfo");
  if (!strings) return {};
  std::optional<Node> table = FindChild(strings->children, key);
  if (!table) return {};
  std::optional<Node> version = FindChild(table->children, "FileVersion");
  if (!version || version->value_length == 0) return {};
  std::u16string text;
  for (size_t at = 0; at + 2 <= version->value.size(); at += 2) {
    const char16_t c = static_cast<char16_t>(U16(version->value, at));
    if (c == 0) break;
    text += c;
  }
  return platform::Current().system->WideToAnsi(text);
}

std::string FileVersionFrom(ReadAt read) {
  std::optional<std::string> block = ImageReader(std::move(read)).VersionBlock();
  return block ? FileVersionFromBlock(*block) : std::string();
}

}  // namespace

std::string GetFileVersionStr(std::string_view path) {
  std::unique_ptr<platform::File> file =
      platform::Current().fs->Open(path, platform::OpenMode::kReadShared);
  if (!file) return {};
  return FileVersionFrom([&file](uint64_t offset, size_t n, std::string& out) {
    out.assign(n, '\0');
    if (offset > INT64_MAX || !file->Seek(static_cast<int64_t>(offset), 0)) return false;
    size_t got = 0;
    while (got < n) {
      const int64_t r = file->Read(out.data() + got, n - got);
      if (r <= 0) return false;
      got += static_cast<size_t>(r);
    }
    return true;
  });
}

std::string FileVersionFromImage(std::string_view image) {
  return FileVersionFrom([image](uint64_t offset, size_t n, std::string& out) {
    if (offset > image.size() || n > image.size() - offset) return false;
    out.assign(image.substr(static_cast<size_t>(offset), n));
    return true;
  });
}

}  // namespace installer
