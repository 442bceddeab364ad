// The veltrane program as a user and a client meet it: its command line, its registration files,
// activation by a real bus, the automation object's lifetime, and start-up without a bus. Each
// test has its own session bus, data folder and, where a window is looked at, its own X server.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "bus_test_support.h"
#include "conversion_files.h"
#include "process_runner.h"
#include "wav_reader.h"

namespace {

using bus_test::Child;
using bus_test::eventually;
using test_support::read_text;

constexpr char kNoBusText[] =
    ": cannot connect to the D-Bus session bus, which it needs for its automation service.  "
    "Start it from a desktop session, which provides the bus, or give it a bus of its own: "
    "dbus-run-session -- ";

std::string service_file(const std::string& data_home) {
  return data_home + "/dbus-1/services/Veltrane.Application.service";
}
std::string interface_file(const std::string& data_home) {
  return data_home + "/dbus-1/interfaces/Veltrane.IVeltrane.xml";
}
bool exists(const std::string& path) {
  return std::filesystem::exists(path);
}

struct Created {
  std::string path;   // the object
  std::string owner;  // the unique bus name of the program that made it
};

class ApplicationTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Only the very processes the bus started for us: an id may have been reused meanwhile.
    for (const auto& [pid, start] : started_by_bus_)
      if (!bus_test::process_ended(pid) && bus_test::process_start_time(pid) == start)
        kill(pid, SIGKILL);
  }

  // The bus is started after XDG_DATA_HOME is chosen, so activation finds the service file.
  void start_bus() {
    bus_ = std::make_unique<bus_test::PrivateBus>(
        std::vector<std::string>{"XDG_DATA_HOME=" + data_home_, system_data_,
                                 "QT_QPA_PLATFORM=offscreen", "DISPLAY", "WAYLAND_DISPLAY"},
        log_, data_home_ + "/dbus-1/services", temp_.file("bus.conf"));
  }
  void start_display() { display_ = std::make_unique<bus_test::PrivateDisplay>(log_); }

  // The environment of a program on our bus: no display unless one was started.
  std::vector<std::string> environment(std::vector<std::string> more = {}) const {
    std::vector<std::string> all{"XDG_DATA_HOME=" + data_home_, system_data_, "WAYLAND_DISPLAY"};
    if (bus_) all.push_back(bus_->address_variable());
    if (display_) {
      // Our own server asks for no cookie; one meant for another server must not be offered.
      all.push_back(display_->display_variable());
      all.push_back("XAUTHORITY");
      all.push_back("QT_QPA_PLATFORM=xcb");
    } else {
      all.push_back("DISPLAY");
      all.push_back("QT_QPA_PLATFORM");
    }
    all.insert(all.end(), more.begin(), more.end());
    return all;
  }

  int run(const std::string& program, const std::vector<std::string>& arguments) {
    Child child(program, arguments, environment(), log_);
    child.close_input();
    return child.wait().status;
  }
  std::string output_of(const std::string& program, const std::vector<std::string>& arguments) {
    Child child(program, arguments, environment(), log_);
    child.close_input();
    std::string text = child.read_all();
    child.wait();
    return text;
  }
  std::unique_ptr<Child> client() {
    return std::make_unique<Child>(AUTOMATION_CLIENT_PATH, std::vector<std::string>{},
                                   environment(), log_);
  }
  Created create(Child& client) {
    const std::string answer = client.ask("create");
    std::smatch match;
    static const std::regex created("created (/Veltrane/[0-9]+) (:[0-9.]+)");
    if (!std::regex_match(answer, match, created)) {
      ADD_FAILURE() << "create answered: " << answer << "\n" << read_text(log_);
      return {};
    }
    return {match[1], match[2]};
  }
  pid_t pid_of(Child& client, const std::string& owner) {
    const std::string answer = client.ask("pid " + owner);
    return answer.rfind("pid ", 0) == 0 ? std::stoi(answer.substr(4)) : -1;
  }
  // A process the bus started: remembered so that a failing test still ends it.
  pid_t activated_pid(Child& client, const std::string& owner) {
    const pid_t pid = pid_of(client, owner);
    if (pid > 0) started_by_bus_.emplace_back(pid, bus_test::process_start_time(pid));
    return pid;
  }
  // Whether a process from activated_pid() has ended; a reused id does not fool it.
  bool has_ended(pid_t pid) const {
    for (const auto& [known, start] : started_by_bus_)
      if (known == pid)
        return bus_test::process_ended(pid) || bus_test::process_start_time(pid) != start;
    return bus_test::process_ended(pid);
  }
  // The first visible window of `pid`, or "" while it has none.
  std::string visible_window(pid_t pid) {
    std::string first =
        output_of("xdotool", {"search", "--onlyvisible", "--pid", std::to_string(pid)});
    return first.substr(0, first.find('\n'));
  }
  // Waits for a visible window of `program`; "" when the program ended first.
  std::string wait_for_window(Child& program) {
    std::string window;
    eventually([&] {
      if (!program.running()) return true;
      window = visible_window(program.pid());
      return !window.empty();
    });
    return window;
  }
  void press(const std::string& window, const std::string& key) {
    EXPECT_EQ(run("xdotool", {"windowfocus", "--sync", window, "key", key}), 0);
  }

  test_support::TempDir temp_;
  const std::string data_home_ = temp_.file("data");
  const std::string log_ = temp_.file("log.txt");
  // The system's data folders, as the program sees them: none of this machine's, so that an
  // installed copy's registration is not taken for the one under test.
  const std::string system_data_ = "XDG_DATA_DIRS=" + temp_.file("system-data");
  std::unique_ptr<bus_test::PrivateBus> bus_;
  std::unique_ptr<bus_test::PrivateDisplay> display_;
  std::vector<std::pair<pid_t, unsigned long long>> started_by_bus_;  // id, start time
};

