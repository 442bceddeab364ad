// The system's PCM on Linux: ALSA's PCM "default", driven by the playback layer's device thread
// (audio_device_queue.cpp).
#include <alsa/asoundlib.h>

#include "audio_device_platform.h"

namespace {

// The engine prints its own messages only.
void silent_alsa_error(const char*, int, const char*, int, const char*, ...) {}

void* alsa_open(const DeviceFormat& format) {
  snd_pcm_format_t sample_format;
  switch (format.bits_per_sample) {
    case 8: sample_format = SND_PCM_FORMAT_U8; break;
    case 16: sample_format = SND_PCM_FORMAT_S16_LE; break;
    case 24: sample_format = SND_PCM_FORMAT_S24_3LE; break;
    case 32: sample_format = SND_PCM_FORMAT_S32_LE; break;
    default: return nullptr;
  }
  if (format.channels < 1 || format.samples_per_second < 1) return nullptr;
  snd_lib_error_set_handler(silent_alsa_error);
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
  // Resampling in ALSA is allowed so that a card without the rate still plays; a quarter of a
  // second of buffer keeps the device fed while the decoder waits on a full queue.
  constexpr unsigned kLatencyMicroseconds = 250000;
  if (snd_pcm_set_params(
          pcm, sample_format, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(format.channels),
          static_cast<unsigned>(format.samples_per_second), 1, kLatencyMicroseconds) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return pcm;
}

int alsa_write(void* handle, const void* data, int64_t frames) {
  auto* pcm = static_cast<snd_pcm_t*>(handle);
  const auto* position = static_cast<const char*>(data);
  const auto frame_bytes = snd_pcm_frames_to_bytes(pcm, 1);
  while (frames > 0) {
    const snd_pcm_sframes_t written =
        snd_pcm_writei(pcm, position, static_cast<snd_pcm_uframes_t>(frames));
    if (written < 0) {
      // An underrun or a suspend is recovered and the rest written; anything else is final.
      if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) return -1;
      continue;
    }
    position += written * frame_bytes;
    frames -= written;
  }
  return 0;
}

void alsa_drain(void* pcm) {
  snd_pcm_drain(static_cast<snd_pcm_t*>(pcm));
}

void alsa_close(void* pcm) {
  snd_pcm_close(static_cast<snd_pcm_t*>(pcm));
}

constexpr DevicePlatform kAlsaPlatform = {alsa_open, alsa_write, alsa_drain, alsa_close,
                                          device_thread_sleep_ms};

}  // namespace

const DevicePlatform& system_device_platform() {
  return kAlsaPlatform;
}
