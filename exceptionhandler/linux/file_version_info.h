// Reads the version block that the build embeds in an executable (see version_block.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "version_block.h"

class CFileVersionInfo {
 public:
  CFileVersionInfo();
  virtual ~CFileVersionInfo();

  CFileVersionInfo(const CFileVersionInfo&) = delete;
  CFileVersionInfo& operator=(const CFileVersionInfo&) = delete;

  // Reads the block from the ELF file at path (UTF-8). Returns m_valid: 1 when the fixed part
  // carries its signature and a translation table is present, else 0. A null path returns 0 and
  // changes nothing.
  int Open(const char* path);
  // The same rules over a block already in memory; the bytes are copied.
  int OpenBlock(const void* block, size_t size);
  void Reset();

  const VS_FIXEDFILEINFO& FixedInfo() const { return m_fixedInfo; }
  // (language, code page) pairs, four bytes each.
  const uint8_t* Translations() const { return m_translations; }
  uint32_t TranslationCount() const { return m_translationCount; }
  int IsValid() const { return m_valid; }

 private:
  int ReadFixedInfo(const char* path);
  int ReadFixedInfoFromBlock();
  int ReadTranslations();
  int Finish(int fixed_info_result);

  VS_FIXEDFILEINFO m_fixedInfo{};
  std::unique_ptr<uint8_t[]> m_versionData;
  size_t m_versionSize = 0;
  const uint8_t* m_translations = nullptr;
  uint32_t m_translationIndex = 0;
  uint32_t m_translationCount = 0;
  int m_valid = 0;
};

// Looks up a value in a version block by a path of node keys: "\\" is the root's value (the fixed
// part), "\\VarFileInfo\\Translation" the translation table. False when absent or malformed.
bool query_version_value(const uint8_t* block, size_t size, const char* path, const uint8_t** value,
                         uint32_t* value_length);
