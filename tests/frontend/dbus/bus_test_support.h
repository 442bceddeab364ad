// Test helpers for the application and its automation server: a private session bus, an X
// server, and child programs driven through pipes. Every process here is started by the helper
// that ends it, by its own process id.
#pragma once

#include <sys/types.h>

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

#include "spawned_program.h"
#include "temp_dir.h"

namespace bus_test {

// A started program with its standard input and output on pipes and its standard error appended
// to `error_file`. `environment` entries are NAME=value to set, or NAME alone to remove.
class Child : public test_support::SpawnedProgram {
 public:
  Child(const std::string& program, const std::vector<std::string>& arguments,
        const std::vector<std::string>& environment, const std::string& error_file)
      : SpawnedProgram(program, arguments,
                       {.environment = test_support::environment_with(environment),
                        .error_file = error_file}) {}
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

// The tests' bus settings (tests/support/session_bus.conf) with `service_folder` as the bus's only
// service folder, written to `config_file`: the system's folders are never read, so an installed
// copy of the program is never started in place of the one under test.
inline std::string write_bus_config(const std::string& service_folder,
                                    const std::string& config_file) {
  std::string text = test_support::read_text(SESSION_BUS_CONF_PATH);
  const std::string marker = "<!-- service folders -->";
  const size_t at = text.find(marker);
  if (at == std::string::npos) std::abort();
  text.replace(at, marker.size(), "<servicedir>" + service_folder + "</servicedir>");
  FILE* file = std::fopen(config_file.c_str(), "w");
  if (file == nullptr) std::abort();
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return config_file;
}

// A session bus of its own, whose activated programs get `environment` (NAME=value or NAME to
// remove) on top of this process's. It starts programs only from `service_folder`, which it
// reads when it starts; its settings go to `config_file`.
class PrivateBus {
 public:
  PrivateBus(const std::vector<std::string>& environment, const std::string& error_file,
             const std::string& service_folder, const std::string& config_file)
      : daemon_("dbus-daemon",
                {"--config-file=" + write_bus_config(service_folder, config_file), "--nofork",
                 "--print-address=1"},
                environment, error_file) {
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
      return probe.wait().status == 0;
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
