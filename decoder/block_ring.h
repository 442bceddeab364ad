// Decoded blocks handed from the thread that reads the input to the thread that writes them, in
// order, through a fixed number of slots. One reader and one writer; nothing is allocated after
// set-up.
#pragma once

#include <condition_variable>
#include <mutex>

// One op_read_float result, as the reader got it.
struct DecodedBlock {
  float* pcm = nullptr;  // channels x kBlockFrames floats, interleaved, 48 kHz
  int frames = 0;        // frames per channel; 0 at the end; a negative library error
  int link = 0;          // the link the frames belong to
  int read_error = 0;    // errno after the read, for a failed one
};

class BlockRing {
 public:
  BlockRing() = default;
  ~BlockRing();
  BlockRing(const BlockRing&) = delete;
  BlockRing& operator=(const BlockRing&) = delete;

  // Room for `slots` blocks of `channels` channels; false when memory ran out.
  bool allocate(int channels, int slots);

  // Reader: the next free slot, waiting while all are full; nullptr once the writer stopped.
  DecodedBlock* slot_to_fill();
  // Reader: the slot from slot_to_fill is the writer's now. `last`: nothing follows it.
  void publish(bool last);

  // Writer: the next block in reading order, waiting until the reader has one.
  DecodedBlock& next_block();
  // Writer: done with the block from next_block; its slot is free again.
  void release_block();
  // Writer: no more blocks are wanted; a reader waiting for a slot, or asking next, gets nullptr.
  void stop();

 private:
  // Each side sleeps until half of the slots are ready for it, not one: fewer wake-ups.
  bool writer_may_go() const { return filled_ >= wake_level_ || last_published_; }
  bool reader_may_go() const { return slots_ - filled_ >= wake_level_ || stopped_; }

  DecodedBlock* blocks_ = nullptr;
  float* samples_ = nullptr;
  int slots_ = 0;
  int wake_level_ = 1;
  int fill_index_ = 0;   // the reader's next slot; the reader's alone
  int drain_index_ = 0;  // the writer's next slot; the writer's alone

  std::mutex mutex_;
  std::condition_variable reader_wakes_;
  std::condition_variable writer_wakes_;
  int filled_ = 0;  // slots published and not yet released
  bool last_published_ = false;
  bool stopped_ = false;
  bool reader_waiting_ = false;
  bool writer_waiting_ = false;
};
