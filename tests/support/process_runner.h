// Test helpers: temporary folders, running a program with captured output, reading files.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<unsigned char> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}

struct RunResult {
  int status = -1;  // exit status, or -1 when killed by a signal
  int signal = 0;   // the signal that ended it, if any
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `program` with `arguments`; standard input from `stdin_path` (or /dev/null), standard
// output and error captured through files in `scratch`. `extra_env` entries are NAME=value.
// With `stdin_as_pipe` the file reaches standard input through a pipe, so it cannot seek.
inline RunResult run_program(const std::string& program, const std::vector<std::string>& arguments,
                             const TempDir& scratch,
                             const std::optional<std::string>& stdin_path = std::nullopt,
                             const std::vector<std::string>& extra_env = {},
                             bool stdin_as_pipe = false) {
  static int counter = 0;
  const std::string base = scratch.file("run" + std::to_string(++counter));
  const std::string out_path = base + ".out";
  const std::string err_path = base + ".err";
  int pipe_fds[2] = {-1, -1};
  if (stdin_as_pipe && pipe(pipe_fds) != 0) std::abort();
  const pid_t child = fork();
  if (child == 0) {
    const int in = stdin_as_pipe ? pipe_fds[0]
                                 : open(stdin_path ? stdin_path->c_str() : "/dev/null", O_RDONLY);
    if (stdin_as_pipe) close(pipe_fds[1]);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const std::string& entry : extra_env) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (stdin_as_pipe) {
    close(pipe_fds[0]);
    const std::vector<unsigned char> data = read_bytes(*stdin_path);
    size_t sent = 0;
    // The child may stop reading early; a write error then just ends the feed.
    signal(SIGPIPE, SIG_IGN);
    while (sent < data.size()) {
      const ssize_t n = write(pipe_fds[1], data.data() + sent, data.size() - sent);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    close(pipe_fds[1]);
  }
  RunResult result;
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  result.out = read_text(out_path);
  result.err = read_text(err_path);
  return result;
}

}  // namespace test_support
