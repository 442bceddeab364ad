// One decoder run's messages as the worker keeps them for the window's Details: what the engine
// said during that run, on that run's own channel (nothing another thread or library prints),
// why it failed and whether its input was damaged.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kept_messages.h"
#include "portable_wording.h"
#include "run_messages.h"

class RunLog final : public RunMessageReceiver {
 public:
  void message(std::string_view text) override;
  void failed(RunFailure reason, int system_error) override;
  void damage_passed_over() override;
  void older_file_kept() override { older_file_kept_ = true; }

  // Everything the run said while it is short. A longer text keeps its first and its last part,
  // whole lines each, and how many lines were left out between them: the run's final error is
  // always among what is kept.
  KeptMessages messages() const;

  // Why the run failed, as a text a user can act on; none when the engine gave no reason.
  std::optional<Words> failure_reason() const;

  // True when the decoder passed over damage in the input.
  bool damaged() const { return damage_count_ > 0; }

  // True when the run failed and left the file already at the output's name as it was.
  bool kept_older_file() const { return older_file_kept_; }

 private:
  std::string head_;  // the first bytes the run said
  std::string tail_;  // the last bytes after head_'s, at least kTailBytes of them once it is full
  size_t total_bytes_ = 0;
  size_t total_lines_ = 0;
  bool reason_known_ = false;
  RunFailure reason_ = RunFailure::kOther;
  int system_error_ = 0;
  size_t damage_count_ = 0;
  bool older_file_kept_ = false;
};
