// The termination signals: the first asks the window to end the way OK does; a second request,
// any of the three half a second or more after the first, ends the process at once by its default
// action, while signals that come with the first are that same request. Each row runs in a child
// process of its own, which sends itself the signals.
#include "termination_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace {

struct Row {
  const char* name;
  int first;
  int second;  // 0: none
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

// The child's exit status when it outlived its signals having seen `first` first.
constexpr int kOutlived = 0;
constexpr int kWrongSignalSeen = 3;

// Forks a child that sets the handlers up and raises `first`, then `second` after `pause`; its
// wait status.
int child_status(int first, int second, std::chrono::milliseconds pause = {}) {
  const pid_t child = fork();
  if (child == 0) {
    int argc = 1;
    char name[] = "termination_signals_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    TerminationSignals termination;
    // raise() delivers to this thread before it returns.
    raise(first);
    std::this_thread::sleep_for(pause);
    if (second != 0) raise(second);
    _exit(TerminationSignals::received_signal() == first ? kOutlived : kWrongSignalSeen);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

class SecondSignalTest : public ::testing::TestWithParam<Row> {};

// Well after the first, as a user who presses Ctrl+C again or a session that will not wait.
TEST_P(SecondSignalTest, LaterEndsTheProcessAtOnceByTheSecondSignal) {
  const Row& row = GetParam();
  const int status = child_status(row.first, row.second, std::chrono::milliseconds(700));
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child outlived the second signal, status " << status;
  EXPECT_EQ(WTERMSIG(status), row.second);
}

// Together with the first (`timeout` signals the program and its group, a logout sends SIGTERM
// and SIGHUP at once): one request, the first's.
TEST_P(SecondSignalTest, TogetherIsTheFirstsRequest) {
  const Row& row = GetParam();
  const int status = child_status(row.first, row.second);
  ASSERT_TRUE(WIFEXITED(status)) << "the second signal ended the child, status " << status;
  EXPECT_EQ(WEXITSTATUS(status), kOutlived);
}

INSTANTIATE_TEST_SUITE_P(Orders, SecondSignalTest,
                         ::testing::Values(Row{"HangUpThenTerminate", SIGHUP, SIGTERM},
                                           Row{"TerminateThenInterrupt", SIGTERM, SIGINT},
                                           Row{"InterruptThenHangUp", SIGINT, SIGHUP},
                                           Row{"TerminateTwice", SIGTERM, SIGTERM}),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.name);
                         });

TEST(FirstSignalTest, IsOnlyRecordedForTheWindowToEnd) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    const int status = child_status(signal_number, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << signal_number << ", status " << status;
    EXPECT_EQ(WEXITSTATUS(status), kOutlived) << "signal " << signal_number;
  }
}

}  // namespace
