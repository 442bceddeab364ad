// One batch: the Opus files queued since the window last said that the queue had run empty, and
// the files the user named in that time that were passed over. It gives the status line its place
// in the batch (3 of 120) and the window its last word: that the conversion is complete only when
// every file converted cleanly, else how many were not converted or had damage, and for each why,
// with the engine's own messages. Texts leave here as ids with their arguments
// (portable_wording.h).
//
// Toolkit-free, shared by every window. The window thread counts files in and ends the batch;
// the worker thread reports starts and failures. The batch has a lock of its own, held for one
// call at a time and never together with the queue's.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kept_messages.h"
#include "portable_wording.h"

struct BatchPosition {
  size_t index = 0;  // 1 for the first file of the batch
  size_t total = 0;  // Opus files queued in this batch so far; 0 when not known
};

struct FailedConversion {
  std::string path;              // as queued, UTF-8
  std::optional<Words> reason;   // why, as a text a user can act on; none when not known
  KeptMessages messages;         // what the engine said during the file's run
  bool older_file_kept = false;  // the WAV file already at the output's name was left as it was
};

// A file converted, although the decoder had to pass over damage in it.
struct DamagedConversion {
  std::string path;       // as queued, UTF-8
  KeptMessages messages;  // what the engine said during the file's run
};

// A file the user named (not one found in a dropped folder) that was not tried.
struct PassedOverFile {
  std::string path;  // as named, UTF-8
  PassOverReason reason = PassOverReason::kNotFound;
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
  // Worker thread: the run for `path` failed; `older_file_kept` when the file already at the
  // output's name was left as it was.
  void file_failed(std::string path, std::optional<Words> reason, KeptMessages messages,
                   bool older_file_kept);
  // Worker thread: `path` converted, with damage passed over.
  void file_damaged(std::string path, KeptMessages messages);
  // Either thread: a file the user named is not converted, for `reason`.
  void file_passed_over(std::string path, PassOverReason reason);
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

// A file's place in its batch as the status line shows it after the name (3 of 120); none when
// the batch has a single file or its size is not known.
std::optional<Words> batch_place_words(BatchPosition position);

// The status line after a batch: that the conversion is complete when every file converted
// cleanly, otherwise how many of the batch's files were not converted (failed or passed over) and
// how many had damage; that no Opus files were found when the batch held none.
Words completion_words(const BatchResult& result);

// Whether the batch has Details to show: a file failed, had damage or was passed over.
bool batch_has_details(const BatchResult& result);

// Whether every file of the batch converted and the Details tell only of damage: their title
// then says so instead of "Files Not Converted".
bool batch_details_only_damage(const BatchResult& result);

// One file of the Details: its path, the texts of ours about it, then what the engine said.
struct DetailsEntry {
  std::string path;
  std::vector<Words> ours;
  KeptMessages messages;

  bool operator==(const DetailsEntry&) const = default;
};

// Which files failed and why, which converted with damage, then which the user named were passed
// over.
std::vector<DetailsEntry> batch_details(const BatchResult& result);

// The Details as one text: per file its path, then, indented, each of our texts worded by `word`
// and each line the engine said, with the lines left out of it counted where they stood.
std::string details_text(const std::vector<DetailsEntry>& entries, const WordsInLanguage& word);
