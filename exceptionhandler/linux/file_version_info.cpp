/*
 * Pulls the version block out of a 64-bit ELF file, or takes it from memory, and looks up values
 * in its tree of nodes. Open and OpenBlock both clear the object, fill m_versionData, read the
 * fixed part, and let Finish either accept the result or clear it again. Lookups go through
 * query_version_value, which uses parse_node to bound each node before its key is compared.
 * Results are pointers into the block, so they live no longer than the buffer behind them.
 */
#include "file_version_info.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// A version block is a few hundred bytes; anything larger is not ours.
constexpr uint64_t kMaxVersionBlockSize = 64 * 1024;

// Rounds up to a multiple of 4: 13 gives 16, and 16 stays 16.
size_t align4(size_t offset) {
  return (offset + 3) & ~size_t{3};
}

// Built from single bytes, so neither the block's alignment nor the host's byte order matters.
uint16_t read_u16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// Offsets count from the start of the block, not of the node, so align4 pads relative to the
// block.
struct VersionNode {
  size_t end;  // one past the node's last byte
  size_t key_offset;
  size_t value_offset;
  size_t value_length;  // in bytes
  size_t children_offset;
};

// Decodes the node at offset, which may not reach past limit. On false the node may be half filled
// and must not be used. Example: a key whose zero unit sits at 12 ends at 14, so the value starts
// at 16; with type 1 and 5 units it takes 10 bytes, and the children start at align4(26) = 28.
bool parse_node(const uint8_t* block, size_t offset, size_t limit, VersionNode* node) {
  if (offset + sizeof(VersionNodeHeader) > limit) return false;
  const size_t length = read_u16(block + offset);
  const size_t value_units = read_u16(block + offset + 2);
  const uint16_t type = read_u16(block + offset + 4);
  // The minimum length also keeps the sibling walk in query_version_value moving: a node of length
  // 0 would be parsed again and again.
  if (length < sizeof(VersionNodeHeader) || offset + length > limit) return false;
  node->end = offset + length;
  node->key_offset = offset + sizeof(VersionNodeHeader);

  size_t key_end = node->key_offset;
  while (key_end + 2 <= node->end && read_u16(block + key_end) != 0) key_end += 2;
  // The loop also stops when the node runs out; this tells a missing terminator from a found one.
  // key_equals relies on the terminator being there.
  if (key_end + 2 > node->end) return false;

  node->value_offset = align4(key_end + 2);
  node->value_length = type == 1 ? value_units * 2 : value_units;
  if (node->value_offset + node->value_length > node->end) return false;
  // May lie past the node's end; the caller's loop then sees no children.
  node->children_offset = align4(node->value_offset + node->value_length);
  return true;
}

// Compares a node's UTF-16 key with an ASCII segment of the query path.
bool key_equals(const uint8_t* block, const VersionNode& node, const char* segment, size_t length) {
  size_t offset = node.key_offset;
  for (size_t i = 0; i < length; ++i, offset += 2) {
    // A segment longer than the key fails at the key's zero unit, since a segment holds no zero
    // byte, so the read stays inside the node.
    if (read_u16(block + offset) != static_cast<unsigned char>(segment[i])) return false;
  }
  return read_u16(block + offset) == 0;
}

bool read_exact(int fd, void* buffer, size_t size, uint64_t offset) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    const ssize_t got = pread(fd, bytes, size, static_cast<off_t>(offset));
    // 0 means the file ended early, so an offset or size pointing past the end fails here.
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

// Finds the version section in a 64-bit ELF file and returns its bytes (empty when absent).
std::vector<uint8_t> read_version_section(int fd) {
  Elf64_Ehdr header;
  if (!read_exact(fd, &header, sizeof header, 0) || memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum)
    return {};

  // e_shnum is a 16-bit field, which bounds this allocation.
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  if (!read_exact(fd, sections.data(), sections.size() * sizeof(Elf64_Shdr), header.e_shoff))
    return {};

  const Elf64_Shdr& names = sections[header.e_shstrndx];
  if (names.sh_size == 0 || names.sh_size > 1024 * 1024) return {};
  // The extra zero byte ends the last name even if the table in the file does not, so strcmp below
  // stops inside the buffer.
  std::vector<char> name_table(names.sh_size + 1, '\0');
  if (!read_exact(fd, name_table.data(), names.sh_size, names.sh_offset)) return {};

  for (const Elf64_Shdr& section : sections) {
    if (section.sh_name >= names.sh_size ||
        strcmp(name_table.data() + section.sh_name, kVersionSectionName) != 0)
      continue;
    // The first section with the name decides; an unusable one ends the search.
    if (section.sh_type == SHT_NOBITS || section.sh_size == 0 ||
        section.sh_size > kMaxVersionBlockSize)
      return {};
    std::vector<uint8_t> bytes(section.sh_size);
    if (!read_exact(fd, bytes.data(), bytes.size(), section.sh_offset)) return {};
    return bytes;
  }
  return {};
}

}  // namespace

