// Decoded blocks handed from the thread that reads the input to the thread that writes them, in
// order. One reader and one writer. The blocks' samples are packed one after the other in a
// buffer of 180 KiB (at least two whole blocks), so short blocks (20 ms is the usual packet) fill
// it dozens at a time while a read always has room for the longest; nothing is allocated after
// set-up.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// One op_read_float result, as the reader got it.
struct DecodedBlock {
  float* pcm = nullptr;  // room for channels x kBlockFrames floats, interleaved, 48 kHz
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

  // Room for blocks of `channels` channels; false when memory ran out.
  bool allocate(int channels);

  // Reader: a block with room for a whole read, waiting while there is none; nullptr once the
  // writer stopped.
  DecodedBlock* slot_to_fill();
  // Reader: the block from slot_to_fill, read, is the writer's now. `last`: nothing follows.
  void publish(bool last);

  // Writer: the next block in reading order, waiting until the reader has one.
  DecodedBlock& next_block();
  // Writer: done with the block from next_block; its room is free again.
  void release_block();
  // Writer: no more blocks are wanted; the reader's next slot_to_fill gives nullptr.
  void stop();

 private:
  // Blocks in flight at most (64 of the shortest, 2.5 ms, packets).
  static constexpr int kEntries = 64;

  struct Entry {
    DecodedBlock block;
    int64_t start = 0;  // where its samples begin, counted in floats since the run began
  };

  // Where a block read now would begin: at the end of the last, or at the buffer's start when
  // a whole block no longer fits before the buffer's end.
  int64_t next_start() const;
  bool room_for_a_block() const;
  // Each side sleeps until about half of the ring is ready for it, not one block: fewer
  // wake-ups. The reader never waits for the writer in vain: a waiting reader wakes the writer.
  bool reader_may_go() const;
  bool writer_may_go() const;

  float* samples_ = nullptr;
  int64_t capacity_ = 0;      // floats in samples_
  int64_t block_floats_ = 0;  // floats of a whole block
  Entry entries_[kEntries];
  int fill_index_ = 0;   // the reader's next entry; the reader's alone
  int drain_index_ = 0;  // the writer's next entry; the writer's alone

  std::mutex mutex_;
  std::condition_variable reader_wakes_;
  std::condition_variable writer_wakes_;
  int filled_ = 0;             // entries published and not yet released
  int64_t published_end_ = 0;  // where the last published block's samples end
  int64_t oldest_start_ = 0;   // where the oldest unreleased block begins, when filled_ > 0
  bool last_published_ = false;
  bool stopped_ = false;
  bool reader_waiting_ = false;
  bool writer_waiting_ = false;
};
