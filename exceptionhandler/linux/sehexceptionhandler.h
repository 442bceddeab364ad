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
#include "error_record.h"
// OnInvalidParameter, defined with the crash filter.
#include "invalid_parameter.h"
#include "minidump_writer.h"

// Installs the crash filter: signal handlers, the dump directory, the dump writer, the version
// tag and the main thread's alternate stack. Its one instance is constructed before the
// application object; its destructor removes nothing.
class CSEHExceptionHandler {
 public:
  CSEHExceptionHandler();
  virtual ~CSEHExceptionHandler();
};

using MiniDumpWriteDumpFunction = bool (*)(int fd, const CrashReport& report);

// The dump writer, set by the installer. When null, the crash filter writes no dump and still
// ends the process the same way.
extern MiniDumpWriteDumpFunction g_miniDumpWriteDump;

// The crash filter, a signal handler. Claims the one dump of the process, writes it to the
// dump folder and ends the process with the signal; never returns.
void CrashFilter(int signal_number, siginfo_t* info, void* context);

// The running executable's file version as "1_0_0_1", or "" when its version block is unreadable.
std::string BuildVersionTag();
