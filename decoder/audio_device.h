// Playback on the default audio device, one device at a time.
#pragma once

// Opens the default device for interleaved PCM at `rate` + 0.5 (truncated) Hz.
// `device_name` is not used. Returns 0, or -1 when no device can be opened.
int device_open(const char* device_name, double rate, int bits_per_sample, int channels);

// Copies `byte_count` bytes of interleaved 16-bit samples and queues them. Waits while 32 blocks
// are queued. Returns `byte_count`, or -1 on failure.
int device_play(const void* samples, int byte_count);

// Waits until every queued block has been played, then closes the device. Returns 0.
int device_close();