// ---------------------------------------------------------------------------------------------
// The command line.

struct SwitchRow {
  const char* name;
  const char* argument;
  enum { Registers, Unregisters } files;
  bool window;
};

void PrintTo(const SwitchRow& row, std::ostream* out) {
  *out << row.name;
}

class SwitchTest : public ApplicationTest, public ::testing::WithParamInterface<SwitchRow> {};

TEST_P(SwitchTest, FilesWindowAndStatus) {
  const SwitchRow& row = GetParam();
  start_bus();
  if (row.files == SwitchRow::Unregisters) {
    ASSERT_EQ(run(VELTRANE_PATH, {"-Register"}), 0);
    ASSERT_TRUE(exists(service_file(data_home_)) && exists(interface_file(data_home_)));
  }
  if (!row.window) {
    // With no display a window could not open, so status 0 also says none was tried.
    EXPECT_EQ(run(VELTRANE_PATH, {row.argument}), 0) << read_text(log_);
  } else {
    start_display();
    Child program(VELTRANE_PATH, {row.argument}, environment(), log_);
    const std::string window = wait_for_window(program);
    ASSERT_FALSE(window.empty()) << "ended without a window; X server running: "
                                 << display_->running() << "\n"
                                 << read_text(log_);
    // Registration comes before the window.
    EXPECT_TRUE(exists(service_file(data_home_)));
    press(window, "Return");
    EXPECT_EQ(program.wait().status, 0);
  }
  if (row.files == SwitchRow::Registers) {
    EXPECT_EQ(read_text(service_file(data_home_)),
              std::string("[D-BUS Service]\nName=Veltrane.Application\nExec=") + VELTRANE_PATH +
                  " -Embedding\n");
    EXPECT_EQ(read_text(interface_file(data_home_)), read_text(INTERFACE_XML_PATH));
  } else {
    EXPECT_FALSE(exists(service_file(data_home_)));
    EXPECT_FALSE(exists(interface_file(data_home_)));
  }
  // Nothing but the two files: no temporary file is left behind.
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_home_))
    files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, row.files == SwitchRow::Registers ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, SwitchTest,
    ::testing::Values(
        SwitchRow{"DashRegister", "-Register", SwitchRow::Registers, false},
        SwitchRow{"SlashRegserver", "/regserver", SwitchRow::Registers, false},
        SwitchRow{"RegisterPerUser", "/RegisterPerUser", SwitchRow::Registers, false},
        SwitchRow{"UpperRegserverPerUser", "-REGSERVERPERUSER", SwitchRow::Registers, false},
        SwitchRow{"SlashUnregserver", "/unregserver", SwitchRow::Unregisters, false},
        SwitchRow{"DashUnregister", "-Unregister", SwitchRow::Unregisters, false},
        SwitchRow{"UnregisterPerUser", "-unRegisterPerUser", SwitchRow::Unregisters, false},
        SwitchRow{"NonSwitchArgument", "recording.opus", SwitchRow::Registers, true},
        SwitchRow{"UnknownSwitch", "/Frobnicate", SwitchRow::Registers, true}),
    [](const ::testing::TestParamInfo<SwitchRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Activation.

TEST_F(ApplicationTest, GdbusCallActivatesTheProgramAndGetsTheFirstObject) {
  start_bus();
  ASSERT_EQ(run(VELTRANE_PATH, {"-Register"}), 0);
  EXPECT_EQ(
      output_of("gdbus", {"call", "--session", "--dest", "Veltrane.Application", "--object-path",
                          "/", "--method", "Veltrane.ClassFactory.CreateInstance"}),
      "(objectpath '/Veltrane/1',)\n")
      << read_text(log_);
}

TEST_F(ApplicationTest, ActivationRunsTheRegisteredPathWithEmbeddingEvenWithSpecialCharacters) {
  // Spaces, both quotes, a backslash and the characters a shell would expand.
  const std::filesystem::path folder = temp_.path() / "Program Files \"x\" 'y' $HOME `z` \\ #1";
  std::filesystem::create_directories(folder);
  const std::string installed = (folder / "veltrane").string();
  std::filesystem::copy_file(VELTRANE_PATH, installed);
  start_bus();
  ASSERT_EQ(run(installed, {"-Register"}), 0);
  auto holder = client();
  const Created object = create(*holder);
  const pid_t pid = activated_pid(*holder, object.owner);
  ASSERT_GT(pid, 0);
  const std::string proc = "/proc/" + std::to_string(pid);
  EXPECT_EQ(std::filesystem::read_symlink(proc + "/exe").string(), installed);
  EXPECT_EQ(read_text(proc + "/cmdline"), installed + std::string("\0-Embedding\0", 12));
  EXPECT_EQ(holder->ask("release " + object.owner + " " + object.path), "ok");
  EXPECT_TRUE(eventually([&] { return has_ended(pid); }));
}

TEST_F(ApplicationTest, TheObjectOffersOnlyAnEmptyVeltraneInterface) {
  start_bus();
  ASSERT_EQ(run(VELTRANE_PATH, {"-Register"}), 0);
  auto holder = client();
  const Created object = create(*holder);
  activated_pid(*holder, object.owner);
  const std::string xml = output_of("gdbus", {"introspect", "--session", "--dest", object.owner,
                                              "--object-path", object.path, "--xml"});
  std::vector<std::string> interfaces;
  static const std::regex interface_name("<interface name=\"([^\"]+)\">");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), interface_name);
       it != std::sregex_iterator(); ++it)
    interfaces.push_back((*it)[1]);
  std::sort(interfaces.begin(), interfaces.end());
  // The bus's standard interfaces, and one of its own.
  EXPECT_EQ(interfaces, (std::vector<std::string>{
                            "Veltrane.IVeltrane", "org.freedesktop.DBus.Introspectable",
                            "org.freedesktop.DBus.Peer", "org.freedesktop.DBus.Properties"}))
      << xml;
  // Nothing between the interface's opening and closing tags, here and in the registered file.
  const std::regex empty_interface("<interface name=\"Veltrane.IVeltrane\">\\s*</interface>");
  EXPECT_TRUE(std::regex_search(xml, empty_interface)) << xml;
  EXPECT_TRUE(std::regex_search(read_text(interface_file(data_home_)), empty_interface));
  EXPECT_EQ(holder->ask("release " + object.owner + " " + object.path), "ok");
}

