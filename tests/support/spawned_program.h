// Starting a program from a test: posix_spawn with the whole environment passed in, the standard
// streams and the working folder set up on the way in, every signal at its default action and none
// blocked. Everything the child needs is built before the spawn, so nothing is allocated in the
// child and tests with threads of their own are safe. The one way tests start programs:
// run_program (process_runner.h) runs one to its end, SpawnedProgram keeps one running.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

// This process's environment with `changes` applied: NAME=value replaces NAME or adds it, NAME
// alone removes it.
inline std::vector<std::string> environment_with(const std::vector<std::string>& changes) {
  const auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool changed = false;
    for (const std::string& change : changes) changed |= name_of(change) == name_of(text);
    if (!changed) environment.push_back(text);
  }
  for (const std::string& change : changes)
    if (change.find('=') != std::string::npos) environment.push_back(change);
  return environment;
}

// How a program ended.
struct Ending {
  int status = -1;  // exit status, or -1 when a signal ended it
  int signal = 0;   // the signal that ended it, if any
};

namespace detail {

// One standard stream of a program about to start: a descriptor of ours put in its place (we keep
// ours), or else the file `path` opened there with `flags` (a file it creates gets mode 0644).
struct StreamSetup {
  int descriptor = -1;
  std::string path = "/dev/null";
  int flags = O_RDONLY;
};

inline StreamSetup descriptor_stream(int descriptor) {
  return {descriptor, "", 0};
}
inline StreamSetup file_stream(std::string path, int flags) {
  return {-1, std::move(path), flags};
}

// Starts `program` (a path, or a name looked up in PATH) with `arguments` and exactly
// `environment` (NAME=value entries), `streams` as its standard input, output and error and no
// other descriptor (whatever the test runner left open stays behind), in `working_directory`
// when one is given. Returns 0 with the child's id in `pid`, or the error
// number of what failed (the program not found, a stream's file not opened, ...).
inline int spawn(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment,
                 const std::optional<std::string>& working_directory,
                 const std::array<StreamSetup, 3>& streams, pid_t* pid) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int target = 0; target < 3; ++target) {
    const StreamSetup& stream = streams[static_cast<size_t>(target)];
    if (stream.descriptor >= 0)
      posix_spawn_file_actions_adddup2(&actions, stream.descriptor, target);
    else
      posix_spawn_file_actions_addopen(&actions, target, stream.path.c_str(), stream.flags, 0644);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (working_directory) posix_spawn_file_actions_addchdir_np(&actions, working_directory->c_str());

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  const int error =
      posix_spawnp(pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

inline Ending ending_of(int wait_status) {
  Ending ending;
  if (WIFEXITED(wait_status)) ending.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) ending.signal = WTERMSIG(wait_status);
  return ending;
}

// Waits for our child `pid` to end.
inline Ending wait_for(pid_t pid) {
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  return ending_of(wait_status);
}

inline std::string cannot_run(const std::string& program, int error) {
  return "cannot run " + program + ": " + std::strerror(error) + "\n";
}

}  // namespace detail

struct SpawnOptions {
  // The program's whole environment (NAME=value); absent: this process's, as it is now.
  std::optional<std::vector<std::string>> environment = std::nullopt;
  // The program's working folder; absent: this process's.
  std::optional<std::string> working_directory = std::nullopt;
  // Standard input and output on pipes to us (send, read_line, ...); off: /dev/null.
  bool input_pipe = true;
  bool output_pipe = true;
  // Standard error appended to this file (created if missing); absent: /dev/null.
  std::optional<std::string> error_file = std::nullopt;
};

// A started program that runs on while the test talks to it, and is ended with SIGTERM (and
// waited for) if it still runs when this goes away. One thread uses it.
class SpawnedProgram {
 public:
  // A program that cannot be started behaves as one that ended at once with status 127; the
  // reason is in spawn_error() and, if there is one, the error file.
  SpawnedProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const SpawnOptions& options = {}) {
    // Our ends stay out of every child: a copy of the input's write end held by another program
    // would keep this one from ever seeing the end of its input.
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (options.input_pipe && pipe2(input, O_CLOEXEC) != 0) std::abort();
    if (options.output_pipe && pipe2(output, O_CLOEXEC) != 0) std::abort();
    const std::array<detail::StreamSetup, 3> streams = {
        options.input_pipe ? detail::descriptor_stream(input[0])
                           : detail::file_stream("/dev/null", O_RDONLY),
        options.output_pipe ? detail::descriptor_stream(output[1])
                            : detail::file_stream("/dev/null", O_WRONLY),
        detail::file_stream(options.error_file.value_or("/dev/null"),
                            O_WRONLY | O_CREAT | O_APPEND)};
    const int error =
        detail::spawn(program, arguments, options.environment.value_or(environment_with({})),
                      options.working_directory, streams, &pid_);
    if (options.input_pipe) {
      close(input[0]);
      input_ = input[1];
    }
    if (options.output_pipe) {
      close(output[1]);
      output_ = fdopen(output[0], "r");
    }
    if (error != 0) {
      pid_ = -1;
      spawn_error_ = detail::cannot_run(program, error);
      ending_ = Ending{127, 0};
      if (options.error_file) std::ofstream(*options.error_file, std::ios::app) << spawn_error_;
    }
  }
  ~SpawnedProgram() {
    close_input();
    if (pid_ > 0 && !ending_) {
      // SIGTERM lets a server remove its lock and socket files for the next one.
      kill(pid_, SIGTERM);
      detail::wait_for(pid_);
    }
    if (output_ != nullptr) fclose(output_);
  }
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;

  // The program's process id; -1 when it could not be started.
  pid_t pid() const { return pid_; }
  // Why it could not be started; empty when it was.
  const std::string& spawn_error() const { return spawn_error_; }

  // Sends `size` bytes to its standard input; false when not all of them went.
  bool send_bytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    size_t sent = 0;
    while (input_ >= 0 && sent < size) {
      const ssize_t n = write(input_, bytes + sent, size - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    return sent == size;
  }
  // Sends `line` and a newline to its standard input; false when not all of it went.
  bool send(const std::string& line) {
    const std::string text = line + "\n";
    return send_bytes(text.data(), text.size());
  }
  // One line of its standard output without the newline; empty at the end of the output.
  std::string read_line() {
    std::string line;
    if (output_ == nullptr) return line;
    for (int c = fgetc(output_); c != EOF && c != '\n'; c = fgetc(output_))
      line += static_cast<char>(c);
    return line;
  }
  // The rest of its standard output, up to its end.
  std::string read_all() {
    std::string text;
    if (output_ == nullptr) return text;
    for (int c = fgetc(output_); c != EOF; c = fgetc(output_)) text += static_cast<char>(c);
    return text;
  }
  // Sends `line` and reads the line that answers it.
  std::string ask(const std::string& line) { return send(line) ? read_line() : ""; }
  // Ends its standard input, so that it reads to the end.
  void close_input() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }

  // Waits for its end.
  Ending wait() {
    if (!ending_) ending_ = detail::wait_for(pid_);
    return *ending_;
  }
  // Whether it still runs; looks without waiting.
  bool running() {
    if (ending_) return false;
    int wait_status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid_, &wait_status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (ended != pid_) return true;
    ending_ = detail::ending_of(wait_status);
    return false;
  }

 private:
  pid_t pid_ = -1;
  std::string spawn_error_;
  int input_ = -1;
  FILE* output_ = nullptr;
  std::optional<Ending> ending_;
};

}  // namespace test_support