bool query_version_value(const uint8_t* block, size_t size, const char* path, const uint8_t** value,
                         uint32_t* value_length) {
  if (block == nullptr || path == nullptr || path[0] != '\\') return false;
  VersionNode node;
  if (!parse_node(block, 0, size, &node)) return false;

  // For the path "\\" the segment is empty at once, the loop is skipped and the root's own value
  // is returned.
  const char* segment = path + 1;
  while (*segment != '\0') {
    const char* separator = strchr(segment, '\\');
    const size_t length = separator ? static_cast<size_t>(separator - segment) : strlen(segment);
    bool found = false;
    VersionNode child;
    for (size_t offset = node.children_offset; offset < node.end;) {
      // A child is bounded by its parent's end. A malformed sibling ahead of the wanted node fails
      // the whole lookup.
      if (!parse_node(block, offset, node.end, &child)) return false;
      if (key_equals(block, child, segment, length)) {
        found = true;
        break;
      }
      offset = align4(child.end);
    }
    if (!found) return false;
    node = child;
    segment += length;
    // Skips the separator; a single trailing one is ignored.
    if (*segment == '\\') ++segment;
  }

  *value = block + node.value_offset;
  *value_length = static_cast<uint32_t>(node.value_length);
  return true;
}

CFileVersionInfo::CFileVersionInfo() = default;

CFileVersionInfo::~CFileVersionInfo() {
  Reset();
}

// m_translations points into m_versionData, so both are dropped together.
void CFileVersionInfo::Reset() {
  m_fixedInfo = VS_FIXEDFILEINFO{};
  m_translations = nullptr;
  m_translationIndex = 0;
  m_translationCount = 0;
  m_valid = 0;
  m_versionData.reset();
  m_versionSize = 0;
}

int CFileVersionInfo::Open(const char* path) {
  if (path == nullptr) return 0;
  Reset();
  return Finish(ReadFixedInfo(path));
}

int CFileVersionInfo::OpenBlock(const void* block, size_t size) {
  if (block == nullptr) return 0;
  Reset();
  m_versionData = std::make_unique<uint8_t[]>(size);
  memcpy(m_versionData.get(), block, size);
  m_versionSize = size;
  return Finish(ReadFixedInfoFromBlock());
}

// Failure at either step clears everything, so a rejected block leaves no fixed info or bytes
// behind, and the m_valid returned is 0.
int CFileVersionInfo::Finish(int fixed_info_result) {
  // A block without a translation table counts as unreadable.
  if (fixed_info_result && ReadTranslations()) return m_valid;
  Reset();
  return m_valid;
}

int CFileVersionInfo::ReadFixedInfo(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return m_valid;
  std::vector<uint8_t> section = read_version_section(fd);
  close(fd);
  if (section.empty()) return m_valid;
  m_versionData = std::make_unique<uint8_t[]>(section.size());
  memcpy(m_versionData.get(), section.data(), section.size());
  m_versionSize = section.size();
  return ReadFixedInfoFromBlock();
}

int CFileVersionInfo::ReadFixedInfoFromBlock() {
  const uint8_t* value = nullptr;
  uint32_t length = 0;
  // m_valid is still 0 here because both callers' paths start with Reset.
  if (!query_version_value(m_versionData.get(), m_versionSize, "\\", &value, &length) ||
      length < sizeof(VS_FIXEDFILEINFO))
    return m_valid;
  // Copied out, so FixedInfo does not depend on the buffer or its alignment; bytes beyond the
  // structure are ignored.
  memcpy(&m_fixedInfo, value, sizeof(VS_FIXEDFILEINFO));
  m_valid = m_fixedInfo.dwSignature == kFixedFileInfoSignature ? 1 : 0;
  return m_valid;
}

int CFileVersionInfo::ReadTranslations() {
  if (!m_valid) return 0;
  const uint8_t* value = nullptr;
  uint32_t length = 0;
  if (query_version_value(m_versionData.get(), m_versionSize, "\\VarFileInfo\\Translation", &value,
                          &length)) {
    m_translations = value;
    // Four bytes a pair: a value of 8 bytes gives 2, and a leftover part of a pair is not counted.
    m_translationCount = length / 4;
  }
  return m_translations != nullptr;
}
