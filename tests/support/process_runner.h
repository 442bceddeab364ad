// Running a program from a test to its end: standard streams from files or pipes, output
// captured, and the way it ended. Started the one way (spawned_program.h).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "spawned_program.h"
#include "temp_dir.h"

namespace test_support {

struct RunResult {
  int status = -1;  // exit status, or -1 when killed by a signal
  int signal = 0;   // the signal that ended it, if any
  std::string out;  // standard output (empty when not captured)
  std::string err;  // standard error (empty when not captured)
};

struct RunOptions {
  // Standard input: this file, or /dev/null. With stdin_as_pipe the file reaches the program
  // through a pipe, so it cannot seek.
  std::optional<std::string> stdin_path = std::nullopt;
  bool stdin_as_pipe = false;
  // Standard output through a pipe (it cannot seek) instead of an anonymous regular file.
  bool stdout_as_pipe = false;
  // Off: standard output and error go to /dev/null.
  bool capture_output = true;
  // The program's whole environment (NAME=value); absent: this process's, as it is now.
  std::optional<std::vector<std::string>> environment = std::nullopt;
  // The program's working folder; absent: this process's.
  std::optional<std::string> working_directory = std::nullopt;
};

namespace detail {

// Writes `data` into a pipe on a thread of its own, which owns the write end until all is sent or
// the reader goes away.
class PipeFeed {
 public:
  explicit PipeFeed(std::vector<unsigned char> data) : data_(std::move(data)) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
    read_end_ = fds[0];
    const int write_end = fds[1];
    thread_ = std::thread([this, write_end] {
      // A reader that stops early must not end the test with SIGPIPE: blocked here, the signal
      // stays pending on this thread and goes with it.
      sigset_t pipe_signal;
      sigemptyset(&pipe_signal);
      sigaddset(&pipe_signal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
      size_t sent = 0;
      while (sent < data_.size()) {
        const ssize_t n = write(write_end, data_.data() + sent, data_.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      close(write_end);
    });
  }
  ~PipeFeed() {
    close_read_end();
    thread_.join();
  }
  PipeFeed(const PipeFeed&) = delete;
  PipeFeed& operator=(const PipeFeed&) = delete;

  int read_end() const { return read_end_; }
  void close_read_end() {
    if (read_end_ >= 0) close(read_end_);
    read_end_ = -1;
  }

 private:
  std::vector<unsigned char> data_;
  int read_end_ = -1;
  std::thread thread_;
};

// Reads a pipe to its end on a thread of its own.
class PipeDrain {
 public:
  PipeDrain() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
    write_end_ = fds[1];
    const int read_end = fds[0];
    thread_ = std::thread([this, read_end] {
      char buffer[65536];
      for (;;) {
        const ssize_t n = read(read_end, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text_.append(buffer, static_cast<size_t>(n));
      }
      close(read_end);
    });
  }
  ~PipeDrain() {
    if (thread_.joinable()) finish();
  }
  PipeDrain(const PipeDrain&) = delete;
  PipeDrain& operator=(const PipeDrain&) = delete;

  int write_end() const { return write_end_; }
  // Call once the child has its copy of the write end.
  void close_write_end() {
    if (write_end_ >= 0) close(write_end_);
    write_end_ = -1;
  }
  std::string finish() {
    close_write_end();
    thread_.join();
    return text_;
  }

 private:
  int write_end_ = -1;
  std::string text_;
  std::thread thread_;
};

// An anonymous regular file (seekable, like a file on disk) for captured output.
inline int anonymous_file(const char* name) {
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) std::abort();
  return fd;
}

inline std::string read_all(int fd) {
  std::string text;
  char buffer[65536];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
  return text;
}

}  // namespace detail

// Runs `program` (a path, or a name looked up in PATH) with `arguments` and waits for its end.
inline RunResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                             const RunOptions& options = {}) {
  std::array<detail::StreamSetup, 3> streams;
  std::optional<detail::PipeFeed> feed;
  if (options.stdin_as_pipe) {
    feed.emplace(read_bytes(options.stdin_path.value()));
    streams[0] = detail::descriptor_stream(feed->read_end());
  } else {
    streams[0] = detail::file_stream(options.stdin_path.value_or("/dev/null"), O_RDONLY);
  }
  int out_fd = -1;
  int err_fd = -1;
  std::optional<detail::PipeDrain> out_pipe;
  if (!options.capture_output) {
    streams[1] = detail::file_stream("/dev/null", O_WRONLY);
    streams[2] = detail::file_stream("/dev/null", O_WRONLY);
  } else {
    if (options.stdout_as_pipe) {
      out_pipe.emplace();
      streams[1] = detail::descriptor_stream(out_pipe->write_end());
    } else {
      out_fd = detail::anonymous_file("stdout");
      streams[1] = detail::descriptor_stream(out_fd);
    }
    err_fd = detail::anonymous_file("stderr");
    streams[2] = detail::descriptor_stream(err_fd);
  }

  pid_t child = -1;
  const int spawned =
      detail::spawn(program, arguments, options.environment.value_or(environment_with({})),
                    options.working_directory, streams, &child);
  if (feed) feed->close_read_end();
  if (out_pipe) out_pipe->close_write_end();
  RunResult result;
  if (spawned != 0) {
    result.status = 127;
    result.err = detail::cannot_run(program, spawned);
  } else {
    const Ending ending = detail::wait_for(child);
    result.status = ending.status;
    result.signal = ending.signal;
  }
  if (out_pipe) result.out = out_pipe->finish();
  if (out_fd >= 0) {
    result.out = detail::read_all(out_fd);
    close(out_fd);
  }
  if (err_fd >= 0) {
    if (spawned == 0) result.err = detail::read_all(err_fd);
    close(err_fd);
  }
  return result;
}

}  // namespace test_support
