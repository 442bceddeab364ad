// On Windows the crash filter runs on the faulting thread's own stack; after a stack overflow
// only what the thread has kept back beyond the guard page is left for it.
#include "thread_crash_stack.h"

#include <windows.h>

namespace {

// Enough for the filter and DbgHelp's writer to start; the writer's own work runs in the system.
constexpr ULONG kCrashStackBytes = 64 * 1024;

}  // namespace

void install_thread_crash_stack() {
  ULONG guarantee = kCrashStackBytes;
  // Failure leaves the system's default; a stack overflow then may end without a dump.
  SetThreadStackGuarantee(&guarantee);
}
