// The bad-input table through the worker, in this process with the real decoder: the worker
// passes over what cannot be converted with the decoder's message, never crashes or stops, never
// modifies an input, and every WAV it leaves has header sizes that match its data.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bad_input_checks.h"
#include "bad_input_table.h"
#include "conversion_event.h"
#include "conversion_queue.h"
#include "conversion_worker.h"
#include "fake_window.h"
#include "process_runner.h"
#include "shared_state.h"

namespace bad_input_table {
// Found beside Row, in its namespace: the row's name, not its bytes, in the test's name.
static void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}
}  // namespace bad_input_table

namespace {

using bad_input_table::bytes_of;
using bad_input_table::expect_output;
using bad_input_table::Output;
using bad_input_table::output_for;
using bad_input_table::Row;
using test_support::TempDir;

// One worker for the whole program, started the way the window starts it.
void ensure_worker() {
  static FakeWindow* const window = [] {
    create_conversion_event();
    auto* started = new FakeWindow();
    if (!start_conversion_worker(started->requests())) std::abort();
    return started;
  }();
  (void)window;
}

// Converts one queued path with the decoder's standard error captured; returns that text.
std::string convert_capturing_errors(const std::string& path, const TempDir& dir) {
  ensure_worker();
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int capture = open(dir.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(capture, STDERR_FILENO);
  close(capture);
  if (!append_to_queue(path)) std::abort();
  conversion_event()->set();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (queued_count() != 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  EXPECT_EQ(queued_count(), 0u) << "the worker stopped";
  return test_support::read_text(dir.file("stderr.txt"));
}

class BadInputs : public ::testing::TestWithParam<Row> {};

TEST_P(BadInputs, ThroughTheWorker) {
  const Row row = GetParam();
  ASSERT_TRUE(conversion_active.load());
  TempDir dir;
  const std::string input = row.make(dir.path().string());
  const std::vector<unsigned char> before = bytes_of(input);
  const std::string errors = convert_capturing_errors(input, dir);
  // The worker opens only regular files: a folder is passed over before any decoder run, so only
  // ravelin says the decoder's words for it.
  if (row.message != nullptr && std::filesystem::is_regular_file(input)) {
    EXPECT_NE(errors.find(row.message), std::string::npos) << errors;
  }
  EXPECT_EQ(bytes_of(input), before);
  expect_output(output_for(input), row.output, row.frames48,
                row.name == "ChainedChannelCountChanges" ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputs, ::testing::ValuesIn(bad_input_table::rows()),
                         [](const auto& info) { return info.param.name; });

// A file size limit on this process makes the disk fill up under the worker: the run stops with
// the write error and the WAV states what it holds.
TEST(BadInputsWorker, FullDiskMidFile) {
  TempDir dir;
  const std::string input = dir.file("long.opus");
  fixtures::write_opus_file(input, bad_input_table::short_link(2, 48000 * 4));
  const std::vector<unsigned char> before = bytes_of(input);
  signal(SIGXFSZ, SIG_IGN);
  rlimit original;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
  rlimit limited = original;
  limited.rlim_cur = 50000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::string errors = convert_capturing_errors(input, dir);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &original), 0);
  EXPECT_NE(errors.find("Error writing to the output file."), std::string::npos) << errors;
  EXPECT_EQ(bytes_of(input), before);
  expect_output(output_for(input), Output::valid, 0, 2);
  EXPECT_LE(std::filesystem::file_size(output_for(input)), 50000u);
}

// The output cannot be created: the worker passes over the file and goes on with the next.
TEST(BadInputsWorker, OutputThatCannotBeCreatedIsPassedOver) {
  TempDir dir;
  const std::string input = dir.file("blocked.opus");
  fixtures::write_opus_file(input, bad_input_table::short_link());
  std::filesystem::create_directory(dir.file("blocked.wav"));
  const std::string errors = convert_capturing_errors(input, dir);
  EXPECT_NE(errors.find("Is a directory"), std::string::npos) << errors;
  const std::string next = dir.file("next.opus");
  fixtures::write_opus_file(next, bad_input_table::short_link());
  convert_capturing_errors(next, dir);
  expect_output(dir.file("next.wav"), Output::complete, 9600, 1);
}

}  // namespace
