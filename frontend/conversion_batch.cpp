#include "conversion_batch.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "conversion_queue.h"
#include "folder_walk.h"
#include "path_rules.h"
#include "utf8_path.h"

void ConversionBatch::file_queued() {
  std::lock_guard lock(mutex_);
  ++queued_;
}

BatchPosition ConversionBatch::file_started() {
  std::lock_guard lock(mutex_);
  ++result_.started;
  // A path queued without being counted: its place is not known, and none is shown.
  if (queued_ < result_.started) return {result_.started, 0};
  return {result_.started, queued_};
}

void ConversionBatch::file_failed(std::string path, std::string messages) {
  std::lock_guard lock(mutex_);
  result_.failures.push_back({std::move(path), std::move(messages)});
}

BatchResult ConversionBatch::finish() {
  std::lock_guard lock(mutex_);
  BatchResult result = std::move(result_);
  result_ = {};
  queued_ = 0;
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
  if (position.total > 1)
    text += " (" + std::to_string(position.index) + " of " + std::to_string(position.total) + ")";
  return text;
}

std::string completion_text(const BatchResult& result) {
  if (result.failures.empty()) return "Conversion Complete.";
  const size_t failed = result.failures.size();
  if (result.started <= 1) return "The file could not be converted.";
  return std::to_string(failed) + " of " + std::to_string(result.started) +
         " files could not be converted.";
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
  return details;
}

size_t queue_input_path(std::string_view path) {
  std::error_code error;
  const std::filesystem::path as_path = path_from_utf8(path);
  std::vector<std::string> paths;
  if (std::filesystem::is_directory(std::filesystem::status(as_path, error)))
    paths = opus_files_beneath(std::string(path));
  else
    paths.emplace_back(path);
  size_t queued = 0;
  for (const std::string& entry : paths) {
    if (!fits_queue(entry)) continue;
    // Counted before it is queued: the worker may begin it at once.
    if (is_opus_path(entry)) conversion_batch().file_queued();
    if (append_to_queue(entry)) ++queued;
  }
  return queued;
}