TEST_F(ApplicationTest, EachClientGetsAProgramOfItsOwn) {
  start_bus();
  ASSERT_EQ(run(VELTRANE_PATH, {"-Register"}), 0);
  auto first = client();
  auto second = client();
  const Created first_object = create(*first);
  const Created second_object = create(*second);
  const pid_t first_pid = activated_pid(*first, first_object.owner);
  const pid_t second_pid = activated_pid(*second, second_object.owner);
  EXPECT_NE(first_object.owner, second_object.owner);
  EXPECT_NE(first_pid, second_pid);
  EXPECT_FALSE(has_ended(first_pid));
  EXPECT_FALSE(has_ended(second_pid));
  EXPECT_EQ(first->ask("release " + first_object.owner + " " + first_object.path), "ok");
  EXPECT_TRUE(eventually([&] { return has_ended(first_pid); }));
  // The other client's program lives on until its own client lets go.
  EXPECT_FALSE(has_ended(second_pid));
  second->close_input();
  EXPECT_TRUE(eventually([&] { return has_ended(second_pid); }));
}

// ---------------------------------------------------------------------------------------------
// Lifetime of a program started for a client (started here directly, as the bus would).

TEST_F(ApplicationTest, ReleaseByTheCreatorEndsTheProgramAndAStrangersIsRefused) {
  start_bus();
  Child program(VELTRANE_PATH, {"-Embedding"}, environment({"QT_QPA_PLATFORM=offscreen"}), log_);
  auto holder = client();
  ASSERT_EQ(holder->ask("wait-name Veltrane.Application"), "ok");
  const Created object = create(*holder);
  EXPECT_EQ(object.path, "/Veltrane/1");
  EXPECT_EQ(holder->ask("stranger " + object.owner + " " + object.path),
            "error org.freedesktop.DBus.Error.AccessDenied");
  EXPECT_EQ(holder->ask("release " + object.owner + " /Veltrane/7"),
            "error org.freedesktop.DBus.Error.UnknownObject");
  // The name was given up with the first object: with no service file nobody answers it now.
  auto latecomer = client();
  EXPECT_EQ(latecomer->ask("create"), "error org.freedesktop.DBus.Error.ServiceUnknown");
  // The refused calls changed nothing: the program still serves its client.
  EXPECT_EQ(pid_of(*holder, object.owner), program.pid());
  EXPECT_TRUE(program.running());
  EXPECT_EQ(holder->ask("release " + object.owner + " " + object.path), "ok");
  EXPECT_EQ(program.wait().status, 0) << read_text(log_);
}

