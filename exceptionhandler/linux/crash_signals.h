// The Linux side of the crash filter: which signals count as faults, the alternate stacks they run
// on, and how the process ends afterwards.
#pragma once

#include <signal.h>

// install_thread_crash_stack(): an alternate signal stack for the calling thread.
#include "thread_crash_stack.h"

using CrashSignalHandler = void (*)(int signal_number, siginfo_t* info, void* context);

// Normal context, once. Routes SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP and SIGSYS to
// handler, on the thread's alternate stack when it has one.
void install_crash_signal_handlers(CrashSignalHandler handler);

// Crash context. Ends the process the way Linux reports a fault: the signal's default action,
// raised again on this thread. Exit handlers are not run: the faulting thread may hold a lock
// that they need.
[[noreturn]] void end_process_with_signal(int signal_number);
