#include "block_ring.h"

#include <cstdlib>

#include "decode_run.h"

namespace {
// The buffer's size in floats (180 KiB): what the process can spare beside the libraries within
// its 5 MiB with room to spare. Each side waits for the other about once per half of it, and
// every wait costs a wake-up, so it is no smaller: 8 of the longest mono blocks, 4 stereo.
constexpr int64_t kRingFloats = static_cast<int64_t>(8) * kBlockFrames;
// At least two whole blocks, so one can be written while the next is read even when every
// block is as long as a block can be.
constexpr int kFewestRingBlocks = 2;
}  // namespace

BlockRing::~BlockRing() {
  std::free(samples_);
}

bool BlockRing::allocate(int channels) {
  block_floats_ = static_cast<int64_t>(channels) * kBlockFrames;
  capacity_ = block_floats_ * kFewestRingBlocks;
  if (capacity_ < kRingFloats) capacity_ = kRingFloats / block_floats_ * block_floats_;
  // Not cleared: the pages are touched as blocks fill them.
  samples_ = static_cast<float*>(std::malloc(static_cast<size_t>(capacity_) * sizeof(float)));
  return samples_ != nullptr;
}

int64_t BlockRing::next_start() const {
  const int64_t offset = published_end_ % capacity_;
  if (offset + block_floats_ <= capacity_) return published_end_;
  return published_end_ + (capacity_ - offset);
}

bool BlockRing::room_for_a_block() const {
  if (filled_ == 0) return true;
  return filled_ < kEntries && next_start() + block_floats_ - oldest_start_ <= capacity_;
}

bool BlockRing::reader_may_go() const {
  if (stopped_ || filled_ == 0) return true;
  return room_for_a_block() && filled_ <= kEntries / 2 &&
         published_end_ - oldest_start_ <= capacity_ / 2;
}

bool BlockRing::writer_may_go() const {
  if (filled_ == 0) return false;
  return last_published_ || reader_waiting_ || filled_ >= kEntries / 2 ||
         published_end_ - oldest_start_ >= capacity_ / 2;
}

DecodedBlock* BlockRing::slot_to_fill() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!stopped_ && !room_for_a_block()) {
    reader_waiting_ = true;
    if (writer_waiting_ && writer_may_go()) writer_wakes_.notify_one();
    reader_wakes_.wait(lock, [this] { return reader_may_go(); });
    reader_waiting_ = false;
  }
  if (stopped_) return nullptr;
  Entry& entry = entries_[fill_index_];
  entry.start = filled_ == 0 ? 0 : next_start();
  entry.block.pcm = samples_ + entry.start % capacity_;
  return &entry.block;
}

void BlockRing::publish(bool last) {
  Entry& entry = entries_[fill_index_];
  fill_index_ = (fill_index_ + 1) % kEntries;
  const int64_t floats = entry.block.frames > 0 ? static_cast<int64_t>(entry.block.frames) *
                                                      block_floats_ / kBlockFrames
                                                : 0;
  std::lock_guard<std::mutex> lock(mutex_);
  if (filled_ == 0) oldest_start_ = entry.start;
  filled_ += 1;
  published_end_ = entry.start + floats;
  last_published_ = last_published_ || last;
  if (writer_waiting_ && writer_may_go()) writer_wakes_.notify_one();
}

DecodedBlock& BlockRing::next_block() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (filled_ == 0) {
    writer_waiting_ = true;
    writer_wakes_.wait(lock, [this] { return writer_may_go(); });
    writer_waiting_ = false;
  }
  return entries_[drain_index_].block;
}

void BlockRing::release_block() {
  drain_index_ = (drain_index_ + 1) % kEntries;
  std::lock_guard<std::mutex> lock(mutex_);
  filled_ -= 1;
  if (filled_ > 0) oldest_start_ = entries_[drain_index_].start;
  if (reader_waiting_ && reader_may_go()) reader_wakes_.notify_one();
}

void BlockRing::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  if (reader_waiting_) reader_wakes_.notify_one();
}
