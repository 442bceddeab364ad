/*
 * Loads the whole version resource into one heap buffer, copies the fixed part out and then
 * locates the translation table inside that buffer. Each step relies on the one before it, and a
 * failure in either clears all state again.
 */
#include "file_version_info.h"

#include <cstring>

namespace {
constexpr DWORD kFixedFileInfoSignature = 0xFEEF04BD;
}  // namespace

CFileVersionInfo::CFileVersionInfo() {
  Reset();
}

CFileVersionInfo::~CFileVersionInfo() {
  Reset();
}

void CFileVersionInfo::Reset() {
  std::memset(&m_fixedInfo, 0, sizeof m_fixedInfo);
  m_versionData.reset();
  m_translations = nullptr;
  m_translationIndex = 0;
  m_translationCount = 0;
  m_valid = 0;
}

int CFileVersionInfo::Open(const wchar_t* path) {
  if (path == nullptr) return 0;
  Reset();
  if (ReadFixedInfo(path) && ReadTranslations()) return m_valid;
  // A block without a translation table counts as unreadable.
  Reset();
  return m_valid;
}

int CFileVersionInfo::ReadFixedInfo(const wchar_t* path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) return m_valid;
  m_versionData.reset(new uint8_t[size]);
  if (!GetFileVersionInfoW(path, 0, size, m_versionData.get())) return m_valid;
  void* fixed = nullptr;
  UINT fixed_length = 0;
  if (!VerQueryValueW(m_versionData.get(), L"\\", &fixed, &fixed_length) || fixed == nullptr ||
      fixed_length < sizeof m_fixedInfo) {
    return m_valid;
  }
  std::memcpy(&m_fixedInfo, fixed, sizeof m_fixedInfo);
  // A wrong signature leaves m_valid at 0, which stops Open() before the table is looked up.
  m_valid = m_fixedInfo.dwSignature == kFixedFileInfoSignature ? 1 : 0;
  return m_valid;
}

int CFileVersionInfo::ReadTranslations() {
  if (!m_valid) return 0;
  void* table = nullptr;
  UINT table_length = 0;
  if (VerQueryValueW(m_versionData.get(), L"\\VarFileInfo\\Translation", &table, &table_length)) {
    // Points into m_versionData and owns nothing, so it dangles once Reset() frees that buffer.
    m_translations = static_cast<const DWORD*>(table);
    // Four bytes make one pair: a table_length of 8 gives 2.
    m_translationCount = table_length / 4;
  }
  return m_translations != nullptr;
}
