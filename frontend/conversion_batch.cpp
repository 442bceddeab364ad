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

void ConversionBatch::file_failed(std::string path, std::string reason, std::string messages) {
  std::lock_guard lock(mutex_);
  result_.failures.push_back({std::move(path), std::move(reason), std::move(messages)});
}

void ConversionBatch::file_damaged(std::string path, std::string messages) {
  std::lock_guard lock(mutex_);
  result_.damaged.push_back({std::move(path), std::move(messages)});
}

BatchResult ConversionBatch::finish() {
  std::lock_guard lock(mutex_);
  BatchResult result = std::move(result_);
  result_ = {};
  queued_ = 0;
  return result;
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
  const size_t failed = result.failures.size();
  const size_t damaged = result.damaged.size();
  const std::string of_started = " of " + std::to_string(result.started);
  if (failed == 0 && damaged == 0) return "Conversion Complete.";
  if (failed == 0) {
    // Converted, but not whole: that is no plain success.
    if (result.started <= 1) return "Converted, but the file had damage.";
    return "Converted, but " + std::to_string(damaged) + of_started + " files had damage.";
  }
  if (result.started <= 1) return "The file could not be converted.";
  std::string text = std::to_string(failed) + of_started + " files could not be converted";
  if (damaged > 0) text += ", and " + std::to_string(damaged) + " had damage";
  return text + ".";
}

bool batch_has_details(const BatchResult& result) {
  return !result.failures.empty() || !result.damaged.empty();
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
