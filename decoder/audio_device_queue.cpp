// Playback on a system whose PCM interface blocks (audio_device_platform.h; ALSA on Linux).
//
// The decoder copies each block into a header of its own and queues it at the device; the
// device's thread writes the blocks to the PCM in order, blocking, and hands each finished
// header back through device_callback, which pushes it on the done stack under g_device_lock.
// The decoder reclaims finished headers before it queues the next block and while it closes.
// Device calls are made outside g_device_lock; the callback takes nothing but that lock.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "audio_device.h"
#include "audio_device_platform.h"
#include "thread_crash_stack.h"

std::mutex g_device_lock;
int32_t g_queued_blocks = 0;
int32_t g_done_count = 0;
DeviceBlockHeader* g_done_headers[kDeviceMaxQueuedBlocks];

namespace {

// The open device: the PCM and the thread that plays the queued blocks in order.
struct PlaybackDevice {
  const DevicePlatform* platform = nullptr;
  void* pcm = nullptr;
  int block_align = 0;
  std::mutex queue_lock;  // guards the fields below; never held with g_device_lock
  std::condition_variable queue_changed;
  DeviceBlockHeader* first = nullptr;
  DeviceBlockHeader* last = nullptr;
  bool stopping = false;
  bool failed = false;  // the PCM failed for good: later blocks are refused
  std::thread thread;
};

std::unique_ptr<PlaybackDevice> g_device;
const DevicePlatform* g_platform = nullptr;

const DevicePlatform& platform() {
  return g_platform ? *g_platform : system_device_platform();
}

// Plays queued blocks in order until the device closes. A block is handed back even when the
// PCM has failed, so that nobody waits for it forever.
void play_queued_blocks(PlaybackDevice* device) {
  // A fault while playing, stack overflow included, must still reach the crash filter.
  install_thread_crash_stack();
  device_callback(kDeviceMessageOpen, nullptr);
  for (;;) {
    DeviceBlockHeader* header;
    bool failed;
    {
      std::unique_lock<std::mutex> hold(device->queue_lock);
      device->queue_changed.wait(hold, [&] { return device->first || device->stopping; });
      if (!device->first) break;
      header = device->first;
      device->first = header->next;
      if (!device->first) device->last = nullptr;
      failed = device->failed;
    }
    if (!failed) {
      const int64_t frames = header->buffer_length / device->block_align;
      if (device->platform->write(device->pcm, header->data, frames) < 0) {
        std::lock_guard<std::mutex> hold(device->queue_lock);
        device->failed = true;
      }
    }
    {
      std::lock_guard<std::mutex> hold(device->queue_lock);
      header->flags = (header->flags & ~kDeviceBlockInQueue) | kDeviceBlockDone;
    }
    device_callback(kDeviceMessageDone, header);
  }
  device_callback(kDeviceMessageClose, nullptr);
}

int prepare_header(DeviceBlockHeader* header) {
  if (!header->data) return -1;
  header->flags |= kDeviceBlockPrepared;
  return 0;
}

int write_header(PlaybackDevice* device, DeviceBlockHeader* header) {
  std::lock_guard<std::mutex> hold(device->queue_lock);
  if (device->failed || !(header->flags & kDeviceBlockPrepared)) return -1;
  header->flags = (header->flags & ~kDeviceBlockDone) | kDeviceBlockInQueue;
  header->next = nullptr;
  if (device->last) {
    device->last->next = header;
  } else {
    device->first = header;
  }
  device->last = header;
  device->queue_changed.notify_one();
  return 0;
}

// A header still queued at the device must not be freed.
int unprepare_header(PlaybackDevice* device, DeviceBlockHeader* header) {
  std::lock_guard<std::mutex> hold(device->queue_lock);
  if (header->flags & kDeviceBlockInQueue) return -1;
  header->flags &= ~kDeviceBlockPrepared;
  return 0;
}

// Stops the device's thread once its queue is empty, then closes the PCM.
void close_device(PlaybackDevice* device) {
  {
    std::lock_guard<std::mutex> hold(device->queue_lock);
    device->stopping = true;
    device->queue_changed.notify_one();
  }
  device->thread.join();
  device->platform->close(device->pcm);
}

int32_t queued_blocks() {
  std::lock_guard<std::mutex> hold(g_device_lock);
  return g_queued_blocks;
}

// Frees every header the device has handed back, with its samples.
void reclaim_done_blocks() {
  for (;;) {
    DeviceBlockHeader* header;
    {
      std::lock_guard<std::mutex> hold(g_device_lock);
      if (g_done_count <= 0) return;
      header = g_done_headers[--g_done_count];
      --g_queued_blocks;
    }
    // A refusal leaves nothing to do but free: the header is no longer queued once it is done.
    (void)unprepare_header(g_device.get(), header);
    std::free(header->data);
    std::free(header);
  }
}

}  // namespace

