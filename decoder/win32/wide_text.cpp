/*
 * Converts text between UTF-8 and UTF-16 in two passes: the first system call only measures, the
 * second fills a string of exactly that size. The length is passed explicitly, so the views need
 * no terminator and none is counted.
 */
#include "wide_text.h"

#include <windows.h>

std::string to_utf8(std::wstring_view text) {
  if (text.empty()) return std::string();
  // The system call treats a length of 0 as an error, so empty text never reaches it.
  const int length = static_cast<int>(text.size());
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return std::string();
  std::string utf8(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), needed, nullptr, nullptr);
  return utf8;
}

std::wstring to_wide(std::string_view text) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
  return wide;
}
