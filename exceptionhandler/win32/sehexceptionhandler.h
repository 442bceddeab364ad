// Fault reporting on Windows: a fault that nobody handles, or a bad argument to an
// argument-validating routine of the C run time, leaves one minidump beside the executable and
// ends the process with the fault's code.
//
// Each program gets the installer by calling veltrane_add_crash_handler(target) in CMake, which
// links the static CSEHExceptionHandler instance and the version resource that names the dumps.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <dbghelp.h>

#include <cstdint>
#include <string>

#include "error_record.h"

// Installs the crash filter and the invalid-parameter handler, finds the dump directory and
// looks up the dump writer. Its one instance is constructed before the application object; its
// destructor removes nothing.
class CSEHExceptionHandler {
 public:
  CSEHExceptionHandler();
  virtual ~CSEHExceptionHandler();
};

using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE process, DWORD process_id, HANDLE file,
                                                MINIDUMP_TYPE type,
                                                PMINIDUMP_EXCEPTION_INFORMATION exception,
                                                PMINIDUMP_USER_STREAM_INFORMATION user_streams,
                                                PMINIDUMP_CALLBACK_INFORMATION callback);

// DbgHelp's MiniDumpWriteDump, looked up once by the installer; null when DbgHelp failed to load
// or lacks it, and then no dump is written.
extern MiniDumpWriteDumpFunction g_miniDumpWriteDump;
// The executable's directory without a trailing backslash.
extern wchar_t g_dumpDirectory[MAX_PATH];

// The unhandled-exception filter: writes the process's one dump and ends the process with the
// exception code through TerminateProcess (no exit handlers, no flush of the run time's streams).
// Never returns.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers);

// The C run time's invalid-parameter callback (its five arguments are ignored). Raises the error
// record as exception kErrorRecordExceptionCode, non-continuable, with four parameters: the
// record's address, the error text, the reserved value and the record. Does not return.
void __cdecl OnInvalidParameter(const wchar_t* expression, const wchar_t* function,
                                const wchar_t* file, unsigned int line, uintptr_t reserved);

// The dumps of a decoding process, which may create no file. The parent makes the file
// (make_child_dump_file: a hidden temporary in the dump directory that the system deletes when
// its last handle closes; INVALID_HANDLE_VALUE when it cannot) and hands it over; the child's
// filter writes into it (write_dump_to) instead of making one. keep_child_dump_file, once the
// child is gone, gives it a dump's name when a dump was written into it, and closes it; true
// when it did.
void write_dump_to(HANDLE file);
HANDLE make_child_dump_file();
bool keep_child_dump_file(HANDLE file);

// The running executable's file version as L"1_0_0_1", or L"" when its version resource is
// unreadable. Called once by the installer; the filter uses what it built.
std::wstring BuildVersionTag();
