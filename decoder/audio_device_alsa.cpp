// Placeholder until playback lands: no device.
#include "audio_device.h"

int device_open(const char*, double, int, int) { return -1; }
int device_play(const void*, int) { return -1; }
int device_close() { return 0; }
