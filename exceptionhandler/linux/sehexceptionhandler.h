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

// A process that will open no path (the confined decoder): its one dump goes to `fd`, an unnamed
// file its parent made, and the /proc files a dump reads are opened now. Normal context, before
// the process gives up the file system.
void write_dump_to(int fd);

// For the parent of such a process: an unnamed file in this program's dump folder to hand it, or
// -1 when no folder takes dumps.
int make_child_dump_file();

// For the parent, once that process has ended: names the file as a dump of this program's version
// at the dump's own time when the process wrote one into it, and closes it. A name already taken
// stays the other file's. True when a dump was written and now has its name.
bool keep_child_dump_file(int fd);

// The running executable's file version as "1_0_0_1", or "" when its version block is unreadable.
std::string BuildVersionTag();
