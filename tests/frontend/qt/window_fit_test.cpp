// The window on a 1280x800 screen (a real X server, Xvfb) at large scales and fonts: wherever the
// template would be larger than the screen, the window fits it with every control on it, whole
// and apart; otherwise the template's size holds. Each row runs window_fit_probe in a server of
// its own.
#include <gtest/gtest.h>

#include <QRect>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "process_runner.h"

namespace {

struct FitCase {
  const char* name;
  std::vector<std::string> settings;  // NAME=value added to the environment
  bool larger_than_screen;            // the template does not fit 1280x800
};

void PrintTo(const FitCase& row, std::ostream* out) {
  *out << row.name;
}

struct Control {
  QRect rect;
  int hint_width = 0;
};

struct Probe {
  QRect screen;
  QRect window;
  int template_width = 0;
  int template_height = 0;
  std::map<std::string, Control> controls;
};

Probe read_probe(const std::string& out) {
  Probe probe;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    int x = 0, y = 0, width = 0, height = 0;
    if (what == "screen" || what == "window") {
      words >> x >> y >> width >> height;
      (what == "screen" ? probe.screen : probe.window) = QRect(x, y, width, height);
    } else if (what == "template") {
      words >> probe.template_width >> probe.template_height;
    } else if (what == "control") {
      std::string name;
      Control control;
      words >> name >> x >> y >> width >> height >> control.hint_width;
      control.rect = QRect(x, y, width, height);
      probe.controls[name] = control;
    }
  }
  return probe;
}

std::string describe(const QRect& rect) {
  std::ostringstream text;
  text << rect.width() << "x" << rect.height() << "+" << rect.x() << "+" << rect.y();
  return text.str();
}

class WindowFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFitTest, TheWindowFitsTheScreenWithEveryControlOnIt) {
  const FitCase& row = GetParam();
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string setting(*entry);
    // The scale and font are the row's alone; the platform is the X server started below.
    if (setting.rfind("QT_", 0) == 0) continue;
    environment.push_back(setting);
  }
  environment.insert(environment.end(), row.settings.begin(), row.settings.end());
  test_support::RunOptions options;
  options.environment = environment;
  const test_support::RunResult result =
      test_support::run_program(WITH_XVFB_PATH, {"1280x800x24", WINDOW_FIT_PROBE_PATH}, options);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const Probe probe = read_probe(result.out);
  ASSERT_FALSE(probe.screen.isEmpty()) << result.out;
  ASSERT_EQ(probe.controls.size(), 6u) << result.out;

  if (row.larger_than_screen) {
    // Else the row tests nothing.
    ASSERT_GT(probe.template_width, probe.screen.width()) << result.out;
  } else {
    EXPECT_EQ(probe.window.size(), QSize(probe.template_width, probe.template_height))
        << result.out;
  }
  EXPECT_TRUE(probe.screen.contains(probe.window))
      << "window " << describe(probe.window) << " on screen " << describe(probe.screen);
  for (const auto& [name, control] : probe.controls) {
    EXPECT_TRUE(probe.window.contains(control.rect))
        << name << " " << describe(control.rect) << " outside the window "
        << describe(probe.window);
  }
  // Each button shows its whole text, and the buttons in a row do not cover each other.
  for (const char* name : {"okButton", "cancelButton", "detailsButton"}) {
    const Control& button = probe.controls.at(name);
    EXPECT_GE(button.rect.width(), button.hint_width) << name;
  }
  EXPECT_FALSE(
      probe.controls.at("okButton").rect.intersects(probe.controls.at("cancelButton").rect));
  EXPECT_FALSE(
      probe.controls.at("okButton").rect.intersects(probe.controls.at("detailsButton").rect));
}

INSTANTIATE_TEST_SUITE_P(
    Scales, WindowFitTest,
    ::testing::Values(FitCase{"NormalScaleKeepsTheTemplate", {}, false},
                      FitCase{"ScaleFactorTwo", {"QT_SCALE_FACTOR=2"}, true},
                      FitCase{"FontDpi168", {"QT_FONT_DPI=168"}, true},
                      FitCase{"ScaleFactorTwoAndAHalf", {"QT_SCALE_FACTOR=2.5"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
