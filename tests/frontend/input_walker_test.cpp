// Filling the queue from drops: folders walked, named files queued or passed over with a reason,
// on the walker's own thread in drop order.
#include "input_walker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "conversion_batch.h"
#include "conversion_event.h"
#include "conversion_files.h"
#include "conversion_queue.h"
#include "opus_fixtures.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The queue, the event and the batch are shared by the whole process, so each test starts by
// clearing what earlier ones left in them.
class InputWalkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    take_queue();
    create_conversion_event().reset();
    // The result is dropped: files passed over earlier must not turn up in this test's own
    // finish().
    conversion_batch().finish();
  }
  void TearDown() override {
    // The walker has to be done before the queue is emptied and folder_ is deleted, or it could
    // still add paths or read a folder that is going away.
    ASSERT_TRUE(walker_settles());
    take_queue();
  }

  static ConversionQueue take_queue() {
    std::lock_guard lock(queue_mutex());
    // Hands over the contents and leaves an empty queue in one step under the lock, so it serves
    // both to clear the queue and to read it.
    return std::exchange(conversion_queue(), {});
  }
  // Fails rather than hang for ever.
  static bool walker_settles() {
    // The steady clock does not jump when the system time is changed, so the limit holds.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!input_walker().idle()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void make_opus(const std::string& relative) {
    fs::create_directories(fs::path(folder_.file(relative)).parent_path());
    conversion_files::write_opus(folder_.file(relative), 1, 4800);
  }

  test_support::TempDir folder_;
};

TEST_F(InputWalkerTest, AFolderQueuesItsOpusFilesAndPassesOverTheRestInSilence) {
  make_opus("in/b.opus");
  make_opus("in/sub/a.opus");
  fixtures::write_bytes(folder_.file("in/c.txt"), {1});
  ASSERT_EQ(mkfifo(folder_.file("in/pipe.opus").c_str(), 0600), 0);
  fs::create_symlink(folder_.file("in/gone.opus"), folder_.file("in/dead.opus"));

  // Called directly, this does the walk before it returns the number of files queued, so there is
  // no walker to wait for.
  EXPECT_EQ(queue_input_path(folder_.file("in")), 2u);
  EXPECT_EQ(take_queue(),
            (ConversionQueue{folder_.file("in/b.opus"), folder_.file("in/sub/a.opus")}));
  EXPECT_TRUE(conversion_event()->is_set());
  // The total comes with the start of a file, so the test starts one to read it.
  EXPECT_EQ(conversion_batch().file_started().total, 2u);
  const BatchResult result = conversion_batch().finish();
  EXPECT_TRUE(result.passed_over.empty());
}

TEST_F(InputWalkerTest, NamedFilesAreQueuedOrNamedWithTheirReason) {
  make_opus("a.opus");
  make_opus("note.ogg");
  fixtures::write_bytes(folder_.file("c.txt"), {1});
  ASSERT_EQ(mkfifo(folder_.file("pipe.opus").c_str(), 0600), 0);
  fs::create_symlink(folder_.file("gone.opus"), folder_.file("dead.opus"));
  // Each "./" adds two bytes and still leads to the same good a.opus, so length is the only ground
  // for refusal. The loop stops once the 6 bytes of the name bring the path to at least
  // kPathBufferBytes, which leaves no room for a terminating null.
  std::string too_long = folder_.path().string() + "/";
  while (too_long.size() + 6 < kPathBufferBytes) too_long += "./";
  too_long += "a.opus";

  for (const char* name : {"a.opus", "c.txt", "pipe.opus", "missing.opus", "dead.opus", "note.ogg"})
    queue_input_path(folder_.file(name));
  queue_input_path(too_long);

  EXPECT_EQ(take_queue(), (ConversionQueue{folder_.file("a.opus"), folder_.file("note.ogg")}));
  const BatchResult result = conversion_batch().finish();
  std::vector<std::pair<std::string, PassOverReason>> passed;
  // Reduced to pairs, which can be compared as a whole list, so the order of the files is checked
  // along with their reasons.
  for (const PassedOverFile& file : result.passed_over) passed.emplace_back(file.path, file.reason);
  EXPECT_EQ(passed, (std::vector<std::pair<std::string, PassOverReason>>{
                        {folder_.file("c.txt"), PassOverReason::kNotOpusRecording},
                        {folder_.file("pipe.opus"), PassOverReason::kNotRegularFile},
                        {folder_.file("missing.opus"), PassOverReason::kNotFound},
                        {folder_.file("dead.opus"), PassOverReason::kLinkToNothing},
                        {too_long, PassOverReason::kNameTooLong}}));
}

TEST_F(InputWalkerTest, DropsAreWalkedOffTheCallersThreadInDropOrder) {
  // Counting from 1000 keeps the names at four digits, so their byte order is also their number
  // order; 10.opus would sort before 9.opus.
  for (int i = 0; i < 300; ++i) make_opus("big/" + std::to_string(1000 + i) + ".opus");
  make_opus("after.opus");
  make_opus("second/x.opus");

  input_walker().add({folder_.file("big"), folder_.file("after.opus")});
  // A second drop straight after the first: its files must come after all of the first one's, and
  // the missing file leaves no gap in the queue.
  input_walker().add({folder_.file("missing.opus"), folder_.file("second")});
  ASSERT_TRUE(walker_settles());

  ConversionQueue expected;
  for (int i = 0; i < 300; ++i)
    expected.push_back(folder_.file("big/" + std::to_string(1000 + i) + ".opus"));
  expected.push_back(folder_.file("after.opus"));
  expected.push_back(folder_.file("second/x.opus"));
  EXPECT_EQ(take_queue(), expected);
  EXPECT_TRUE(conversion_event()->is_set());
  const BatchResult result = conversion_batch().finish();
  // Must stop the test when the list is empty, since the next line reads its first element.
  ASSERT_EQ(result.passed_over.size(), 1u);
  EXPECT_EQ(result.passed_over[0].path, folder_.file("missing.opus"));
}

TEST_F(InputWalkerTest, TheWindowsThreadNeverWaitsForTheWalk) {
  make_opus("in/a.opus");
  {
    // Holding the queue's lock: a walk on this thread would wait for it for ever.
    std::lock_guard lock(queue_mutex());
    input_walker().add({folder_.file("in")});
    // The walk cannot finish while this thread holds the lock it needs to queue a file, so the
    // walker is certain to be busy here.
    EXPECT_FALSE(input_walker().idle());
  }
  // Waits outside the block above, because the walker can only settle once the lock is released.
  ASSERT_TRUE(walker_settles());
  EXPECT_EQ(take_queue(), ConversionQueue{folder_.file("in/a.opus")});
}

}  // namespace
