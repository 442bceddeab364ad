// Inside the playback layer of audio_device.h on Windows: the state that the waveform output
// callback shares with the decoder. Private to the engine library; tests read it to see blocks
// pass through the done stack.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <cstdint>

// At most this many blocks are queued at the device; the done stack holds as many.
constexpr int kDeviceMaxQueuedBlocks = 32;
// The wait between two looks at a full queue.
constexpr int kDevicePlayPollMilliseconds = 26;

// The open device; nullptr when closed.
extern HWAVEOUT g_device;
// Guards g_queued_blocks, g_done_count and g_done_headers; created by device_open.
extern CRITICAL_SECTION g_device_lock;
// Blocks written to the device and not yet reclaimed.
extern int32_t g_queued_blocks;
// Entries in g_done_headers, used as a stack: pushed by device_callback, popped by the reclaim.
extern int32_t g_done_count;
extern WAVEHDR* g_done_headers[kDeviceMaxQueuedBlocks];

// The device's completion callback, on the system's audio thread.
void CALLBACK device_callback(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR header,
                              DWORD_PTR unused);
