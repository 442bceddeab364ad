// Without a display the window program says why and ends with status 1, leaving no crash dump.
#include "display_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "conversion_files.h"
#include "process_runner.h"

namespace {

// Where an X server on this machine keeps the socket of display N, as "X" N: a fixed system folder
// that every local server uses, not a temporary folder of ours.
constexpr char kX11SocketFolder[] = "/tmp/.X11-unix";

struct CauseCase {
  const char* name;
  std::optional<std::string> platform, display, wayland_display;
  bool has_cause;
};

void PrintTo(const CauseCase& row, std::ostream* out) {
  *out << row.name;
}

class MissingDisplayCauseTest : public ::testing::TestWithParam<CauseCase> {};

TEST_P(MissingDisplayCauseTest, OnlyADisplayPlatformWithoutADisplayHasACause) {
  const CauseCase& row = GetParam();
  const std::optional<std::string> cause =
      missing_display_cause({row.platform, row.display, row.wayland_display});
  EXPECT_EQ(cause.has_value(), row.has_cause);
  if (cause) {
    EXPECT_NE(cause->find("neither DISPLAY nor WAYLAND_DISPLAY"), std::string::npos);
  }
}

const std::optional<std::string> kNone;

INSTANTIATE_TEST_SUITE_P(
    Rows, MissingDisplayCauseTest,
    ::testing::Values(CauseCase{"NothingSet", kNone, kNone, kNone, true},
                      CauseCase{"X11Display", kNone, ":0", kNone, false},
                      CauseCase{"WaylandDisplay", kNone, kNone, "wayland-0", false},
                      CauseCase{"XcbWithoutDisplay", "xcb", kNone, kNone, true},
                      CauseCase{"WaylandPlatformWithoutDisplay", "wayland", kNone, kNone, true},
                      CauseCase{"Offscreen", "offscreen", kNone, kNone, false},
                      CauseCase{"Minimal", "minimal", kNone, kNone, false},
                      CauseCase{"XcbWithOptions", "xcb:nograb", kNone, kNone, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayMessage, NamesTheCauseAndTheHeadlessConverter) {
  const std::string message = no_display_message("veltrane", "cannot open the display");
  EXPECT_EQ(message.rfind("veltrane: cannot open the display", 0), 0u);
  EXPECT_NE(message.find("ravelin --rate 16000"), std::string::npos);
  EXPECT_EQ(unopened_display_cause({kNone, ":7", kNone}),
            "cannot open the display (DISPLAY=\":7\")");
}

struct RunCase {
  const char* name;
  bool unopenable_display;  // else: no display named at all
  const char* cause;
};

void PrintTo(const RunCase& row, std::ostream* out) {
  *out << row.name;
}

class NoDisplayRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(NoDisplayRunTest, EndsWithStatusOneAMessageAndNoDump) {
  // A copy of its own, so that a dump written beside it would land in this fresh folder.
  test_support::TempDir folder;
  const std::string program = folder.file("veltrane");
  std::filesystem::copy_file(VELTRANE_PATH, program);

  std::vector<std::string> environment = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  std::string expected_cause = GetParam().cause;
  if (GetParam().unopenable_display) {
    // A display number with no server behind it.
    int number = 4711;
    struct stat ignored;
    while (stat((std::string(kX11SocketFolder) + "/X" + std::to_string(number)).c_str(),
                &ignored) == 0)
      ++number;
    environment[0] = "DISPLAY=:" + std::to_string(number);
    expected_cause += "\":" + std::to_string(number) + "\")";
  }
  // A name without "=" removes the variable.
  const test_support::RunResult result = test_support::run_program(
      program, {}, {.environment = test_support::environment_with(environment)});

  EXPECT_EQ(result.signal, 0) << result.err;
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("veltrane: " + expected_cause), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("ravelin"), std::string::npos) << result.err;
  EXPECT_EQ(conversion_files::files_under(folder.path()), std::set<std::string>{"veltrane"});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NoDisplayRunTest,
    ::testing::Values(RunCase{"NoDisplayNamed", false, "no display: neither DISPLAY nor"},
                      RunCase{"DisplayCannotBeOpened", true, "cannot open the display (DISPLAY="}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
