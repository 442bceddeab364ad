// Test helpers for the application and its automation server: a private session bus, an X
// server, and child programs driven through pipes. Every process here is started by the helper
// that ends it, by its own process id.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace bus_test {

// A started program with its standard input and output on pipes and its standard error in a file.
class Child {
 public:
  // `environment` entries are NAME=value to set, or NAME alone to remove.
  Child(const std::string& program, const std::vector<std::string>& arguments,
        const std::vector<std::string>& environment, const std::string& error_file) {
    int to_child[2], from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      const int err = open(error_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (err < 0) _exit(127);
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      dup2(err, 2);
      for (const std::string& entry : environment) {
        const size_t equals = entry.find('=');
        if (equals == std::string::npos)
          unsetenv(entry.c_str());
        else
          setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
      }
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execvp(program.c_str(), argv.data());
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    output_ = fdopen(from_child[0], "r");
  }
  ~Child() {
    close_input();
    if (pid_ > 0 && !status_) {
      // SIGTERM lets a server remove its lock and socket files for the next one.
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ != nullptr) fclose(output_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }

  void send(const std::string& line) {
    const std::string text = line + "\n";
    if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
  }
  // One line of output without its newline; empty at the end of the output.
  std::string read_line() {
    std::string line;
    for (int c = fgetc(output_); c != EOF && c != '\n'; c = fgetc(output_))
      line += static_cast<char>(c);
    return line;
  }
  std::string read_all() {
    std::string text;
    for (int c = fgetc(output_); c != EOF; c = fgetc(output_)) text += static_cast<char>(c);
    return text;
  }
  std::string ask(const std::string& line) {
    send(line);
    return read_line();
  }
  void close_input() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }
  // Waits for the end: the exit status, or 128 + the signal that ended it.
  int wait() {
    if (!status_) {
      int raw = 0;
      waitpid(pid_, &raw, 0);
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    return *status_;
  }
  bool running() {
    if (status_) return false;
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) != pid_) return true;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return false;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  FILE* output_ = nullptr;
  std::optional<int> status_;
};

// A process that is not our child (started by the bus) has ended once it is gone or a zombie.
inline bool process_ended(pid_t pid) {
  FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (stat == nullptr) return true;
  char state = '?';
  if (std::fscanf(stat, "%*d (%*[^)]) %c", &state) != 1) state = '?';
  std::fclose(stat);
  return state == 'Z' || state == 'X';
}

// The start time of `pid` in clock ticks since boot, or 0 when there is no such process. With the
// id it names one process, even after the id has been reused.
inline unsigned long long process_start_time(pid_t pid) {
  FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (stat == nullptr) return 0;
  unsigned long long start = 0;
  // Field 22; the name in field 2 may hold spaces but ends at the last ')'.
  char line[1024] = {};
  const bool read = std::fgets(line, sizeof line, stat) != nullptr;
  std::fclose(stat);
  const char* after_name = read ? std::strrchr(line, ')') : nullptr;
  if (after_name == nullptr ||
      std::sscanf(after_name + 1,
                  " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d "
                  "%*d %*d %*d %llu",
                  &start) != 1)
    return 0;
  return start;
}

// Polls `done` until it holds; gives up (false) after a minute so a broken build fails instead of
// hanging. Not a measure of speed.
template <typename Condition>
bool eventually(Condition done) {
  for (int i = 0; i < 3000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// A session bus of its own, whose activated programs get `environment` (NAME=value or NAME to
// remove) on top of this process's. Set XDG_DATA_HOME there: the bus reads its service folders
// when it starts.
class PrivateBus {
 public:
  PrivateBus(const std::vector<std::string>& environment, const std::string& error_file)
      : daemon_("dbus-daemon", {"--session", "--nofork", "--print-address=1"}, environment,
                error_file) {
    address_ = daemon_.read_line();
  }
  const std::string& address() const { return address_; }
  std::string address_variable() const { return "DBUS_SESSION_BUS_ADDRESS=" + address_; }

 private:
  Child daemon_;
  std::string address_;
};

// An X server of its own. Its display number is drawn at random: letting the server take the
// first free one races with another test's server that is just letting go of that number. The
// server never resets: by default it does when its last client leaves, and a client that comes
// during the reset (the program under test, right after the readiness probe) is turned away.
class PrivateDisplay {
 public:
  explicit PrivateDisplay(const std::string& error_file) {
    std::random_device random;
    for (int attempt = 0; attempt < 20 && display_.empty(); ++attempt) {
      const std::string number = std::to_string(1000 + random() % 30000);
      server_ = std::make_unique<Child>(
          "Xvfb",
          std::vector<std::string>{":" + number, "-displayfd", "1", "-nolisten", "tcp", "-noreset"},
          std::vector<std::string>{}, error_file);
      // The number comes back once the server is ready; nothing when it could not take it.
      if (server_->read_line() == number) display_ = ":" + number;
    }
    if (display_.empty()) std::abort();
    // The server has been seen to refuse its very first clients now and then: wait until one
    // gets in.
    const bool accepting = eventually([&] {
      Child probe("xdotool", {"getmouselocation"}, {display_variable(), "XAUTHORITY"}, error_file);
      probe.close_input();
      return probe.wait() == 0;
    });
    if (!accepting) std::abort();
  }
  std::string display_variable() const { return "DISPLAY=" + display_; }
  bool running() const { return server_->running(); }

 private:
  std::unique_ptr<Child> server_;
  std::string display_;
};

}  // namespace bus_test
