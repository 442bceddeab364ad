/*
 * Fills an error record and adds its line to a text shared by all records. SetErrorInfo has to
 * come before GetErrorMessage, which formats whatever the fields hold and appends it again on
 * every call.
 */
#include "error_record.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

char g_errorText[kErrorTextSize];

CKTException::CKTException()
    : m_headMarker(kErrorRecordMarker),
      m_address(0),
      m_sourceFile{},
      m_line(0),
      m_errorCode(0),
      m_tailMarker(kErrorRecordMarker) {}

CKTException::~CKTException() = default;

const char* CKTException::GetErrorMessage() {
  char line[kErrorLineSize];
  snprintf(line, sizeof line,
           "Error %u occured in source file \"%s\" on line %u Address: %" PRIxPTR "\r\n",
           m_errorCode, m_sourceFile, m_line, m_address);
  // As much of the line as there is room for; the text keeps its terminator.
  const size_t used = strnlen(g_errorText, kErrorTextSize - 1);
  // One byte stays reserved for the terminator. Once the text is full, room is 0 and further lines
  // are dropped.
  const size_t room = kErrorTextSize - 1 - used;
  const size_t length = strnlen(line, room);
  memcpy(g_errorText + used, line, length);
  g_errorText[used + length] = '\0';
  return g_errorText;
}

uintptr_t CKTException::GetReservedValue() {
  return 0;
}

void CKTException::SetErrorInfo(uintptr_t address, const char* source_path, uint32_t line,
                                uint32_t error_code) {
  m_address = address;
  size_t length = source_path ? strnlen(source_path, kSourceFileSize) : 0;
  // strnlen stops at the limit, so this means a path of at least 260 bytes. The loop looks at the
  // first byte dropped: while that is a continuation byte, the cut moves back to the start of its
  // character.
  if (length == kSourceFileSize) {
    // Too long: keep what fits, without splitting a UTF-8 sequence.
    length = kSourceFileSize - 1;
    while (length > 0 && (static_cast<unsigned char>(source_path[length]) & 0xC0) == 0x80) --length;
  }
  // Clears what a longer earlier path left behind and supplies the terminator.
  memset(m_sourceFile, 0, sizeof m_sourceFile);
  if (length > 0) memcpy(m_sourceFile, source_path, length);
  m_line = line;
  m_errorCode = error_code;
}

// Inlined, it would return the address its caller returns to, not one inside the caller.
[[gnu::noinline]] uintptr_t CurrentCodeAddress() {
  return reinterpret_cast<uintptr_t>(__builtin_return_address(0));
}
