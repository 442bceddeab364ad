// The version block that the build embeds in each executable, in the layout of a Windows version
// resource: a tree of nodes (length, value length, type, UTF-16 key, value, children), whose root
// "VS_VERSION_INFO" holds the fixed part and whose "VarFileInfo" child holds the translation table.
#pragma once

#include <cstddef>
#include <cstdint>

// The ELF section that carries the block.
inline constexpr const char kVersionSectionName[] = "veltrane_version";

inline constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

// Thirteen 32-bit words, in this order.
struct VS_FIXEDFILEINFO {
  uint32_t dwSignature;
  uint32_t dwStrucVersion;
  uint32_t dwFileVersionMS;
  uint32_t dwFileVersionLS;
  uint32_t dwProductVersionMS;
  uint32_t dwProductVersionLS;
  uint32_t dwFileFlagsMask;
  uint32_t dwFileFlags;
  uint32_t dwFileOS;
  uint32_t dwFileType;
  uint32_t dwFileSubtype;
  uint32_t dwFileDateMS;
  uint32_t dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// Node header shared by every level of the tree; the key follows it as zero-terminated UTF-16,
// then padding to 32 bits, the value, padding to 32 bits and the children.
struct VersionNodeHeader {
  uint16_t wLength;       // bytes of the whole node, children included
  uint16_t wValueLength;  // bytes of the value (binary nodes)
  uint16_t wType;         // 0 binary, 1 text
};

// The block as this build lays it out: root, fixed part, one translation (US English, UTF-16).
struct EmbeddedVersionBlock {
  VersionNodeHeader root;
  char16_t rootKey[16];  // "VS_VERSION_INFO"
  uint16_t rootPadding;
  VS_FIXEDFILEINFO fixedInfo;
  VersionNodeHeader varFileInfo;
  char16_t varFileInfoKey[12];  // "VarFileInfo"
  uint16_t varFileInfoPadding;
  VersionNodeHeader translation;
  char16_t translationKey[12];  // "Translation"
  uint16_t translationPadding;
  uint16_t translationLanguage;
  uint16_t translationCodePage;
};
static_assert(sizeof(EmbeddedVersionBlock) == 160);

constexpr EmbeddedVersionBlock make_embedded_version_block(uint16_t major, uint16_t minor,
                                                           uint16_t patch, uint16_t tweak) {
  const uint32_t most = static_cast<uint32_t>(major) << 16 | minor;
  const uint32_t least = static_cast<uint32_t>(patch) << 16 | tweak;
  return EmbeddedVersionBlock{
      {sizeof(EmbeddedVersionBlock), sizeof(VS_FIXEDFILEINFO), 0},
      u"VS_VERSION_INFO",
      0,
      {kFixedFileInfoSignature, 0x00010000, most, least, most, least, 0x3F, 0, 0, 1, 0, 0, 0},
      {sizeof(EmbeddedVersionBlock) - offsetof(EmbeddedVersionBlock, varFileInfo), 0, 1},
      u"VarFileInfo",
      0,
      {sizeof(EmbeddedVersionBlock) - offsetof(EmbeddedVersionBlock, translation), 4, 0},
      u"Translation",
      0,
      0x0409,
      1200,
  };
}
