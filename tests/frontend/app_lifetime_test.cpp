// The program's lifetime owner: objects, locks, the user's control and the window, with the
// objects released in every order, before and after the window has gone.
#include "app_lifetime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

// What the owner asked of the program.
struct Calls {
  int window_ended = 0;
  int quit = 0;
};

struct Row {
  int objects;
  bool user_in_control;
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.objects << " objects" << (row.user_in_control ? ", user in control" : "");
}

class ReleaseOrderTest : public ::testing::TestWithParam<Row> {};

TEST_P(ReleaseOrderTest, EveryOrderHidesWhileHeldAndEndsOnlyAtTheLast) {
  const Row row = GetParam();
  std::vector<int> order(static_cast<size_t>(row.objects));
  std::iota(order.begin(), order.end(), 0);
  do {
    // Released while the window exists, and (second pass) after it has gone.
    for (const bool window_gone_first : {false, true}) {
      SCOPED_TRACE(::testing::PrintToString(order) +
                   (window_gone_first ? " after the window" : " with the window"));
      AppLifetime lifetime;
      lifetime.set_user_in_control(row.user_in_control);
      Calls calls;
      lifetime.set_quit([&] { ++calls.quit; });
      lifetime.window_opened([&] {
        ++calls.window_ended;
        lifetime.window_closed();
      });
      std::vector<AppLifetime::ObjectId> objects;
      for (int i = 0; i < row.objects; ++i) objects.push_back(lifetime.add_object());
      EXPECT_EQ(lifetime.object_count(), static_cast<size_t>(row.objects));
      EXPECT_EQ(lifetime.lock_count(), row.objects);
      EXPECT_EQ(lifetime.close_request_hides(), row.objects > 0);
      if (window_gone_first) lifetime.window_closed();

      for (size_t k = 0; k < order.size(); ++k) {
        lifetime.remove_object(objects[static_cast<size_t>(order[k])]);
        // The same object released twice changes nothing.
        lifetime.remove_object(objects[static_cast<size_t>(order[k])]);
        const bool last = k + 1 == order.size();
        EXPECT_EQ(lifetime.close_request_hides(), !last);
        const bool ends = last && !row.user_in_control;
        EXPECT_EQ(calls.window_ended, ends && !window_gone_first ? 1 : 0);
        EXPECT_EQ(calls.quit, ends && window_gone_first ? 1 : 0);
      }
      EXPECT_EQ(lifetime.lock_count(), 0);
      EXPECT_FALSE(lifetime.close_request_hides());
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

INSTANTIATE_TEST_SUITE_P(Objects, ReleaseOrderTest,
                         ::testing::Values(Row{0, false}, Row{2, false}, Row{3, false},
                                           Row{2, true}, Row{3, true}),
                         [](const auto& info) {
                           return std::to_string(info.param.objects) + "Objects" +
                                  (info.param.user_in_control ? "UserInControl" : "StartedByBus");
                         });

TEST(AppLifetimeTest, AnUnusedProgramStartedByTheBusEndsAndAHeldOneDoesNot) {
  struct Case {
    bool user_in_control;
    int objects;
    int extra_locks;
    bool ends;
  };
  for (const Case& c : {Case{false, 0, 0, true}, Case{false, 1, 0, false}, Case{false, 0, 1, false},
                        Case{true, 0, 0, false}}) {
    AppLifetime lifetime;
    lifetime.set_user_in_control(c.user_in_control);
    int ended = 0;
    lifetime.window_opened([&] { ++ended; });
    for (int i = 0; i < c.objects; ++i) lifetime.add_object();
    for (int i = 0; i < c.extra_locks; ++i) lifetime.lock();
    EXPECT_EQ(lifetime.end_if_unused(), c.ends);
    EXPECT_EQ(ended, c.ends ? 1 : 0);
  }
}

TEST(AppLifetimeTest, OtherLocksKeepAProgramStartedByTheBusAliveAfterItsObjects) {
  AppLifetime lifetime;
  lifetime.set_user_in_control(false);
  int ended = 0;
  lifetime.window_opened([&] { ++ended; });
  lifetime.lock();
  const AppLifetime::ObjectId object = lifetime.add_object();
  lifetime.remove_object(object);
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(lifetime.close_request_hides());
  lifetime.unlock();
  EXPECT_EQ(ended, 1);
  // More unlocks than locks are passed over.
  lifetime.unlock();
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(lifetime.lock_count(), 0);
}

// Who holds the window when the last object goes: the bus's window ends; one that the user
// started or took over stays, unless the user asked it to close while a client held it (then it
// is hidden, and nobody else could end it).
struct LastReleaseRow {
  const char* name;
  bool started_by_bus;
  bool user_took_over;
  bool close_requested;
  bool ends;
};

void PrintTo(const LastReleaseRow& row, std::ostream* out) {
  *out << row.name;
}

class LastReleaseTest : public ::testing::TestWithParam<LastReleaseRow> {};

TEST_P(LastReleaseTest, EndsTheWindowOnlyWhenNobodyElseCould) {
  const LastReleaseRow& row = GetParam();
  AppLifetime lifetime;
  lifetime.set_user_in_control(!row.started_by_bus);
  int ended = 0;
  lifetime.window_opened([&] { ++ended; });
  const AppLifetime::ObjectId object = lifetime.add_object();
  if (row.user_took_over) lifetime.set_user_in_control(true);
  if (row.close_requested) {
    EXPECT_TRUE(lifetime.hide_for_close_request());
  }
  EXPECT_EQ(lifetime.close_requested(), row.close_requested);
  lifetime.remove_object(object);
  EXPECT_EQ(ended, row.ends ? 1 : 0);
  // Once the user has it, the bus's clock for an unused start no longer ends it.
  if (row.user_took_over) {
    EXPECT_FALSE(lifetime.end_if_unused());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LastReleaseTest,
    ::testing::Values(LastReleaseRow{"StartedByTheBus", true, false, false, true},
                      LastReleaseRow{"StartedByTheBusClosedWhileHeld", true, false, true, true},
                      LastReleaseRow{"TakenOverByTheUser", true, true, false, false},
                      LastReleaseRow{"TakenOverThenClosedWhileHeld", true, true, true, true},
                      LastReleaseRow{"StartedByTheUser", false, false, false, false},
                      LastReleaseRow{"StartedByTheUserClosedWhileHeld", false, false, true, true}),
    [](const ::testing::TestParamInfo<LastReleaseRow>& info) {
      return std::string(info.param.name);
    });

TEST(AppLifetimeTest, ACloseRequestWithNoObjectEndsAtOnceAndIsNotKept) {
  AppLifetime lifetime;
  EXPECT_FALSE(lifetime.hide_for_close_request());
  EXPECT_FALSE(lifetime.close_requested());
}

}  // namespace