void device_thread_sleep_ms(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void device_use_platform(const DevicePlatform* replacement) {
  g_platform = replacement;
}

void device_callback(int message, DeviceBlockHeader* header) {
  if (message != kDeviceMessageDone) return;
  std::lock_guard<std::mutex> hold(g_device_lock);
  g_done_headers[g_done_count++] = header;
}

int device_open(const char* /*device_name*/, double rate, int bits_per_sample, int channels) {
  if (g_device) return -1;  // one device at a time
  DeviceFormat format;
  format.channels = channels;
  format.samples_per_second = static_cast<int>(rate + 0.5);
  format.bits_per_sample = bits_per_sample;
  format.block_align = channels * ((bits_per_sample + 7) / 8);
  format.average_bytes_per_second = format.samples_per_second * format.block_align;
  if (format.block_align < 1) return -1;

  const DevicePlatform& system = platform();
  void* pcm = system.open(format);
  if (!pcm) return -1;

  raise_process_priority();
  {
    std::lock_guard<std::mutex> hold(g_device_lock);
    g_queued_blocks = 0;
    g_done_count = 0;
  }
  auto device = std::make_unique<PlaybackDevice>();
  device->platform = &system;
  device->pcm = pcm;
  device->block_align = format.block_align;
  device->thread = std::thread(play_queued_blocks, device.get());
  g_device = std::move(device);
  return 0;
}

int device_play(const void* samples, int byte_count) {
  if (!g_device || byte_count < 0) return -1;
  for (;;) {
    reclaim_done_blocks();
    if (queued_blocks() < kDeviceMaxQueuedBlocks) break;
    g_device->platform->sleep_ms(kDevicePlayPollMilliseconds);
  }

  auto* data = static_cast<char*>(std::malloc(byte_count > 0 ? byte_count : 1));
  if (!data) return -1;
  if (byte_count > 0) std::memcpy(data, samples, static_cast<size_t>(byte_count));
  auto* header = static_cast<DeviceBlockHeader*>(std::calloc(1, sizeof(DeviceBlockHeader)));
  if (!header) {
    std::free(data);
    return -1;
  }
  header->data = data;
  header->buffer_length = static_cast<uint32_t>(byte_count);

  if (prepare_header(header) < 0 || write_header(g_device.get(), header) < 0) {
    std::free(data);
    std::free(header);
    return -1;
  }
  // The reclaim runs on this thread only, so no reclaim can see the block done before this.
  {
    std::lock_guard<std::mutex> hold(g_device_lock);
    ++g_queued_blocks;
  }
  return byte_count;
}

int device_close() {
  if (g_device) {
    for (int32_t queued = queued_blocks(); queued != 0; queued = queued_blocks()) {
      g_device->platform->sleep_ms(queued);
      reclaim_done_blocks();
    }
    // Every block is with the PCM now; the last sound is played before the run ends.
    g_device->platform->drain(g_device->pcm);
    close_device(g_device.get());
    g_device.reset();
  }
  std::lock_guard<std::mutex> hold(g_device_lock);
  g_queued_blocks = 0;
  return 0;
}
