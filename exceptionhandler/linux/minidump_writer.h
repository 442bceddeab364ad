// Our writer of the standard minidump format ("MDMP"), for the crash filter.
#pragma once

#include <sys/types.h>
#include <ucontext.h>

#include <cstdint>

// The exception as the dump records it: for a signal the code is the signal number, the flags
// its si_code and the address the fault address; an error record carries its own code and
// parameters.
struct CrashExceptionRecord {
  uint32_t code;
  uint32_t flags;
  uint64_t address;
  uint32_t parameter_count;
  uint64_t parameters[15];
};

// What the crash filter hands to the writer: the faulting thread, its exception and its registers
// at the fault.
struct CrashReport {
  pid_t thread_id;
  int signal_number;  // the signal that brought the fault to the filter
  CrashExceptionRecord record;
  const ucontext_t* context;
  // Seconds since the epoch (UTC) when the filter took the fault; the dump's name carries the
  // same stamp, so name and header always agree.
  int64_t time_stamp;
};

// Normal context, once, at installation: gathers what a crash cannot safely ask for (system
// description, processor count) into fixed storage, and reserves the snapshot signal.
void prepare_minidump_writer();

// Normal context, once, before the process gives up opening files: opens the /proc files a dump
// reads (the maps, the status, the thread list) and keeps them open, so that writing a dump later
// opens no path.
void keep_process_files_open();

// The real-time signal (SIGRTMIN + 4) the writer sends to every other thread during a dump to
// take its registers. prepare_minidump_writer installs its handler, so from installation on the
// signal belongs to the writer: the program must not use it, block it in threads that should
// appear in dumps, or change its handler. Outside a dump the handler ignores it.
int minidump_snapshot_signal();

// Crash context (inside a signal handler, on one thread at a time). Writes a dump of this process
// to fd: system information, the exception, the faulting thread's registers and stack, the other
// threads that answer in time, the module list with build ids, and the Linux maps and status.
// Returns false when a write to fd failed; whatever was written stays.
bool write_minidump(int fd, const CrashReport& report);