TEST_F(ApplicationTest, TheCreatorLeavingTheBusEndsTheProgram) {
  start_bus();
  Child program(VELTRANE_PATH, {"-Automation"}, environment({"QT_QPA_PLATFORM=offscreen"}), log_);
  auto holder = client();
  ASSERT_EQ(holder->ask("wait-name Veltrane.Application"), "ok");
  create(*holder);
  holder->close_input();
  EXPECT_EQ(holder->wait().status, 0);
  EXPECT_EQ(program.wait().status, 0) << read_text(log_);
}

struct HideRow {
  const char* name;
  const char* key;  // pressed on the window, or null for the close box
};

void PrintTo(const HideRow& row, std::ostream* out) {
  *out << row.name;
}

class HideWhileHeldTest : public ApplicationTest, public ::testing::WithParamInterface<HideRow> {};

TEST_P(HideWhileHeldTest, TheWindowOnlyHidesUntilTheClientReleases) {
  start_bus();
  start_display();
  Child program(VELTRANE_PATH, {"-Embedding"}, environment(), log_);
  auto holder = client();
  ASSERT_EQ(holder->ask("wait-name Veltrane.Application"), "ok");
  const Created object = create(*holder);
  const std::string window = wait_for_window(program);
  ASSERT_FALSE(window.empty()) << read_text(log_);
  if (GetParam().key != nullptr) {
    press(window, GetParam().key);
    EXPECT_TRUE(eventually([&] { return visible_window(program.pid()).empty(); }));
  } else {
    // A close request that reaches a window the toolkit has only just mapped can go unseen, as
    // no user could click that soon; so the close box is clicked until the window is gone.
    EXPECT_TRUE(eventually([&] {
      EXPECT_EQ(run(CLOSE_WINDOW_PATH, {window}), 0);
      return visible_window(program.pid()).empty();
    }));
  }
  // Hidden, not ended: the program still answers on the bus.
  EXPECT_EQ(pid_of(*holder, object.owner), program.pid());
  EXPECT_TRUE(program.running());
  EXPECT_EQ(holder->ask("release " + object.owner + " " + object.path), "ok");
  EXPECT_EQ(program.wait().status, 0) << read_text(log_);
}

