#include "crash_signals.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// The dump is written on this stack: the writer keeps its large buffers in static storage, but
// signal frames with full vector state take several kilobytes each.
constexpr size_t kCrashStackBytes = 128 * 1024;

class ThreadCrashStack {
 public:
  ~ThreadCrashStack() {
    if (m_mapping == nullptr) return;
    stack_t disable{};
    disable.ss_flags = SS_DISABLE;
    sigaltstack(&disable, nullptr);
    munmap(m_mapping, m_mappingSize);
  }

  void install() {
    if (m_mapping != nullptr) return;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t size = kCrashStackBytes + page;
    void* mapping =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) return;
    // A guard page below, so that overrunning the crash stack faults instead of writing over
    // whatever lies beneath it.
    mprotect(mapping, page, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(mapping) + page;
    stack.ss_size = kCrashStackBytes;
    if (sigaltstack(&stack, nullptr) != 0) {
      munmap(mapping, size);
      return;
    }
    m_mapping = mapping;
    m_mappingSize = size;
  }

 private:
  void* m_mapping = nullptr;
  size_t m_mappingSize = 0;
};

thread_local ThreadCrashStack t_crashStack;

}  // namespace

void install_crash_signal_handlers(CrashSignalHandler handler) {
  for (int signal_number : kCrashSignals) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
}

void install_thread_crash_stack() {
  t_crashStack.install();
}

void end_process_with_signal(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);

  syscall(SYS_tgkill, getpid(), static_cast<pid_t>(syscall(SYS_gettid)), signal_number);
  sigset_t pending;
  sigemptyset(&pending);
  sigaddset(&pending, signal_number);
  // The signal is blocked while its handler runs; unblocking delivers it at once.
  sigprocmask(SIG_UNBLOCK, &pending, nullptr);

  // Not reached: every crash signal's default action ends the process.
  _exit(128 + signal_number);
}
