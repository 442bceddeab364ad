// Cancel under load: many cycles of queueing real files and cancelling at a random moment, with
// the worker and the real decoder in this process. A process only ever sees one Cancel; each
// cycle here stands for a fresh process by putting back what one starts with (the flag set, the
// queue empty, the event clear) and runs the worker's thread routine on a thread it can join.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "conversion_event.h"
#include "conversion_files.h"
#include "conversion_queue.h"
#include "conversion_worker.h"
#include "fake_window.h"
#include "process_runner.h"
#include "shared_state.h"
#include "wav_reader.h"

namespace {

using conversion_files::is_full_wav;
using Request = FakeWindow::Request;

constexpr int kCycles = 100;
constexpr int kFilesPerCycle = 4;

struct Input {
  std::string path;
  std::string output;
  std::string display_name;
  int channels;
  std::int64_t frames;
};

// "prefix" followed by the number; built by appending, which GCC 12's -Wrestrict reads right.
std::string numbered(const char* prefix, int number) {
  std::string name = prefix;
  name += std::to_string(number);
  return name;
}

// What a process starts with.
void fresh_process_state() {
  conversion_active.store(true);
  {
    std::lock_guard lock(queue_mutex());
    conversion_queue().clear();
  }
  conversion_event()->reset();
}

// Ends the test run instead of hanging it when the worker never returns.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "the worker did not end after Cancel\n");
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

TEST(CancelUnderLoad, HundredCyclesLeaveOnlyWholeFilesBeforeTheCancel) {
  create_conversion_event();
  test_support::TempDir dir;
  // Real files of a few lengths and channel counts, made once and copied into each cycle.
  const std::vector<std::pair<int, std::int64_t>> kinds = {
      {2, 48000 * 2}, {1, 48000 * 3}, {2, 48000 / 2}, {6, 48000}};
  std::vector<std::string> originals;
  for (size_t i = 0; i < kinds.size(); ++i) {
    originals.push_back(dir.file(numbered("source", static_cast<int>(i)) + ".opus"));
    conversion_files::write_opus(originals.back(), kinds[i].first, kinds[i].second);
  }

  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE(numbered("seed ", static_cast<int>(seed)));
  int cancelled_mid_file = 0;
  int cancelled_between = 0;

  for (int cycle = 0; cycle < kCycles; ++cycle) {
    SCOPED_TRACE(numbered("cycle ", cycle));
    const std::filesystem::path folder = dir.path() / numbered("cycle", cycle);
    std::filesystem::create_directory(folder);
    std::vector<Input> inputs;
    for (int i = 0; i < kFilesPerCycle; ++i) {
      const size_t kind = random() % kinds.size();
      const std::string name = numbered("f", i);
      Input input{(folder / (name + ".opus")).string(), (folder / (name + ".wav")).string(),
                  name + ".opus", kinds[kind].first, kinds[kind].second};
      std::filesystem::copy_file(originals[kind], input.path);
      inputs.push_back(input);
    }

    fresh_process_state();
    FakeWindow window;
    int returned = -1;
    std::thread worker([&] { returned = conversion_worker(window.requests()); });
    for (const Input& input : inputs) ASSERT_TRUE(append_to_queue(input.path));
    conversion_event()->set();

    // A random moment: somewhere from before the first block to after the last file.
    const auto delay = std::chrono::microseconds(random() % 120000);
    const auto until = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
    conversion_active.store(false);
    // What had been announced when Cancel came; later entries may be announced, never converted.
    const std::vector<Request> at_cancel = window.recorded();
    {
      Watchdog watchdog(std::chrono::seconds(120));
      // A worker asleep on the event must wake to see the Cancel.
      conversion_event()->set();
      worker.join();
    }
    EXPECT_EQ(returned, 0);

    std::set<std::string> announced;
    for (const Request& request : at_cancel) {
      if (request.kind == Request::status_text) announced.insert(request.text);
    }
    bool cut_seen = false;
    for (const Input& input : inputs) {
      if (!std::filesystem::exists(input.output)) continue;
      EXPECT_TRUE(announced.count(input.display_name) != 0)
          << input.display_name << " was converted after the Cancel";
      const test_support::WavInfo wav =
          test_support::parse_wav(test_support::read_bytes(input.output));
      ASSERT_TRUE(wav.valid) << input.output;
      EXPECT_TRUE(wav.sizes_match_file()) << input.output;
      EXPECT_EQ(wav.channels, input.channels);
      // Only one file can have been cut short, and nothing follows it.
      EXPECT_FALSE(cut_seen) << input.display_name << " converted after a file cut short";
      if (!is_full_wav(input.output, input.channels, input.frames)) {
        cut_seen = true;
        ++cancelled_mid_file;
      }
    }
    if (!cut_seen) ++cancelled_between;
    // The input files are never touched.
    for (const Input& input : inputs) {
      EXPECT_TRUE(std::filesystem::exists(input.path));
    }
    std::filesystem::remove_all(folder);
  }
  std::printf("%d cycles: %d cancelled mid-file, %d between files or after the last\n", kCycles,
              cancelled_mid_file, cancelled_between);
}

}  // namespace
