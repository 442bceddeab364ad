#include "stderr_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

namespace {

constexpr size_t kKeptBytes = 64 * 1024;

void write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // the log is gone: keep going, nothing else can be done
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
}

}  // namespace

// Standard error points into `data` while capturing; a thread copies what arrives to the saved
// standard error and keeps it. `stop` tells that thread to end once `data` holds nothing more:
// ending on the pipe's end of file alone could wait for ever if a child process had inherited
// the writing end.
struct StderrCapture::State {
  int saved_stderr = -1;
  int data[2] = {-1, -1};
  int stop[2] = {-1, -1};
  std::string kept;
  std::thread copier;

  void copy() {
    char buffer[4096];
    for (;;) {
      pollfd fds[2] = {{data[0], POLLIN, 0}, {stop[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[0].revents & (POLLIN | POLLHUP)) {
        const ssize_t got = read(data[0], buffer, sizeof buffer);
        if (got > 0) {
          write_all(saved_stderr, buffer, static_cast<size_t>(got));
          if (kept.size() < kKeptBytes)
            kept.append(buffer, std::min(static_cast<size_t>(got), kKeptBytes - kept.size()));
          continue;
        }
        if (got == 0) return;  // every writer has gone
        if (errno == EINTR || errno == EAGAIN) continue;
        return;
      }
      // Nothing left to read and asked to stop.
      if (fds[1].revents) return;
    }
  }
};

StderrCapture::StderrCapture() {
  auto state = std::make_unique<State>();
  std::fflush(stderr);
  state->saved_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (state->saved_stderr < 0) return;
  if (pipe2(state->data, O_CLOEXEC) != 0 || pipe2(state->stop, O_CLOEXEC) != 0) {
    for (int fd : {state->data[0], state->data[1], state->stop[0], state->stop[1]})
      if (fd >= 0) close(fd);
    close(state->saved_stderr);
    return;
  }
  try {
    State* raw = state.get();
    state->copier = std::thread([raw] { raw->copy(); });
  } catch (...) {
    for (int fd : {state->data[0], state->data[1], state->stop[0], state->stop[1]}) close(fd);
    close(state->saved_stderr);
    return;
  }
  dup2(state->data[1], STDERR_FILENO);
  close(state->data[1]);
  state->data[1] = -1;
  state_ = std::move(state);
}

StderrCapture::~StderrCapture() {
  finish();
}

std::string StderrCapture::finish() {
  if (!state_) return {};
  std::fflush(stderr);
  // Every write made so far is in the pipe already; the copier drains it before it stops.
  dup2(state_->saved_stderr, STDERR_FILENO);
  const char stop = 1;
  write_all(state_->stop[1], &stop, 1);
  state_->copier.join();
  for (int fd : {state_->data[0], state_->stop[0], state_->stop[1], state_->saved_stderr})
    close(fd);
  std::string kept = std::move(state_->kept);
  state_.reset();
  return kept;
}
