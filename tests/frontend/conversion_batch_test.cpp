// The batch's texts and counts, without a worker: the worker's and the window's parts are called
// as they call them.
#include "conversion_batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "conversion_queue.h"
#include "opus_fixtures.h"
#include "temp_dir.h"

namespace {

struct StatusRow {
  const char* name;
  BatchPosition position;
  const char* text;
};

void PrintTo(const StatusRow& row, std::ostream* out) {
  *out << row.name;
}

class BatchStatusText : public ::testing::TestWithParam<StatusRow> {};

TEST_P(BatchStatusText, ShowsThePlaceOnlyInALargerBatch) {
  EXPECT_EQ(batch_status_text("talk.opus", GetParam().position), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rows, BatchStatusText,
                         ::testing::Values(StatusRow{"Alone", {1, 1}, "talk.opus"},
                                           StatusRow{"Third", {3, 120}, "talk.opus (3 of 120)"},
                                           StatusRow{"Last", {2, 2}, "talk.opus (2 of 2)"},
                                           StatusRow{"PlaceUnknown", {4, 0}, "talk.opus"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConversionBatch, CountsPlacesAndFailuresUntilFinishedThenStartsAfresh) {
  ConversionBatch batch;
  for (int i = 0; i < 3; ++i) batch.file_queued();
  EXPECT_EQ(batch.file_started().index, 1u);
  batch.file_failed("/r/a.opus", "Failed to open '/r/a.opus'.\n");
  const BatchPosition second = batch.file_started();
  EXPECT_EQ(second.index, 2u);
  EXPECT_EQ(second.total, 3u);
  batch.file_queued();  // dropped while the batch runs: it joins it
  EXPECT_EQ(batch.file_started().total, 4u);
  batch.file_failed("/r/c.opus", "Warning: Hole in data.\nDecoding error.\n");

  const BatchResult result = batch.finish();
  EXPECT_EQ(result.started, 3u);
  EXPECT_EQ(completion_text(result), "2 of 3 files could not be converted.");
  EXPECT_EQ(failure_details(result),
            "/r/a.opus\n    Failed to open '/r/a.opus'.\n\n"
            "/r/c.opus\n    Warning: Hole in data.\n    Decoding error.\n");

  const BatchResult empty = batch.finish();
  EXPECT_EQ(empty.started, 0u);
  EXPECT_EQ(completion_text(empty), "Conversion Complete.");
  batch.file_queued();
  EXPECT_EQ(batch.file_started().index, 1u);
}

TEST(ConversionBatch, LastWords) {
  BatchResult all_good;
  all_good.started = 5;
  EXPECT_EQ(completion_text(all_good), "Conversion Complete.");
  BatchResult one_alone;
  one_alone.started = 1;
  one_alone.failures.push_back({"/r/x.opus", ""});
  EXPECT_EQ(completion_text(one_alone), "The file could not be converted.");
  EXPECT_EQ(failure_details(one_alone), "/r/x.opus\n    (the converter gave no message)\n");
}

TEST(QueueInputPath, AFolderQueuesItsOpusFilesAFileItselfAndOnlyOpusCounts) {
  test_support::TempDir folder;
  std::filesystem::create_directories(folder.file("in/sub"));
  for (const char* name : {"in/b.opus", "in/sub/a.opus", "in/c.txt"})
    fixtures::write_bytes(folder.file(name), {1});
  conversion_batch().finish();

  EXPECT_EQ(queue_input_path(folder.file("in")), 2u);
  EXPECT_EQ(queue_input_path(folder.file("in/c.txt")), 1u);  // the worker passes it over
  EXPECT_EQ(queue_input_path(std::string(kPathBufferBytes, 'x') + ".opus"), 0u);
  {
    std::lock_guard lock(queue_mutex());
    EXPECT_EQ(conversion_queue(),
              (ConversionQueue{folder.file("in/b.opus"), folder.file("in/sub/a.opus"),
                               folder.file("in/c.txt")}));
    conversion_queue().clear();
  }
  EXPECT_EQ(conversion_batch().file_started().total, 2u);
  conversion_batch().finish();
}

}  // namespace
