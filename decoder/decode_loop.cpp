#include "decode_loop.h"

#include <cerrno>

#include "engine_messages.h"
#include "output_file.h"
#include "output_stream.h"
#include "sample_output.h"
#include "shared_state.h"
#include "stream_report.h"
#include "wave_writer.h"

namespace {

int bytes_per_frame(const DecodeSettings& settings) {
  return settings.channels * (settings.float_output ? 4 : 2);
}

// A failed write ends the output: after it nothing more goes out, so the file holds exactly
// what was written before. Asked right after each write, while errno is still the write's.
bool output_failed(DecodeRun& run) {
  if (!run.write_failed && run.output != nullptr && std::ferror(run.output) != 0) {
    run.write_failed = true;
    run.write_error = errno;
  }
  return run.write_failed;
}

void drain_and_destroy_resampler(const DecodeSettings& settings, DecodeRun& run) {
  if (run.resampler == nullptr) return;
  if (!output_failed(run)) {
    drain_resampler(run.output, settings.output_path != nullptr, run.resampler, settings.channels,
                    settings.rate, run.link_frames_read, run.link_frames_written, run.clip_memory,
                    settings.dither ? &run.dither_state : nullptr, &run.audio_bytes,
                    settings.float_output);
  }
  speex_resampler_destroy(run.resampler);
  run.resampler = nullptr;
}

// Starts the link of the block just read. Returns false when the run must stop.
bool begin_link(const DecodeSettings& settings, DecodeRun& run) {
  drain_and_destroy_resampler(settings, run);
  run.link_frames_read = 0;
  run.link_frames_written = 0;
  const OpusHead* head = op_head(run.input, run.current_link);
  if (!settings.force_stereo && head->channel_count != settings.channels) {
    engine_run_failed(RunFailure::kChannelCountChanged, 0);
    end_progress_line();
    engine_message("Error: channel count changed in a chained stream: aborting.\n");
    run.status = 1;
    return false;
  }
  if (!settings.rate_forced && link_input_rate(head) != settings.rate) {
    end_progress_line();
    engine_message(
        "Warning: input sampling rate changed in a chained stream: resampling remaining "
        "links to %d. Use --rate to override.\n",
        settings.rate);
  }
  if (!settings.quiet) print_link_report(settings, run, head);
  return true;
}

// Copies the block into WAV channel order.
void reorder_block(const DecodeSettings& settings, DecodeRun& run, int frames) {
  const int channels = settings.channels;
  for (int f = 0; f < frames; ++f) {
    const float* source = run.pcm + static_cast<size_t>(f) * channels;
    float* target = run.permuted + static_cast<size_t>(f) * channels;
    for (int i = 0; i < channels; ++i) target[i] = source[run.permutation[i]];
  }
}

void ensure_resampler(const DecodeSettings& settings, DecodeRun& run) {
  if (settings.rate == 48000 || run.resampler != nullptr) return;
  int error = 0;
  run.resampler = speex_resampler_init(static_cast<spx_uint32_t>(settings.channels), 48000,
                                       static_cast<spx_uint32_t>(settings.rate), 5, &error);
  if (error != 0) {
    end_progress_line();
    engine_message("resampler error: %s\n", speex_resampler_strerror(error));
  }
  if (run.resampler != nullptr) speex_resampler_skip_zeros(run.resampler);
}

// Flushes the output and gives a WAV header the sizes of the samples the file really holds.
void finish_output(const DecodeSettings& settings, DecodeRun& run) {
  if (run.output == nullptr) return;
  errno = 0;
  if (!output_failed(run) && std::fflush(run.output) != 0) {
    run.write_failed = true;
    run.write_error = errno;
  }
  // What a failed stream still buffers would go out at close, after the samples it failed on.
  if (run.write_failed) discard_unwritten(run.output);
  if (run.header_result <= 0) return;
  if (run.header_offset < 0) {
    end_progress_line();
    engine_message("Warning: Cannot update audio size in output file; size will be incorrect.\n");
    return;
  }
  if (run.write_failed) {
    // The count of samples handed over says nothing about what reached the file.
    const int64_t kept =
        keep_whole_frames(run.output, run.header_offset + wave_header_bytes(run.header_result),
                          bytes_per_frame(settings));
    if (kept < 0) return;
    run.audio_bytes = kept;
  }
  if (patch_wave_sizes_at(run.output, run.header_offset, run.header_result, run.audio_bytes) < 0) {
    end_progress_line();
    engine_message("Warning: Cannot update audio size in output file; size will be incorrect.\n");
  }
}

}  // namespace

void run_decode_loop(const DecodeSettings& settings, DecodeRun& run) {
  const int buffer_samples = settings.channels * kBlockFrames;
  bool running = conversion_active.load();
  while (running) {
    int frames;
    // A failed read leaves its errno: the reason a read error gives.
    errno = 0;
    if (settings.force_stereo) {
      frames = op_read_float_stereo(run.input, run.pcm, 2 * kBlockFrames);
      run.current_link = op_current_link(run.input);
    } else {
      frames = op_read_float(run.input, run.pcm, buffer_samples, &run.current_link);
    }

    // A read cut short by a stop (on Windows a waiting read of the input is cancelled) is the
    // stop, not a decoding error: the run ends as a stop seen between blocks does.
    if (frames < 0 && frames != OP_HOLE && !conversion_active.load()) break;
    if (frames == OP_HOLE) {
      engine_damage_passed_over();
      end_progress_line();
      engine_message("Warning: Hole in data.\n");
    } else if (frames < 0) {
      engine_run_failed(
          frames == OP_EREAD ? RunFailure::kInputUnreadable : RunFailure::kDamagedAudio,
          frames == OP_EREAD ? errno : 0);
      end_progress_line();
      engine_message("Decoding error.\n");
      run.status = 1;
      break;
    } else if (frames == 0) {
      if (!settings.quiet) {
        engine_message("\rDecoding complete.        \n");
        progress_line_overwritten();
        std::fflush(stderr);
      }
      break;
    } else {
      if (run.current_link != run.previous_link && !begin_link(settings, run)) break;
      run.link_frames_read += frames;
      run.total_read += frames;
      progress_decoded_samples.store(run.total_read);
      if (!settings.quiet) print_progress_line(run);
      run.previous_link = run.current_link;

      float* block = run.pcm;
      if (run.permuted != nullptr) {
        reorder_block(settings, run, frames);
        block = run.permuted;
      }
      ensure_resampler(settings, run);
      const int64_t written = write_samples(
          block, settings.channels, frames, run.output, run.resampler, run.clip_memory,
          settings.dither ? &run.dither_state : nullptr, settings.output_path != nullptr,
          settings.rate, run.link_frames_read, run.link_frames_written, settings.float_output);
      run.link_frames_written += written;
      run.audio_bytes += written * bytes_per_frame(settings);
      if (output_failed(run)) break;
    }
    running = conversion_active.load();
  }

  drain_and_destroy_resampler(settings, run);
  finish_output(settings, run);
}
