/*
 * Keeps the tally of one batch under a single lock and turns its outcome into text ids. The window
 * counts files in and the worker reports starts, failures and damage, until finish() hands out the
 * whole result and clears the tally. The functions after the class work on such a BatchResult
 * without any lock: completion_words picks the status line, and batch_details builds the entries
 * that details_text writes out as plain text.
 */
#include "conversion_batch.h"

#include <utility>

void ConversionBatch::file_queued() {
  std::lock_guard lock(mutex_);
  ++queued_;
}

BatchPosition ConversionBatch::file_started() {
  std::lock_guard lock(mutex_);
  ++result_.started;
  last_started_ = position_locked(result_.started);
  return last_started_;
}

// The caller must already hold mutex_, which is not recursive and so cannot be taken again here.
// With 120 files queued and 3 started, index 3 gives {3, 120}. The check looks at the number
// started, not at index, so with 2 queued and 3 started the total is 0 for index 1 as well, and
// batch_place_words then shows no place.
BatchPosition ConversionBatch::position_locked(size_t index) const {
  // A path queued without being counted: its place is not known, and none is shown.
  if (queued_ < result_.started) return {index, 0};
  return {index, queued_};
}

BatchPosition ConversionBatch::last_started() {
  std::lock_guard lock(mutex_);
  return last_started_;
}

BatchPosition ConversionBatch::position_of(size_t index) {
  std::lock_guard lock(mutex_);
  return position_locked(index);
}

void ConversionBatch::file_failed(std::string path, std::optional<Words> reason,
                                  KeptMessages messages, bool older_file_kept) {
  std::lock_guard lock(mutex_);
  result_.failures.push_back(
      {std::move(path), std::move(reason), std::move(messages), older_file_kept});
}

void ConversionBatch::file_damaged(std::string path, KeptMessages messages) {
  std::lock_guard lock(mutex_);
  result_.damaged.push_back({std::move(path), std::move(messages)});
}

void ConversionBatch::file_passed_over(std::string path, PassOverReason reason) {
  std::lock_guard lock(mutex_);
  result_.passed_over.push_back({std::move(path), reason});
}

BatchResult ConversionBatch::finish() {
  std::lock_guard lock(mutex_);
  BatchResult result = std::move(result_);
  // The move only copies the plain started count, so without this reset the next batch would go on
  // numbering from the old one.
  result_ = {};
  queued_ = 0;
  last_started_ = {};
  return result;
}

size_t ConversionBatch::failures_so_far() {
  std::lock_guard lock(mutex_);
  return result_.failures.size();
}

ConversionBatch& conversion_batch() {
  // Leaked on purpose, like the queue: the detached worker may report while the process ends.
  static ConversionBatch* const batch = new ConversionBatch();
  return *batch;
}

std::optional<Words> batch_place_words(BatchPosition position) {
  if (position.total <= 1) return std::nullopt;
  return Words{WordId::kPlaceInBatch, {position.index, position.total, 0}, {}};
}

Words completion_words(const BatchResult& result) {
  // Files passed over count as files of the batch that were not converted.
  const size_t passed_over = result.passed_over.size();
  const size_t failed = result.failures.size() + passed_over;
  const size_t damaged = result.damaged.size();
  // The worker passes a file over before it calls file_started(), so the two counts do not
  // overlap. With 5 started, of which 2 failed and 1 was damaged, and 1 more passed over, failed
  // is 3 and total is 6, which ends as kFilesFailedAndDamaged with {3, 6, 1}.
  const size_t total = result.started + passed_over;
  if (failed == 0 && damaged == 0)
    return {result.started == 0 ? WordId::kNoOpusFiles : WordId::kConversionComplete, {}, {}};
  if (failed == 0) {
    // Converted, but not whole: that is no plain success.
    if (total <= 1) return {WordId::kFileDamaged, {}, {}};
    return {WordId::kFilesDamaged, {damaged, total, 0}, {}};
  }
  if (total <= 1) {
    // At least one file was not converted, so a total of 1 means it was either passed over, with
    // its own reason to tell, or tried and failed.
    if (passed_over == 1) return {passed_over_last_word(result.passed_over[0].reason), {}, {}};
    return {WordId::kFileFailed, {}, {}};
  }
  if (damaged > 0) return {WordId::kFilesFailedAndDamaged, {failed, total, damaged}, {}};
  return {WordId::kFilesFailed, {failed, total, 0}, {}};
}

bool batch_has_details(const BatchResult& result) {
  return !result.failures.empty() || !result.damaged.empty() || !result.passed_over.empty();
}

bool batch_details_only_damage(const BatchResult& result) {
  return result.failures.empty() && result.passed_over.empty() && !result.damaged.empty();
}

std::vector<DetailsEntry> batch_details(const BatchResult& result) {
  std::vector<DetailsEntry> entries;
  for (const FailedConversion& failure : result.failures) {
    DetailsEntry entry{failure.path, {}, failure.messages};
    if (failure.reason) {
      entry.ours.push_back(*failure.reason);
    } else if (failure.messages.left_out == 0 &&
               (failure.messages.head + failure.messages.tail).find_first_not_of("\r\n") ==
                   std::string::npos) {
      // Said only when there is neither a reason nor any engine text beyond line breaks, so that a
      // failed file's path never stands alone. If engine text exists without a reason, that text
      // is the explanation.
      entry.ours.push_back({WordId::kNoConverterMessage, {}, {}});
    }
    if (failure.older_file_kept) entry.ours.push_back({WordId::kOlderFileKept, {}, {}});
    entries.push_back(std::move(entry));
  }
  for (const DamagedConversion& damaged : result.damaged)
    entries.push_back({damaged.path, {{WordId::kConvertedWithDamage, {}, {}}}, damaged.messages});
  for (const PassedOverFile& passed : result.passed_over)
    entries.push_back({passed.path, {{passed_over_detail(passed.reason), {}, {}}}, {}});
  return entries;
}

namespace {

void add_indented(std::string& details, std::string_view line) {
  details += "    ";
  details += line;
  details += '\n';
}

// Each line of what the engine said, indented; a last line break adds no empty line.
void add_lines(std::string& details, std::string_view said) {
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.remove_suffix(1);
  if (said.empty()) return;
  size_t start = 0;
  while (start <= said.size()) {
    size_t end = said.find('\n', start);
    if (end == std::string_view::npos) end = said.size();
    // For "a\nb" the first round writes "a" and moves start to 2; the second finds no line break,
    // writes "b" up to the end and sets start to 4, past the size of 3, which ends the loop. Empty
    // lines in the middle are kept.
    add_indented(details, said.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::string details_text(const std::vector<DetailsEntry>& entries, const WordsInLanguage& word) {
  std::string details;
  for (const DetailsEntry& entry : entries) {
    if (!details.empty()) details += '\n';
    details += entry.path;
    details += '\n';
    for (const Words& ours : entry.ours) add_indented(details, word(ours));
    add_lines(details, entry.messages.head);
    // Written between head and tail, where the dropped lines stood, so the reader does not take
    // the two parts for continuous output.
    if (entry.messages.left_out > 0)
      add_indented(details, word({WordId::kLinesLeftOut, {entry.messages.left_out, 0, 0}, {}}));
    add_lines(details, entry.messages.tail);
  }
  return details;
}
