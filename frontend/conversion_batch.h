// One batch: the Opus files queued since the window last said that the queue had run empty. It
// gives the status line its place in the batch ("talk.opus (3 of 120)") and the window its last
// word: "Conversion Complete." only when every file converted, else how many failed, and for
// each the engine's own messages.
//
// Toolkit-free, shared by every window. The window thread counts files in and ends the batch;
// the worker thread reports starts and failures. The batch has a lock of its own, held for one
// call at a time and never together with the queue's.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct BatchPosition {
  size_t index = 0;  // 1 for the first file of the batch
  size_t total = 0;  // Opus files queued in this batch so far; 0 when not known
};

struct FailedConversion {
  std::string path;      // as queued, UTF-8
  std::string messages;  // what the engine wrote to standard error during the run
};

struct BatchResult {
  size_t started = 0;  // Opus files that the worker began
  std::vector<FailedConversion> failures;
};

class ConversionBatch {
 public:
  // Window thread: one Opus file joined the queue.
  void file_queued();
  // Worker thread: the next file begins; its place in the batch.
  BatchPosition file_started();
  // Worker thread: the run for `path` failed.
  void file_failed(std::string path, std::string messages);
  // Window thread, when the queue has run empty: the batch's outcome; the next file queued
  // begins a new batch.
  BatchResult finish();
  // Any thread: how many files of the running batch have failed so far.
  size_t failures_so_far();

 private:
  std::mutex mutex_;
  size_t queued_ = 0;
  BatchResult result_;
};

// The process's one batch: lives until the process ends (the worker may outlive the window).
ConversionBatch& conversion_batch();

// The status line while a file converts: its name, and its place when the batch has more than
// one file ("talk.opus (3 of 120)").
std::string batch_status_text(std::string_view display_name, BatchPosition position);

// The status line after a batch: "Conversion Complete." when nothing failed, otherwise how many
// of the batch's files failed.
std::string completion_text(const BatchResult& result);

// Which files failed and why: per file its path, then the engine's messages, indented.
std::string failure_details(const BatchResult& result);

// Queues a dropped or named path: a folder's Opus files (see opus_files_beneath), or the path
// itself. Each Opus path queued counts into the batch. Returns how many paths were queued; a
// path too long for the worker is passed over, never cut.
size_t queue_input_path(std::string_view path);
