// Which of the toolkit's messages tell that the display has gone, and the one line the program
// says then. The ending itself is run against the real program and a killed X server in
// endings_e2e.sh.
#include "display_loss.h"

#include <gtest/gtest.h>

#include <QtGlobal>
#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace {

struct Row {
  const char* name;
  const char* message;               // as the toolkit words it
  std::optional<std::string> cause;  // none: not a lost display
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

class DisplayLossCauseTest : public ::testing::TestWithParam<Row> {};

TEST_P(DisplayLossCauseTest, TakesOnlyTheLossOfTheConnection) {
  EXPECT_EQ(display_loss_cause(QString::fromUtf8(GetParam().message)), GetParam().cause);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, DisplayLossCauseTest,
    ::testing::Values(
        Row{"XServerDied", "The X11 connection broke (error 1). Did the X11 server die?",
            "the X11 connection broke (error 1)"},
        Row{"XConnectionAtStart", "The X11 connection broke: I/O error (code 1)",
            "the X11 connection broke: I/O error (code 1)"},
        Row{"WaylandCompositorDied",
            "The Wayland connection broke. Did the Wayland compositor die?",
            "the Wayland connection broke"},
        Row{"WaylandProtocolError", "The Wayland connection experienced a fatal error: Broken pipe",
            "the Wayland connection experienced a fatal error: Broken pipe"},
        Row{"OtherWarning", "QXcbConnection: XCB error: 3 (BadWindow)", std::nullopt},
        Row{"QuotedInAnotherMessage", "warning: The X11 connection broke", std::nullopt}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(DisplayGoneMessageTest, IsOneLineNamingTheProgramAndTheCause) {
  EXPECT_EQ(display_gone_message("veltrane", "the X11 connection broke (error 1)"),
            "veltrane: the display has gone (the X11 connection broke (error 1)); ending.\n");
}

std::atomic<int> messages_passed_on{0};

void count_message(QtMsgType, const QMessageLogContext&, const QString&) {
  ++messages_passed_on;
}

// The toolkit's messages come from any thread, the bus's among them, also while the program puts
// its watch in place and takes it away at the end: the handler must never read a watch that is
// gone (the sanitizer builds report such a read).
TEST(DisplayLossWatchTest, MessagesFromAnotherThreadWhileWatchesComeAndGo) {
  const QtMessageHandler outer = qInstallMessageHandler(count_message);
  std::atomic<bool> done{false};
  std::atomic<int> said{0};
  std::thread talker([&done, &said] {
    while (!done.load()) {
      qDebug("a message from another thread");
      ++said;
    }
  });
  int ended = 0;
  // However the threads are scheduled, the messages meet watches coming and going.
  for (int round = 0; round < 300 || said.load() < 300; ++round) {
    DisplayLossWatch watch([&ended](const std::string&) { ++ended; });
    std::this_thread::yield();
  }
  done.store(true);
  talker.join();
  qInstallMessageHandler(outer);
  EXPECT_EQ(ended, 0);
  EXPECT_GT(messages_passed_on.load(), 0);
}

}  // namespace
