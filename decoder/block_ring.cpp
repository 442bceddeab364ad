#include "block_ring.h"

#include <cstdlib>
#include <new>

#include "decode_run.h"

BlockRing::~BlockRing() {
  delete[] blocks_;
  std::free(samples_);
}

bool BlockRing::allocate(int channels, int slots) {
  const size_t block_floats = static_cast<size_t>(channels) * kBlockFrames;
  // Not cleared: a slot's pages are touched only as far as blocks fill them.
  samples_ = static_cast<float*>(std::malloc(block_floats * slots * sizeof(float)));
  blocks_ = new (std::nothrow) DecodedBlock[slots];
  if (samples_ == nullptr || blocks_ == nullptr) return false;
  for (int i = 0; i < slots; ++i) blocks_[i].pcm = samples_ + block_floats * i;
  slots_ = slots;
  wake_level_ = slots / 2 > 0 ? slots / 2 : 1;
  return true;
}

DecodedBlock* BlockRing::slot_to_fill() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (filled_ == slots_ && !stopped_) {
    reader_waiting_ = true;
    reader_wakes_.wait(lock, [this] { return reader_may_go(); });
    reader_waiting_ = false;
  }
  if (stopped_) return nullptr;
  return &blocks_[fill_index_];
}

void BlockRing::publish(bool last) {
  fill_index_ = (fill_index_ + 1) % slots_;
  std::lock_guard<std::mutex> lock(mutex_);
  filled_ += 1;
  last_published_ = last_published_ || last;
  if (writer_waiting_ && writer_may_go()) writer_wakes_.notify_one();
}

DecodedBlock& BlockRing::next_block() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (filled_ == 0) {
    writer_waiting_ = true;
    writer_wakes_.wait(lock, [this] { return filled_ > 0 && writer_may_go(); });
    writer_waiting_ = false;
  }
  return blocks_[drain_index_];
}

void BlockRing::release_block() {
  drain_index_ = (drain_index_ + 1) % slots_;
  std::lock_guard<std::mutex> lock(mutex_);
  filled_ -= 1;
  if (reader_waiting_ && reader_may_go()) reader_wakes_.notify_one();
}

void BlockRing::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  if (reader_waiting_) reader_wakes_.notify_one();
}
