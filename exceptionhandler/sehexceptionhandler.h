// Fault reporting: a fault that nobody handles, or a bad argument to one of our argument-checking
// routines, leaves one minidump and ends the process. The dump goes beside the executable when
// that folder is writable, else to the user's state folder (see dump_directory.h).
//
// Each program gets the installer by calling veltrane_add_crash_handler(target) in CMake, which
// links the static CSEHExceptionHandler instance (installed during static initialisation) and
// embeds the version block that names the dumps.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "crash_signals.h"
#include "minidump_writer.h"

// Installs the crash filter: signal handlers, the dump directory, the dump writer, the version
// tag and the main thread's alternate stack. Its one instance is constructed before the
// application object; its destructor removes nothing.
class CSEHExceptionHandler {
 public:
  CSEHExceptionHandler();
  virtual ~CSEHExceptionHandler();
};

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

using MiniDumpWriteDumpFunction = bool (*)(int fd, const CrashReport& report);

// The dump writer, set by the installer. When null, the crash filter writes no dump and still
// ends the process the same way.
extern MiniDumpWriteDumpFunction g_miniDumpWriteDump;

// The crash filter, a signal handler. Claims the one dump of the process, writes it to the
// dump folder and ends the process with the signal; never returns.
void CrashFilter(int signal_number, siginfo_t* info, void* context);

// Called by the argument-checking routines on a bad argument (its five arguments are ignored).
// Raises the error record as exception kErrorRecordExceptionCode with four parameters: the
// record's address, the error text, the reserved value and the record. Does not return.
[[noreturn]] void OnInvalidParameter(const char* expression, const char* function, const char* file,
                                     unsigned int line, uintptr_t reserved);

// The running executable's file version as "1_0_0_1", or "" when its version block is unreadable.
std::string BuildVersionTag();

// A code address inside the caller (this function's return address).
uintptr_t CurrentCodeAddress();
