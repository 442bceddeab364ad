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

void ConversionBatch::file_failed(std::string path, std::string messages) {
  std::lock_guard lock(mutex_);
  result_.failures.push_back({std::move(path), std::move(messages)});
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
  if (result.failures.empty() && passed_over == 0)
    return result.started == 0 ? "No Opus files were found." : "Conversion Complete.";
  const size_t failed = result.failures.size() + passed_over;
  const size_t total = result.started + passed_over;
  if (total <= 1) {
    if (passed_over == 1)
      return "The file was not converted: " + result.passed_over[0].reason + ".";
    return "The file could not be converted.";
  }
  return std::to_string(failed) + " of " + std::to_string(total) + " files could not be converted.";
}

std::string failure_details(const BatchResult& result) {
  std::string details;
  for (const FailedConversion& failure : result.failures) {
    if (!details.empty()) details += '\n';
    details += failure.path;
    details += '\n';
    std::string_view messages(failure.messages);
    while (!messages.empty() && (messages.back() == '\n' || messages.back() == '\r'))
      messages.remove_suffix(1);
    if (messages.empty()) messages = "(the converter gave no message)";
    size_t start = 0;
    while (start <= messages.size()) {
      size_t end = messages.find('\n', start);
      if (end == std::string_view::npos) end = messages.size();
      details += "    ";
      details += messages.substr(start, end - start);
      details += '\n';
      start = end + 1;
    }
  }
  for (const PassedOverFile& passed : result.passed_over) {
    if (!details.empty()) details += '\n';
    // The reason as a sentence; reasons are ASCII, and no locale may change its first letter.
    std::string reason = passed.reason;
    if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z') reason[0] -= 'a' - 'A';
    details += passed.path + "\n    " + reason + ".\n";
  }
  return details;
}
