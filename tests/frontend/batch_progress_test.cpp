// The batch as a whole on the taskbar and the launcher: files done plus the current file's share
// over the files known so far, filling once, held while a folder's walk adds files.
#include "batch_progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int64_t kSeconds = 48000;  // the engine counts 48 kHz samples

struct Step {
  size_t index;
  size_t known;
  int64_t decoded;
  int64_t total;
  double expected;
};

struct Row {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

class BatchProgressTest : public ::testing::TestWithParam<Row> {};

TEST_P(BatchProgressTest, ShowsTheWholeBatchAndNeverGoesBack) {
  BatchProgress progress;
  size_t step_number = 0;
  for (const Step& step : GetParam().steps) {
    ++step_number;
    const double shown = progress.update({step.index, step.known, step.decoded, step.total});
    EXPECT_NEAR(shown, step.expected, 1e-9) << "step " << step_number;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Batches, BatchProgressTest,
    ::testing::Values(
        // Three files of ten seconds: the share rises across them, never back to empty.
        Row{"ThreeFilesFillOnce",
            {{0, 0, 0, 0, 0.0},
             {1, 3, 0, 10 * kSeconds, 0.0},
             {1, 3, 5 * kSeconds, 10 * kSeconds, 0.5 / 3},
             {1, 3, 10 * kSeconds, 10 * kSeconds, 1.0 / 3},
             // The second file began; the engine still holds the first's counts.
             {2, 3, 10 * kSeconds, 10 * kSeconds, 1.0 / 3},
             {2, 3, 2 * kSeconds, 10 * kSeconds, 1.2 / 3},
             {3, 3, 1 * kSeconds, 10 * kSeconds, 2.0 / 3},
             {3, 3, 10 * kSeconds, 10 * kSeconds, 1.0}}},
        // The new file's length is known before its first samples: the first's count over the
        // second's length is no share of the second.
        Row{"TheFileBeforesCountIsNoShareOfTheNext",
            {{1, 2, 0, 4 * kSeconds, 0.0},
             {1, 2, 4 * kSeconds, 4 * kSeconds, 0.5},
             {2, 2, 4 * kSeconds, 8 * kSeconds, 0.5},
             {2, 2, 6 * kSeconds, 8 * kSeconds, 0.5 + 0.75 / 2}}},
        // A folder still being walked: each file found lowers the true share; the bar holds
        // until the batch catches up.
        Row{"HeldWhileAFolderIsWalked",
            {{1, 1, 0, 10 * kSeconds, 0.0},
             {1, 1, 5 * kSeconds, 10 * kSeconds, 0.5},
             {1, 2, 6 * kSeconds, 10 * kSeconds, 0.5},
             {1, 4, 8 * kSeconds, 10 * kSeconds, 0.5},
             {2, 4, 1 * kSeconds, 10 * kSeconds, 0.5},
             {3, 4, 1 * kSeconds, 10 * kSeconds, 0.5},
             {3, 4, 2 * kSeconds, 10 * kSeconds, 2.2 / 4}}},
        // Unknown length (no range yet), a count past the length, a file begun without being
        // counted: never below what was shown, never beyond a full bar.
        Row{"OddCountsStayInRange",
            {{1, 2, 3 * kSeconds, 0, 0.0},
             {1, 2, 30 * kSeconds, 10 * kSeconds, 0.5},
             {3, 0, 1 * kSeconds, 10 * kSeconds, 2.0 / 3},
             {3, 2, 10 * kSeconds, 10 * kSeconds, 1.0}}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(BatchProgressResetTest, TheNextBatchBeginsEmpty) {
  BatchProgress progress;
  EXPECT_DOUBLE_EQ(progress.update({2, 2, 9 * kSeconds, 10 * kSeconds}), 0.5);
  EXPECT_DOUBLE_EQ(progress.update({2, 2, 10 * kSeconds, 10 * kSeconds}), 1.0);
  progress.reset();
  EXPECT_DOUBLE_EQ(progress.update({0, 0, 10 * kSeconds, 10 * kSeconds}), 0.0);
  // The last batch's final count is the first file's until the engine moves it.
  EXPECT_DOUBLE_EQ(progress.update({1, 4, 10 * kSeconds, 10 * kSeconds}), 0.0);
  EXPECT_DOUBLE_EQ(progress.update({1, 4, 5 * kSeconds, 10 * kSeconds}), 0.125);
}

}  // namespace
