// Playback on Windows' default waveform output device (WAVE_MAPPER).
//
// Each block is copied into movable global memory with a WAVEHDR of its own and written to the
// device; the system's audio thread hands finished headers back through device_callback, which
// pushes them on the done stack under g_device_lock. The decoder reclaims finished headers
// before it queues the next block and while it closes. Device calls are made outside the lock.
#include "audio_device_winmm.h"

#include <cstring>

#include "audio_device.h"

HWAVEOUT g_device = nullptr;
CRITICAL_SECTION g_device_lock;
int32_t g_queued_blocks = 0;
int32_t g_done_count = 0;
WAVEHDR* g_done_headers[kDeviceMaxQueuedBlocks];

namespace {

bool g_lock_created = false;

// Unprepares and frees every header the device has handed back, with its samples.
void reclaim_done_blocks() {
  for (;;) {
    EnterCriticalSection(&g_device_lock);
    if (g_done_count <= 0) {
      LeaveCriticalSection(&g_device_lock);
      return;
    }
    WAVEHDR* header = g_done_headers[--g_done_count];
    --g_queued_blocks;
    LeaveCriticalSection(&g_device_lock);

    waveOutUnprepareHeader(g_device, header, sizeof(WAVEHDR));
    HGLOBAL samples = GlobalHandle(header->lpData);
    GlobalUnlock(samples);
    GlobalFree(samples);
    HGLOBAL own = GlobalHandle(header);
    GlobalUnlock(own);
    GlobalFree(own);
  }
}

}  // namespace

void CALLBACK device_callback(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR header, DWORD_PTR) {
  if (message != WOM_DONE) return;
  EnterCriticalSection(&g_device_lock);
  g_done_headers[g_done_count++] = reinterpret_cast<WAVEHDR*>(header);
  LeaveCriticalSection(&g_device_lock);
}

int device_open(const char* /*device_name*/, double rate, int bits_per_sample, int channels) {
  if (waveOutGetNumDevs() == 0) return -1;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = static_cast<DWORD>(rate + 0.5);
  format.wBitsPerSample = static_cast<WORD>(bits_per_sample);
  format.nBlockAlign = static_cast<WORD>(channels * ((bits_per_sample + 7) / 8));
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  format.cbSize = 0;

  HWAVEOUT device = nullptr;
  if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(device_callback), 0,
                  CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    return -1;
  }
  g_device = device;
  waveOutReset(g_device);
  InitializeCriticalSection(&g_device_lock);
  g_lock_created = true;
  SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
  return 0;
}

int device_play(const void* samples, int byte_count) {
  if (g_device == nullptr || byte_count < 0) return -1;
  for (;;) {
    reclaim_done_blocks();
    if (g_queued_blocks < kDeviceMaxQueuedBlocks) break;
    Sleep(kDevicePlayPollMilliseconds);
  }

  HGLOBAL sample_block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(byte_count));
  if (sample_block == nullptr) return -1;
  auto* data = static_cast<char*>(GlobalLock(sample_block));
  if (data == nullptr) {
    GlobalFree(sample_block);
    return -1;
  }
  std::memcpy(data, samples, static_cast<size_t>(byte_count));

  HGLOBAL header_block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(WAVEHDR));
  if (header_block == nullptr) {
    GlobalUnlock(sample_block);
    GlobalFree(sample_block);
    return -1;
  }
  auto* header = static_cast<WAVEHDR*>(GlobalLock(header_block));
  if (header == nullptr) {
    GlobalFree(header_block);
    GlobalUnlock(sample_block);
    GlobalFree(sample_block);
    return -1;
  }
  header->dwBufferLength = static_cast<DWORD>(byte_count);
  header->lpData = data;

  if (waveOutPrepareHeader(g_device, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR ||
      waveOutWrite(g_device, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
    // A block that never reached the device goes with its header.
    waveOutUnprepareHeader(g_device, header, sizeof(WAVEHDR));
    GlobalUnlock(header_block);
    GlobalFree(header_block);
    GlobalUnlock(sample_block);
    GlobalFree(sample_block);
    return -1;
  }
  EnterCriticalSection(&g_device_lock);
  ++g_queued_blocks;
  LeaveCriticalSection(&g_device_lock);
  return byte_count;
}

int device_close() {
  if (g_device != nullptr) {
    while (g_queued_blocks != 0) {
      Sleep(static_cast<DWORD>(g_queued_blocks));
      reclaim_done_blocks();
    }
    waveOutReset(g_device);
    waveOutClose(g_device);
    g_device = nullptr;
  }
  if (g_lock_created) {
    DeleteCriticalSection(&g_device_lock);
    g_lock_created = false;
  }
  g_queued_blocks = 0;
  return 0;
}
