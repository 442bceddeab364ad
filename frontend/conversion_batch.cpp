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

void ConversionBatch::file_failed(std::string path, std::string reason, std::string messages) {
  std::lock_guard lock(mutex_);
  result_.failures.push_back({std::move(path), std::move(reason), std::move(messages)});
}

void ConversionBatch::file_damaged(std::string path, std::string messages) {
  std::lock_guard lock(mutex_);
  result_.damaged.push_back({std::move(path), std::move(messages)});
}

void ConversionBatch::file_passed_over(std::string path, std::string_view reason) {
  std::lock_guard lock(mutex_);
  result_.passed_over.push_back({std::move(path), std::string(reason)});
}

BatchResult ConversionBatch::finish() {
  std::lock_guard lock(mutex_);
  BatchResult result = std::move(result_);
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

std::string batch_status_text(std::string_view display_name, BatchPosition position) {
  std::string text(display_name);
  const std::string place = batch_place_text(position);
  if (!place.empty()) text += " " + place;
  return text;
}

std::string batch_place_text(BatchPosition position) {
  if (position.total <= 1) return {};
  std::string text = "(";
  text += std::to_string(position.index);
  text += " of ";
  text += std::to_string(position.total);
  text += ")";
  return text;
}

std::string completion_text(const BatchResult& result) {
  // Files passed over count as files of the batch that were not converted.
  const size_t passed_over = result.passed_over.size();
  const size_t failed = result.failures.size() + passed_over;
  const size_t damaged = result.damaged.size();
  const size_t total = result.started + passed_over;
  const std::string of_total = " of " + std::to_string(total);
  if (failed == 0 && damaged == 0)
    return result.started == 0 ? "No Opus files were found." : "Conversion Complete.";
  if (failed == 0) {
    // Converted, but not whole: that is no plain success.
    if (total <= 1) return "Converted, but the file had damage.";
    return "Converted, but " + std::to_string(damaged) + of_total + " files had damage.";
  }
  if (total <= 1) {
    if (passed_over == 1)
      return "The file was not converted: " + result.passed_over[0].reason + ".";
    return "The file could not be converted.";
  }
  std::string text = std::to_string(failed) + of_total + " files could not be converted";
  if (damaged > 0) text += ", and " + std::to_string(damaged) + " had damage";
  return text + ".";
}

bool batch_has_details(const BatchResult& result) {
  return !result.failures.empty() || !result.damaged.empty() || !result.passed_over.empty();
}

bool batch_details_only_damage(const BatchResult& result) {
  return result.failures.empty() && result.passed_over.empty() && !result.damaged.empty();
}

namespace {

// One file's entry: its path, then each line of `said` indented under it.
void add_entry(std::string& details, const std::string& path, std::string_view said) {
  if (!details.empty()) details += '\n';
  details += path;
  details += '\n';
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.remove_suffix(1);
  size_t start = 0;
  while (start <= said.size()) {
    size_t end = said.find('\n', start);
    if (end == std::string_view::npos) end = said.size();
    details += "    ";
    details += said.substr(start, end - start);
    details += '\n';
    start = end + 1;
  }
}

}  // namespace

std::string failure_details(const BatchResult& result) {
  std::string details;
  for (const FailedConversion& failure : result.failures) {
    std::string said = failure.reason;
    if (!said.empty()) said += '\n';
    said += failure.messages;
    if (said.find_first_not_of("\r\n") == std::string::npos)
      said = "(the converter gave no message)";
    add_entry(details, failure.path, said);
  }
  for (const DamagedConversion& damaged : result.damaged) {
    add_entry(details, damaged.path,
              "Converted with damage: what was missing is left out.\n" + damaged.messages);
  }
  for (const PassedOverFile& passed : result.passed_over) {
    // The reason as a sentence; reasons are ASCII, and no locale may change its first letter.
    std::string reason = passed.reason;
    if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z') reason[0] -= 'a' - 'A';
    add_entry(details, passed.path, reason + ".");
  }
  return details;
}
