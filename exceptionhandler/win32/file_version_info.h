// Reads an executable's version resource with the system's version functions.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

class CFileVersionInfo {
 public:
  CFileVersionInfo();
  virtual ~CFileVersionInfo();

  CFileVersionInfo(const CFileVersionInfo&) = delete;
  CFileVersionInfo& operator=(const CFileVersionInfo&) = delete;

  // Returns m_valid: 1 when the fixed part carries its signature and a translation table is
  // present, else 0. A null path returns 0 and changes nothing.
  int Open(const wchar_t* path);
  void Reset();

  const VS_FIXEDFILEINFO& FixedInfo() const { return m_fixedInfo; }
  // (language, code page) pairs, four bytes each.
  const DWORD* Translations() const { return m_translations; }
  uint32_t TranslationCount() const { return m_translationCount; }

 private:
  int ReadFixedInfo(const wchar_t* path);
  int ReadTranslations();

  VS_FIXEDFILEINFO m_fixedInfo{};
  std::unique_ptr<uint8_t[]> m_versionData;
  const DWORD* m_translations = nullptr;
  uint32_t m_translationIndex = 0;
  uint32_t m_translationCount = 0;
  int m_valid = 0;
};
