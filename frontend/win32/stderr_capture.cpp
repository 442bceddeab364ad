#include "stderr_capture.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

constexpr size_t kKeptBytes = 64 * 1024;
constexpr int kStandardError = 2;
constexpr unsigned kPipeBytes = 64 * 1024;

void write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const int written = _write(fd, data, static_cast<unsigned>(size));
    if (written <= 0) return;  // the log is gone: keep going, nothing else can be done
    data += written;
    size -= static_cast<size_t>(written);
  }
}

}  // namespace

// Standard error points into the pipe while capturing; a thread copies what arrives to the saved
// standard error (a window program may have none) and keeps it. The pipe's reading end sees its
// end once standard error is pointed back and our writing end is closed: descriptors here are not
// inherited by child processes, so nobody else holds it.
struct StderrCapture::State {
  int saved_stderr = -1;
  int read_end = -1;
  int write_end = -1;
  std::string kept;
  std::thread copier;

  void copy() {
    char buffer[4096];
    for (;;) {
      const int got = _read(read_end, buffer, sizeof buffer);
      if (got <= 0) return;
      if (saved_stderr >= 0) write_all(saved_stderr, buffer, static_cast<size_t>(got));
      if (kept.size() < kKeptBytes)
        kept.append(buffer, std::min(static_cast<size_t>(got), kKeptBytes - kept.size()));
    }
  }
};

StderrCapture::StderrCapture() {
  auto state = std::make_unique<State>();
  std::fflush(stderr);
  state->saved_stderr = _dup(kStandardError);  // -1 in a program without a console
  int ends[2];
  if (_pipe(ends, kPipeBytes, _O_BINARY | _O_NOINHERIT) != 0) {
    if (state->saved_stderr >= 0) _close(state->saved_stderr);
    return;
  }
  state->read_end = ends[0];
  state->write_end = ends[1];
  try {
    State* raw = state.get();
    state->copier = std::thread([raw] { raw->copy(); });
  } catch (...) {
    _close(ends[0]);
    _close(ends[1]);
    if (state->saved_stderr >= 0) _close(state->saved_stderr);
    return;
  }
  _dup2(state->write_end, kStandardError);
  state_ = std::move(state);
}

StderrCapture::~StderrCapture() {
  finish();
}

std::string StderrCapture::finish() {
  if (!state_) return {};
  std::fflush(stderr);
  // Every write made so far is in the pipe; with both writing ends gone the copier drains it and
  // sees its end.
  if (state_->saved_stderr >= 0) {
    _dup2(state_->saved_stderr, kStandardError);
  } else {
    _close(kStandardError);
  }
  _close(state_->write_end);
  state_->copier.join();
  _close(state_->read_end);
  if (state_->saved_stderr >= 0) _close(state_->saved_stderr);
  std::string kept = std::move(state_->kept);
  state_.reset();
  return kept;
}
