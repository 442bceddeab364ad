// The queue's own rules: first in first out, and no path ever cut to fit.
#include "conversion_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tests share one queue, so each starts by emptying it under its mutex; otherwise the exact
// counts and contents expected below would depend on what ran earlier.
class ConversionQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::lock_guard lock(queue_mutex());
    conversion_queue().clear();
  }
  // Returns a copy made under the lock, so the comparison runs after the mutex is released.
  static ConversionQueue snapshot() {
    std::lock_guard lock(queue_mutex());
    return conversion_queue();
  }
};

// The repeated b.opus shows that entries are neither sorted nor merged.
TEST_F(ConversionQueueTest, KeepsDropOrder) {
  EXPECT_EQ(queued_count(), 0u);
  EXPECT_TRUE(append_to_queue("/r/b.opus"));
  EXPECT_TRUE(append_to_queue("/r/a.opus"));
  EXPECT_TRUE(append_to_queue("/r/b.opus"));
  EXPECT_EQ(queued_count(), 3u);
  EXPECT_EQ(snapshot(), (ConversionQueue{"/r/b.opus", "/r/a.opus", "/r/b.opus"}));
}

TEST_F(ConversionQueueTest, TheLongestPathThatFitsIsKeptWhole) {
  // 1 + (kPathBufferBytes - 7) + 5 characters leaves exactly one byte for the terminating NUL.
  std::string longest = "/" + std::string(kPathBufferBytes - 7, 'x') + ".opus";
  ASSERT_EQ(longest.size() + 1, kPathBufferBytes);
  EXPECT_TRUE(append_to_queue(longest));
  EXPECT_EQ(snapshot(), ConversionQueue{longest});
}

TEST_F(ConversionQueueTest, APathThatDoesNotFitIsRefusedNotCut) {
  const std::string too_long = "/" + std::string(kPathBufferBytes - 6, 'x') + ".opus";
  ASSERT_EQ(too_long.size(), kPathBufferBytes);
  EXPECT_FALSE(append_to_queue(too_long));
  // The explicit length 21 (9 + 1 + 11) keeps the embedded NUL; without it the string would end at
  // "/r/a.opus".
  EXPECT_FALSE(append_to_queue(std::string("/r/a.opus\0/etc/b.opus", 21)));
  EXPECT_EQ(queued_count(), 0u);
}

}  // namespace
