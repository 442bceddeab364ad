// Running a program from a test: posix_spawn with the whole environment passed in, standard
// streams from files or pipes, output captured, and the way it ended.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"

extern char** environ;

namespace test_support {

struct RunResult {
  int status = -1;  // exit status, or -1 when killed by a signal
  int signal = 0;   // the signal that ended it, if any
  std::string out;  // standard output (empty when not captured)
  std::string err;  // standard error (empty when not captured)
};

// This process's environment with `overrides` (NAME=value entries) put in place of the entries
// of the same name, or added.
inline std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('=') + 1);
    bool overridden = false;
    for (const std::string& override : overrides)
      overridden |= override.compare(0, name.size(), name) == 0;
    if (!overridden) environment.push_back(text);
  }
  environment.insert(environment.end(), overrides.begin(), overrides.end());
  return environment;
}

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
// Everything the child needs is built before the spawn, so nothing is allocated in the child;
// it starts with every signal at its default action and none blocked.
inline RunResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                             const RunOptions& options = {}) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const std::vector<std::string> environment =
      options.environment ? *options.environment : environment_with({});
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::optional<detail::PipeFeed> feed;
  if (options.stdin_as_pipe) {
    feed.emplace(read_bytes(options.stdin_path.value()));
    posix_spawn_file_actions_adddup2(&actions, feed->read_end(), 0);
  } else {
    posix_spawn_file_actions_addopen(
        &actions, 0, options.stdin_path ? options.stdin_path->c_str() : "/dev/null", O_RDONLY, 0);
  }
  int out_fd = -1;
  int err_fd = -1;
  std::optional<detail::PipeDrain> out_pipe;
  if (!options.capture_output) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  } else {
    if (options.stdout_as_pipe) {
      out_pipe.emplace();
      posix_spawn_file_actions_adddup2(&actions, out_pipe->write_end(), 1);
    } else {
      out_fd = detail::anonymous_file("stdout");
      posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    }
    err_fd = detail::anonymous_file("stderr");
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  }
  if (options.working_directory)
    posix_spawn_file_actions_addchdir_np(&actions, options.working_directory->c_str());

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  RunResult result;
  pid_t child = -1;
  const int spawned =
      posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (feed) feed->close_read_end();
  if (out_pipe) out_pipe->close_write_end();
  if (spawned != 0) {
    result.status = 127;
    result.err = "cannot run " + program + ": " + std::strerror(spawned) + "\n";
  } else {
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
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

// The short form most engine tests use. `scratch` is not needed any more (output is captured
// without files); the parameter stays so that calls written against it still build.
inline RunResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                             const TempDir& /*scratch*/,
                             const std::optional<std::string>& stdin_path = std::nullopt,
                             const std::vector<std::string>& extra_env = {},
                             bool stdin_as_pipe = false) {
  RunOptions options;
  options.stdin_path = stdin_path;
  options.stdin_as_pipe = stdin_as_pipe;
  if (!extra_env.empty()) options.environment = environment_with(extra_env);
  return run_program(program, arguments, options);
}

}  // namespace test_support