INSTANTIATE_TEST_SUITE_P(Requests, HideWhileHeldTest,
                         ::testing::Values(HideRow{"OK", "Return"}, HideRow{"Cancel", "Escape"},
                                           HideRow{"CloseBox", nullptr}),
                         [](const ::testing::TestParamInfo<HideRow>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// Several objects in one program: the window hides while any is held and ends with the last.

struct ObjectsRow {
  const char* name;
  std::vector<int> release_order;  // 1-based creation numbers; empty: no object, user's own start
};

void PrintTo(const ObjectsRow& row, std::ostream* out) {
  *out << row.name;
}

class ObjectsTest : public ApplicationTest, public ::testing::WithParamInterface<ObjectsRow> {};

TEST_P(ObjectsTest, ReturnHidesWhileAnyObjectIsHeldAndTheLastReleaseEnds) {
  const std::vector<int>& order = GetParam().release_order;
  start_bus();
  start_display();
  Child program(VELTRANE_PATH, {order.empty() ? "recording.opus" : "-Embedding"}, environment(),
                log_);
  auto holder = client();
  std::vector<Created> objects;
  if (!order.empty()) {
    ASSERT_EQ(holder->ask("wait-name Veltrane.Application"), "ok");
    // All from one client, on the program's own name: the well-known one is given up at once.
    objects.push_back(create(*holder));
    for (size_t i = 1; i < order.size(); ++i) {
      std::string answer = holder->ask("create-on " + objects[0].owner);
      ASSERT_EQ(answer.rfind("created ", 0), 0u) << answer;
      objects.push_back({answer.substr(8, answer.find(' ', 8) - 8), objects[0].owner});
    }
  }
  const std::string window = wait_for_window(program);
  ASSERT_FALSE(window.empty()) << read_text(log_);
  for (size_t k = 0; k + 1 < order.size(); ++k) {
    const Created& object = objects[static_cast<size_t>(order[k] - 1)];
    EXPECT_EQ(holder->ask("release " + object.owner + " " + object.path), "ok");
    if (k == 0) {
      // Return while objects are still held: the window only hides.
      press(window, "Return");
      EXPECT_TRUE(eventually([&] { return visible_window(program.pid()).empty(); }));
    }
    EXPECT_TRUE(program.running()) << "ended with objects still held";
  }
  if (order.empty()) {
    press(window, "Return");
  } else {
    const Created& last = objects[static_cast<size_t>(order.back() - 1)];
    EXPECT_EQ(holder->ask("release " + last.owner + " " + last.path), "ok");
  }
  // A clean end: under the address sanitizer a write into the freed window would fail it.
  const test_support::Ending ending = program.wait();
  EXPECT_EQ(ending.signal, 0) << read_text(log_);
  EXPECT_EQ(ending.status, 0) << read_text(log_);
}

INSTANTIATE_TEST_SUITE_P(
    ReleaseOrders, ObjectsTest,
    ::testing::Values(ObjectsRow{"None", {}}, ObjectsRow{"Two_2_1", {2, 1}},
                      ObjectsRow{"Two_1_2", {1, 2}}, ObjectsRow{"Three_1_2_3", {1, 2, 3}},
                      ObjectsRow{"Three_1_3_2", {1, 3, 2}}, ObjectsRow{"Three_2_1_3", {2, 1, 3}},
                      ObjectsRow{"Three_2_3_1", {2, 3, 1}}, ObjectsRow{"Three_3_1_2", {3, 1, 2}},
                      ObjectsRow{"Three_3_2_1", {3, 2, 1}}),
    [](const ::testing::TestParamInfo<ObjectsRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// A program started for a client ends with its client, also in the middle of a file: the file
// being written is finished first, as after Cancel. A killed program leaves the older file.

struct EndingRow {
  const char* name;
  enum How { LastRelease, CreatorLeavesTheBus, Killed } how;
};

void PrintTo(const EndingRow& row, std::ostream* out) {
  *out << row.name;
}

class EndingMidFileTest : public ApplicationTest,
                          public ::testing::WithParamInterface<EndingRow> {};

TEST_P(EndingMidFileTest, LeavesAFinishedWavOrTheOlderOne) {
  constexpr std::int64_t kFrames = 300 * 48000;
  const std::string talk = temp_.file("talk.opus");
  const std::string wav = temp_.file("talk.wav");
  const std::string state = temp_.file("state");
  conversion_files::write_opus(talk, 1, kFrames);
  // A recording made earlier under the name the conversion writes.
  conversion_files::write_opus(temp_.file("older.opus"), 1, 48000);
  ASSERT_EQ(run(RAVELIN_PATH, {"--quiet", "--rate", "8000", temp_.file("older.opus"), wav}), 0);
  const std::vector<unsigned char> older = test_support::read_bytes(wav);
  start_bus();
  Child program(VELTRANE_PATH, {"-Embedding", talk},
                environment({"QT_QPA_PLATFORM=offscreen", "VELTRANE_WINDOW_STATE=" + state}), log_);
  auto holder = client();
  ASSERT_EQ(holder->ask("wait-name Veltrane.Application"), "ok");
  const Created object = create(*holder);
  // The window shows a second or more of the file decoded: the end comes mid-file.
  const bool mid_file = eventually([&] {
    const std::string shown = read_text(state);
    const size_t at = shown.find("\nposition=");
    return shown.rfind("status=talk.opus", 0) == 0 && at != std::string::npos &&
           std::stoi(shown.substr(at + 10)) >= 1;
  });
  ASSERT_TRUE(mid_file) << read_text(state) << read_text(log_);

  switch (GetParam().how) {
    case EndingRow::LastRelease:
      EXPECT_EQ(holder->ask("release " + object.owner + " " + object.path), "ok");
      break;
    case EndingRow::CreatorLeavesTheBus:
      holder->close_input();
      EXPECT_EQ(holder->wait().status, 0);
      break;
    case EndingRow::Killed: kill(program.pid(), SIGKILL); break;
  }
  const test_support::Ending ending = program.wait();
  const std::vector<unsigned char> left = test_support::read_bytes(wav);
  if (GetParam().how == EndingRow::Killed) {
    EXPECT_EQ(ending.signal, SIGKILL);
    EXPECT_EQ(left, older);
    return;
  }
  EXPECT_EQ(ending.signal, 0) << read_text(log_);
  EXPECT_EQ(ending.status, 0) << read_text(log_);
  EXPECT_TRUE(test_support::finished_wav(left));
  const test_support::WavInfo info = test_support::parse_wav(left);
  EXPECT_EQ(info.rate, 16000u);
  EXPECT_GT(info.frames_in_file(), 0u);
  EXPECT_LT(info.frames_in_file(), static_cast<size_t>(kFrames / 3)) << "not cut short";
  EXPECT_FALSE(exists(temp_.file(".talk.wav.part")));
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndingMidFileTest,
    ::testing::Values(EndingRow{"LastRelease", EndingRow::LastRelease},
                      EndingRow{"CreatorLeavesTheBus", EndingRow::CreatorLeavesTheBus},
                      EndingRow{"Killed", EndingRow::Killed}),
    [](const ::testing::TestParamInfo<EndingRow>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The service under load and at its edges.

TEST_F(ApplicationTest, TenClientsCallingAtOnceEachGetAnObjectAndNothingRunsAfter) {
  start_bus();
  ASSERT_EQ(run(VELTRANE_PATH, {"-Register"}), 0);
  constexpr int kClients = 10;
  std::vector<std::unique_ptr<Child>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(client());
    // Connected and ready before anyone calls.
    ASSERT_EQ(clients.back()->ask("wait-name org.freedesktop.DBus"), "ok");
  }
  // Every call is on its way before the first answer is read.
  for (auto& each : clients) ASSERT_TRUE(each->send("create"));
  std::vector<Created> objects;
  std::vector<pid_t> programs;
  for (auto& each : clients) {
    const std::string answer = each->read_line();
    std::smatch match;
    static const std::regex created("created (/Veltrane/[0-9]+) (:[0-9.]+)");
    ASSERT_TRUE(std::regex_match(answer, match, created)) << answer << "\n" << read_text(log_);
    objects.push_back({match[1], match[2]});
    programs.push_back(activated_pid(*each, objects.back().owner));
  }
  for (int i = 0; i < kClients; ++i) {
    const Created& object = objects[static_cast<size_t>(i)];
    EXPECT_EQ(clients[static_cast<size_t>(i)]->ask("release " + object.owner + " " + object.path),
              "ok");
  }
  for (const pid_t pid : programs) EXPECT_TRUE(eventually([&] { return has_ended(pid); })) << pid;
}

TEST_F(ApplicationTest, AProgramStartedOnlyToBeIntrospectedEndsOnItsOwn) {
  start_bus();
  ASSERT_EQ(run(VELTRANE_PATH, {"-Register"}), 0);
  const std::string xml = output_of(
      "gdbus", {"introspect", "--session", "--dest", "Veltrane.Application", "--object-path", "/"});
  EXPECT_NE(xml.find("Veltrane.ClassFactory"), std::string::npos) << xml << read_text(log_);
  auto watcher = client();
  const pid_t pid = activated_pid(*watcher, "Veltrane.Application");
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(eventually([&] { return has_ended(pid); }));
}

TEST_F(ApplicationTest, HelpAndVersionAnswerWithoutAWindowOrARegistration) {
  for (const char* argument : {"--help", "--version"}) {
    Child child(VELTRANE_PATH, {argument}, environment(), log_);
    child.close_input();
    const std::string out = child.read_all();
    EXPECT_EQ(child.wait().status, 0) << argument << "\n" << read_text(log_);
    if (std::string(argument) == "--help") {
      EXPECT_EQ(out.rfind("Usage: veltrane [-Register | -Unregister | -Embedding] [FILE | "
                          "FOLDER]...\n",
                          0),
                0u)
          << out;
      EXPECT_NE(out.find("--version"), std::string::npos) << out;
      // Files and folders, and how to name one that looks like a switch.
      EXPECT_NE(out.find("A folder stands for"), std::string::npos) << out;
      EXPECT_NE(out.find("  --  "), std::string::npos) << out;
    } else {
      EXPECT_TRUE(
          std::regex_match(out, std::regex("veltrane [0-9]+\\.[0-9]+\\.[0-9]+(\\.[0-9]+)?\n")))
          << out;
    }
  }
  EXPECT_FALSE(exists(data_home_));
}

// What the user named and the program cannot act on: said on standard error, one line each, in
// English whatever the language (scripts read it), and shown in the window, in the user's
// language, when it opens. "--" makes "--version" a file name.
struct WordsRow {
  const char* name;
  std::vector<std::string> arguments;
  const char* said;                // the one line on standard error, after "veltrane: "
  const char* language = nullptr;  // the locale, when not English
  const char* shown = nullptr;     // the window's status line, when not `said`
};

void PrintTo(const WordsRow& row, std::ostream* out) {
  *out << row.name;
}

class CommandLineWordsTest : public ApplicationTest,
                             public ::testing::WithParamInterface<WordsRow> {};

TEST_P(CommandLineWordsTest, NamedOnStandardErrorAndInTheWindow) {
  const WordsRow& row = GetParam();
  const std::string state = temp_.file("state");
  const std::string errors = temp_.file("errors.txt");
  start_bus();
  std::vector<std::string> more = {"QT_QPA_PLATFORM=offscreen", "VELTRANE_WINDOW_STATE=" + state};
  if (row.language != nullptr) {
    // Only the row's locale speaks: none of the caller's own.
    for (const char* name : {"LANGUAGE", "LC_MESSAGES"}) more.emplace_back(name);
    more.push_back(std::string("LC_ALL=") + row.language);
    more.push_back(std::string("LANG=") + row.language);
  }
  Child program(VELTRANE_PATH, row.arguments, environment(more), errors);
  const std::string status = std::string("status=") + (row.shown ? row.shown : row.said);
  EXPECT_TRUE(eventually([&] { return read_text(state).rfind(status + "\n", 0) == 0; }))
      << read_text(state) << read_text(errors);
  kill(program.pid(), SIGTERM);
  program.close_input();
  EXPECT_EQ(program.read_all(), "") << "nothing on standard output";
  EXPECT_EQ(program.wait().signal, SIGTERM) << read_text(errors);
  const std::string said = read_text(errors);
  EXPECT_NE(said.find(std::string("veltrane: ") + row.said + "\n"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLineWordsTest,
    ::testing::Values(
        WordsRow{"VersionAfterDoubleDash", {"--", "--version"}, "\"--version\" was not found."},
        WordsRow{"UnknownSwitch",
                 {"--frobnicate"},
                 "\"--frobnicate\" is neither a switch nor an existing file or folder."},
        WordsRow{"MissingFile", {"missing.txt"}, "\"missing.txt\" was not found."},
        WordsRow{"UnknownSwitchInGerman",
                 {"-bogus"},
                 "\"-bogus\" is neither a switch nor an existing file or folder.",
                 "de_DE.UTF-8",
                 "„-bogus“ ist weder ein Schalter noch eine vorhandene Datei oder ein vorhandener "
                 "Ordner."},
        WordsRow{"MissingFileInJapanese",
                 {"missing.txt"},
                 "\"missing.txt\" was not found.",
                 "ja_JP.UTF-8",
                 "「missing.txt」が見つかりませんでした。"}),
    [](const ::testing::TestParamInfo<WordsRow>& info) { return std::string(info.param.name); });

// After "--" every argument is a file name, also one that the toolkit would take for its own
// option ("-style a.opus" would otherwise set a style named a.opus, "-platform a.opus" pick a
// platform plugin): the recording after it is converted and the option's word is a missing file.
class ToolkitOptionAfterDoubleDashTest : public ApplicationTest,
                                         public ::testing::WithParamInterface<const char*> {};

TEST_P(ToolkitOptionAfterDoubleDashTest, IsAFileNameAndTheRecordingAfterItConverts) {
  const std::string option = GetParam();
  const std::string recording = temp_.file("a.opus");
  conversion_files::write_opus(recording, 1, 48000);
  const std::string state = temp_.file("state");
  const std::string errors = temp_.file("errors.txt");
  start_bus();
  Child program(VELTRANE_PATH, {"--", option, recording},
                environment({"QT_QPA_PLATFORM=offscreen", "VELTRANE_WINDOW_STATE=" + state}),
                errors);
  EXPECT_TRUE(eventually([&] { return exists(temp_.file("a.wav")); })) << read_text(errors);
  kill(program.pid(), SIGTERM);
  program.close_input();
  EXPECT_EQ(program.wait().signal, SIGTERM) << read_text(errors);
  const std::string said = read_text(errors);
  EXPECT_NE(said.find("veltrane: \"" + option + "\" was not found.\n"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Options, ToolkitOptionAfterDoubleDashTest,
                         ::testing::Values("-style", "-platform", "-reverse", "-display"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param + 1);
                         });

// ---------------------------------------------------------------------------------------------
// No session bus.

class NoBusTest : public ApplicationTest {
 protected:
  // A copy in a folder of its own, so that a crash dump beside it would be seen.
  std::string installed_copy() {
    const std::filesystem::path folder = temp_.path() / "bin";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(VELTRANE_PATH, folder / "veltrane");
    return (folder / "veltrane").string();
  }
  std::vector<std::string> no_bus() const {
    return environment({"DBUS_SESSION_BUS_ADDRESS=unix:path=" + temp_.file("no-bus-here")});
  }
  size_t dumps() const {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp_.path() / "bin"))
      count += entry.path().extension() == ".dmp" ? 1 : 0;
    return count;
  }
};

// Registering only writes files, unregistering only removes them: neither needs a bus.
TEST_F(NoBusTest, RegisterAndUnregisterWorkWithoutABus) {
  const std::string program = installed_copy();
  for (const char* argument : {"-Register", "-Unregister"}) {
    Child child(program, {argument}, no_bus(), log_);
    child.close_input();
    EXPECT_EQ(child.wait().status, 0) << argument << "\n" << read_text(log_);
    const bool registered = std::string(argument) == "-Register";
    EXPECT_EQ(exists(service_file(data_home_)), registered) << argument;
    EXPECT_EQ(exists(interface_file(data_home_)), registered) << argument;
  }
  EXPECT_EQ(dumps(), 0u);
}

TEST_F(NoBusTest, WithADisplayAMessageBoxTitledWithTheFileNameThenStatusOne) {
  const std::string program = installed_copy();
  start_display();
  const std::string errors = temp_.file("errors.txt");
  Child child(program, {}, no_bus(), errors);
  const std::string box = wait_for_window(child);
  ASSERT_FALSE(box.empty()) << read_text(errors);
  EXPECT_EQ(output_of("xdotool", {"getwindowname", box}), "veltrane\n");
  press(box, "Return");
  EXPECT_EQ(child.wait().status, 1);
  // The same words on standard error: what is missing and how to get it.
  EXPECT_NE(read_text(errors).find("veltrane" + std::string(kNoBusText) + "veltrane\n"),
            std::string::npos)
      << read_text(errors);
  EXPECT_EQ(dumps(), 0u);
  EXPECT_FALSE(exists(service_file(data_home_)));
}

}  // namespace
