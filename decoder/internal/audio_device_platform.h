// Inside the playback layer of audio_device.h on a system whose PCM interface blocks: the queued
// block header, the PCM operations that the device's own thread drives, and the queue state.
// The engine uses audio_device.h only; this header is private to the engine library and is for
// the layer itself and for tests that put a slow or failing PCM under it.
#pragma once

#include <cstdint>
#include <mutex>

// The format the device is opened with, derived once by device_open.
struct DeviceFormat {
  int channels;
  int samples_per_second;  // the caller's rate + 0.5, truncated
  int bits_per_sample;
  int block_align;               // bytes per frame: channels x ((bits + 7) / 8)
  int average_bytes_per_second;  // samples_per_second x block_align
};

// One queued block. Allocated zeroed by device_play; it and its data are freed by the reclaim
// step once the device has handed it back.
struct DeviceBlockHeader {
  char* data;               // the copied samples
  uint32_t buffer_length;   // bytes in `data`
  uint32_t flags;           // kDeviceBlock* bits
  DeviceBlockHeader* next;  // the device's own play order; not touched by the layer
  uint64_t reserved;
};

constexpr uint32_t kDeviceBlockDone = 1;      // the device has finished with the block
constexpr uint32_t kDeviceBlockPrepared = 2;  // may be written to the device
constexpr uint32_t kDeviceBlockInQueue = 4;   // written and not yet finished

// Messages the device sends to device_callback, on the device's own thread.
constexpr int kDeviceMessageOpen = 955;
constexpr int kDeviceMessageClose = 956;
constexpr int kDeviceMessageDone = 957;

// At most this many blocks are queued at the device; the done stack holds as many.
constexpr int kDeviceMaxQueuedBlocks = 32;
// The wait between two looks at a full queue.
constexpr int kDevicePlayPollMilliseconds = 26;

// What the device's thread needs from the system. Every call except sleep_ms is made by the
// device (its open and close on the decoder's thread, write and drain as stated below).
struct DevicePlatform {
  // Opens the default PCM for `format`. Returns an opaque handle, or nullptr when there is no
  // device or it refuses the format.
  void* (*open)(const DeviceFormat& format);
  // On the device's thread: blocks until `frames` whole frames of `data` are accepted.
  // Returns 0, or a negative value when the PCM has failed for good.
  int (*write)(void* pcm, const void* data, int64_t frames);
  // On the decoder's thread, with no block left in the queue: blocks until the last frame
  // written has been played.
  void (*drain)(void* pcm);
  void (*close)(void* pcm);
  // The decoder's wait while the queue is full or draining.
  void (*sleep_ms)(int milliseconds);
};

// The system's own PCM (audio_device_alsa.cpp: ALSA's "default"), under every device_open unless
// a test puts another one there.
const DevicePlatform& system_device_platform();

// The plain wait of a real system, for DevicePlatform::sleep_ms.
void device_thread_sleep_ms(int milliseconds);

// Raises the whole process ahead of ordinary work, best effort; never lowered again.
void raise_process_priority();

// Puts `platform` under the next device_open; nullptr restores the system's. Only while no device
// is open.
void device_use_platform(const DevicePlatform* platform);

// Called by the device on its own thread: pushes a finished header on the done stack.
void device_callback(int message, DeviceBlockHeader* header);

// Guards g_queued_blocks, g_done_count and g_done_headers.
extern std::mutex g_device_lock;
// Blocks written to the device and not yet reclaimed.
extern int32_t g_queued_blocks;
// Entries in g_done_headers, used as a stack: pushed by device_callback, popped by the reclaim.
extern int32_t g_done_count;
extern DeviceBlockHeader* g_done_headers[kDeviceMaxQueuedBlocks];
