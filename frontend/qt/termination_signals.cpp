#include "termination_signals.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>

#include "second_stop.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};
std::atomic<int> g_received{0};
std::atomic<int64_t> g_first_received{0};

int64_t monotonic_nanoseconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// No stop signal interrupts this handler: its mask holds all three.
extern "C" void on_termination_signal(int signal_number) {
  const int saved_errno = errno;
  const int64_t now = monotonic_nanoseconds();
  if (g_received.load() != 0) {
    // A second request (a logout that sends SIGHUP, then SIGTERM later; a user who presses
    // Ctrl+C again): the user or the session will not wait for the file being finished. Its
    // default action ends the process as soon as this handler returns and unblocks it.
    if (is_second_stop(g_first_received.load(), now)) {
      struct sigaction default_action {};
      default_action.sa_handler = SIG_DFL;
      sigemptyset(&default_action.sa_mask);
      sigaction(signal_number, &default_action, nullptr);
      raise(signal_number);
    }
    errno = saved_errno;
    return;
  }
  g_first_received.store(now);
  g_received.store(signal_number);
  const unsigned char byte = static_cast<unsigned char>(signal_number);
  // A full pipe already holds a wake-up; nothing more to do.
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
  errno = saved_errno;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::read_pipe);
  struct sigaction action {};
  action.sa_handler = on_termination_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kSignals) sigaddset(&action.sa_mask, signal_number);
  // Restarted system calls: the rest of the program need not expect EINTR. A second signal is
  // taken to its default action by the handler itself.
  action.sa_flags = SA_RESTART;
  for (const int signal_number : kSignals) sigaction(signal_number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  // The handlers stay: they only write to the pipe, which stays open until the process ends.
  m_notifier.reset();
}

int TerminationSignals::received_signal() {
  return g_received.load();
}

void TerminationSignals::end_as_signalled() {
  const int signal_number = g_received.load();
  if (signal_number == 0) return;
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void TerminationSignals::read_pipe() {
  unsigned char bytes[16];
  while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
  }
  if (const int signal_number = g_received.load(); signal_number != 0) emit received(signal_number);
}
