// The worker's manual-reset wake-up event and the process's one instance of it.
#include "conversion_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(ConversionEvent, TheProcessEventIsCreatedOnceNotSetAndLabelled) {
  // Nothing in this program creates it before this test.
  EXPECT_EQ(conversion_event(), nullptr);
  ConversionEvent& event = create_conversion_event();
  EXPECT_EQ(event.label(), "ConversionEvent");
  EXPECT_FALSE(event.is_set());
  EXPECT_EQ(conversion_event(), &event);

  event.set();
  // Creating it again hands back the same event, still set.
  EXPECT_EQ(&create_conversion_event(), &event);
  EXPECT_TRUE(event.is_set());
  event.reset();
}

TEST(ConversionEvent, OneSetReleasesEveryWaiterAndStaysSet) {
  ConversionEvent event("test");
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      event.wait();
      ++released;
    });
  }
  event.set();
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(released.load(), 3);
  EXPECT_TRUE(event.is_set());
  event.wait();  // already set: returns at once
  EXPECT_TRUE(event.is_set());
}

TEST(ConversionEvent, ResetClearsUntilTheNextSet) {
  ConversionEvent event("test");
  event.set();
  event.reset();
  EXPECT_FALSE(event.is_set());
  std::atomic<bool> returned{false};
  std::thread waiter([&] {
    event.wait();
    returned = true;
  });
  event.set();
  waiter.join();
  EXPECT_TRUE(returned.load());
}

}  // namespace
