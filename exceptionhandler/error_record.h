// The error record raised for a bad argument to an argument-checking routine, and the text its
// lines collect. Plain logic, the same on every system; raising it is the crash handler's part.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kErrorRecordExceptionCode = 0xE0000003;
inline constexpr uint32_t kExceptionNoncontinuable = 1;
inline constexpr uint32_t kErrorRecordMarker = 0xDEB6DEB6;
inline constexpr size_t kErrorTextSize = 2048;
inline constexpr size_t kErrorLineSize = 324;
inline constexpr size_t kSourceFileSize = 260;

// The lines of every error record formatted so far, one after another; never cleared.
extern char g_errorText[kErrorTextSize];

// The record of a bad argument, raised as exception kErrorRecordExceptionCode. Made on the heap
// and never freed: the exception that carries it ends the process.
class CKTException {
 public:
  CKTException();
  virtual ~CKTException();
  // Appends this record's line to g_errorText (as much as fits) and returns g_errorText.
  virtual const char* GetErrorMessage();
  virtual uintptr_t GetReservedValue();
  // source_path is UTF-8; at most kSourceFileSize - 1 bytes of it are kept.
  virtual void SetErrorInfo(uintptr_t address, const char* source_path, uint32_t line,
                            uint32_t error_code);

  uint32_t m_headMarker;
  uintptr_t m_address;
  char m_sourceFile[kSourceFileSize];
  uint32_t m_line;
  uint32_t m_errorCode;
  uint32_t m_tailMarker;
};

// A code address inside the caller (this function's return address).
uintptr_t CurrentCodeAddress();
