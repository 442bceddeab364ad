#include "run_log.h"

#include <algorithm>

#include "failure_reason.h"

namespace {

// Enough for any run's last message: the longest is a path of the system's limit in a line.
constexpr size_t kHeadBytes = 16 * 1024;
constexpr size_t kTailBytes = 16 * 1024;

size_t lines_in(std::string_view text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

void RunLog::message(std::string_view text) {
  total_bytes_ += text.size();
  total_lines_ += lines_in(text);
  if (head_.size() < kHeadBytes) {
    const size_t taken = std::min(text.size(), kHeadBytes - head_.size());
    head_.append(text.substr(0, taken));
    text.remove_prefix(taken);
  }
  tail_.append(text);
  // Trimmed now and then rather than on every message: 10,000 warnings stay cheap.
  if (tail_.size() > 2 * kTailBytes) tail_.erase(0, tail_.size() - kTailBytes);
}

void RunLog::failed(RunFailure reason, int system_error) {
  reason_known_ = true;
  reason_ = reason;
  system_error_ = system_error;
}

void RunLog::damage_passed_over() {
  ++damage_count_;
}

KeptMessages RunLog::messages() const {
  if (head_.size() + tail_.size() == total_bytes_) return {head_ + tail_, 0, {}};
  // The head up to its last whole line, the tail from its first whole line.
  std::string_view head(head_);
  const size_t head_end = head.rfind('\n');
  if (head_end != std::string_view::npos) head = head.substr(0, head_end + 1);
  std::string_view tail(tail_);
  if (tail.size() > kTailBytes) tail.remove_prefix(tail.size() - kTailBytes);
  const size_t tail_start = tail.find('\n');
  if (tail_start != std::string_view::npos && tail_start + 1 < tail.size())
    tail.remove_prefix(tail_start + 1);
  KeptMessages kept{std::string(head), total_lines_ - lines_in(head) - lines_in(tail),
                    std::string(tail)};
  if (!kept.head.empty() && kept.head.back() != '\n') kept.head += '\n';
  return kept;
}

std::optional<Words> RunLog::failure_reason() const {
  if (!reason_known_) return std::nullopt;
  return failure_reason_words(reason_, system_error_);
}
