// One batch: the Opus files queued since the window last said that the queue had run empty, and
// the files the user named in that time that were passed over. It gives the status line its place
// in the batch ("talk.opus (3 of 120)") and the window its last word: "Conversion Complete." only
// when every file converted cleanly, else how many were not converted or had damage, and for each
// why, with the engine's own messages.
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
  std::string reason;    // why, in words a user can act on; empty when not known
  std::string messages;  // what the engine said during the file's run
};

// A file converted, although the decoder had to pass over damage in it.
struct DamagedConversion {
  std::string path;      // as queued, UTF-8
  std::string messages;  // what the engine said during the file's run
};

// A file the user named (not one found in a dropped folder) that was not tried.
struct PassedOverFile {
  std::string path;    // as named, UTF-8
  std::string reason;  // "not found", "not a regular file", "not an Opus recording", ...
};

struct BatchResult {
  size_t started = 0;  // Opus files that the worker began
  std::vector<FailedConversion> failures;
  std::vector<PassedOverFile> passed_over;
  std::vector<DamagedConversion> damaged;
};

class ConversionBatch {
 public:
  // Window thread: one Opus file joined the queue.
  void file_queued();
  // Worker thread: the next file begins; its place in the batch.
  BatchPosition file_started();
  // Worker thread: the run for `path` failed.
  void file_failed(std::string path, std::string reason, std::string messages);
  // Worker thread: `path` converted, with damage passed over.
  void file_damaged(std::string path, std::string messages);
  // Either thread: a file the user named is not converted, for `reason`.
  void file_passed_over(std::string path, std::string_view reason);
  // Window thread, when the queue has run empty: the batch's outcome; the next file queued
  // begins a new batch.
  BatchResult finish();
  // Window thread: the place the file begun last was given as it began, which its status text
  // shows; index 0 before the batch's first file.
  BatchPosition last_started();
  // Window thread: the place of the batch's file number `index` among the files queued so far
  // (more may have joined since it began).
  BatchPosition position_of(size_t index);
  // Any thread: how many files of the running batch have failed so far.
  size_t failures_so_far();

 private:
  BatchPosition position_locked(size_t index) const;

  std::mutex mutex_;
  size_t queued_ = 0;
  BatchPosition last_started_;
  BatchResult result_;
};

// The process's one batch: lives until the process ends (the worker may outlive the window).
ConversionBatch& conversion_batch();

// The status line while a file converts: its name, and its place when the batch has more than
// one file ("talk.opus (3 of 120)").
std::string batch_status_text(std::string_view display_name, BatchPosition position);

// A file's place in its batch as the status line shows it after the name ("(3 of 120)"); empty
// when the batch has a single file or its size is not known.
std::string batch_place_text(BatchPosition position);

// The status line after a batch: "Conversion Complete." when every file converted cleanly,
// otherwise how many of the batch's files were not converted (failed or passed over) and how many
// had damage; "No Opus files were found." when the batch held none.
std::string completion_text(const BatchResult& result);

// Whether the batch has Details to show: a file failed, had damage or was passed over.
bool batch_has_details(const BatchResult& result);

// Whether every file of the batch converted and the Details tell only of damage: their title
// then says so instead of "Files Not Converted".
bool batch_details_only_damage(const BatchResult& result);

// Which files failed and why, which converted with damage, then which the user named were passed
// over: per file its path, then, indented, what became of it and the engine's messages.
std::string failure_details(const BatchResult& result);
