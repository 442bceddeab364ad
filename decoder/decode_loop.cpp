#include "decode_loop.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "block_ring.h"
#include "engine_messages.h"
#include "output_file.h"
#include "output_stream.h"
#include "sample_output.h"
#include "shared_state.h"
#include "stream_report.h"
#include "usable_cpus.h"
#include "wave_writer.h"

#ifdef VELTRANE_DECODE_LOOP_TEST_HOOKS
#include "decode_loop_test_hooks.h"

namespace {
int64_t hook_from_environment(const char* name, int64_t otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? std::atoll(value) : otherwise;
}
}  // namespace

DecodeLoopTestHooks decode_loop_test_hooks = {
    static_cast<int>(hook_from_environment("VELTRANE_TEST_DECODE_THREADS", 0)),
    hook_from_environment("VELTRANE_TEST_STOP_AFTER_BLOCK", -1), 0};
#endif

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
    engine_fail(RunFailure::kChannelCountChanged, 0,
                "Error: channel count changed in a chained stream: aborting.\n");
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

// Puts the block's frames into WAV channel order where they are: the block is the writer's
// until it is released, and no second block-sized buffer is touched.
void reorder_block(const DecodeSettings& settings, const DecodeRun& run, float* pcm, int frames) {
  const int channels = settings.channels;
  float frame[kMaxChannels];
  for (int f = 0; f < frames; ++f) {
    float* samples = pcm + static_cast<size_t>(f) * channels;
    for (int i = 0; i < channels; ++i) frame[i] = samples[i];
    for (int i = 0; i < channels; ++i) samples[i] = frame[run.permutation[i]];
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
void flush_and_patch_header(const DecodeSettings& settings, DecodeRun& run) {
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

// One read of the input, the one step the two ways of running differ in.
void read_block(const DecodeSettings& settings, OggOpusFile* input, DecodedBlock& block) {
  // A failed read leaves its errno: the reason a read error gives.
  errno = 0;
  if (settings.force_stereo) {
    block.frames = op_read_float_stereo(input, block.pcm, 2 * kBlockFrames);
    block.link = op_current_link(input);
  } else {
    block.frames = op_read_float(input, block.pcm, settings.channels * kBlockFrames, &block.link);
  }
  block.read_error = errno;
}

// The second thread: reads ahead into the ring until the end of the input, a read error, or the
// writer's stop. It prints nothing: everything a read teaches the run (a link change, a hole, a
// failure) travels in the block and is said by the writer when it reaches that block, so a
// read-ahead the run never uses says nothing. A message said here all the same would still
// reach the run's receiver.
void read_ahead(const DecodeSettings& settings, OggOpusFile* input, BlockRing& ring,
                RunMessageReceiver* receiver) {
  const RunMessageScope scope(receiver);
  for (;;) {
    DecodedBlock* block = ring.slot_to_fill();
    if (block == nullptr) return;
    read_block(settings, input, *block);
    const bool last = block->frames <= 0 && block->frames != OP_HOLE;
    ring.publish(last);
    if (last) return;
  }
}

// The widest stream a reader thread takes. Its ring holds at least two of the longest blocks; at
// more channels that, beside what the libraries themselves hold, would take the process past its
// 5 MiB, and a smaller ring could not hold a block being read beside one being written.
constexpr int kMostChannelsOnTwoThreads = 4;

// Whether a reader thread may run ahead of this run. Not while playing (the device sets the
// pace), nor with a range log or simulated loss (the decoder's callback would log or draw for
// packets a stopped run never writes), nor on an input that cannot seek. A seekable input has
// every link's head and tags read at open and left alone by reading, so the writer may ask for
// them while the reader reads; an input that cannot seek keeps only the link being read, and a
// read of it waiting on a pipe would hold up a stopped run.
bool reader_thread_allowed(const DecodeSettings& settings, const DecodeRun& run) {
  return settings.output_path != nullptr && run.range_file == nullptr &&
         !(settings.packet_loss_percent > 0.0f) && settings.channels <= kMostChannelsOnTwoThreads &&
         op_seekable(run.input) != 0;
}

bool use_reader_thread(const DecodeSettings& settings, const DecodeRun& run) {
  if (!reader_thread_allowed(settings, run)) return false;
#ifdef VELTRANE_DECODE_LOOP_TEST_HOOKS
  if (decode_loop_test_hooks.threads != 0) return decode_loop_test_hooks.threads >= 2;
#endif
  // On one processor a second thread only adds its hand-overs.
  return usable_cpu_count() >= 2;
}

void note_threads_used(int threads) {
#ifdef VELTRANE_DECODE_LOOP_TEST_HOOKS
  decode_loop_test_hooks.threads_used = threads;
#else
  (void)threads;
#endif
}

// Whether the run stops after `blocks` blocks; the tests' build can make it stop early.
bool keeps_running(int64_t blocks) {
#ifdef VELTRANE_DECODE_LOOP_TEST_HOOKS
  if (decode_loop_test_hooks.stop_after_block >= 0 &&
      blocks >= decode_loop_test_hooks.stop_after_block) {
    return false;
  }
#else
  (void)blocks;
#endif
  return conversion_active.load();
}

// The loop itself, on the calling thread: from each block read (straight from the input, or
// from the ring when `ring` is given) to its samples written, in the input's order.
void decode_blocks(const DecodeSettings& settings, DecodeRun& run, BlockRing* ring) {
  DecodedBlock direct;
  direct.pcm = run.pcm;
  int64_t blocks = 0;
  bool running = keeps_running(blocks);
  while (running) {
    DecodedBlock& block = ring != nullptr ? ring->next_block() : direct;
    if (ring == nullptr) read_block(settings, run.input, block);
    const int frames = block.frames;
    run.current_link = block.link;

    // A read cut short by a stop (on Windows a waiting read of the input is cancelled) is the
    // stop, not a decoding error: the run ends as a stop seen between blocks does.
    if (frames < 0 && frames != OP_HOLE && !conversion_active.load()) break;
    if (frames == OP_HOLE) {
      engine_damage_passed_over();
      end_progress_line();
      engine_message("Warning: Hole in data.\n");
    } else if (frames < 0) {
      engine_fail(frames == OP_EREAD ? RunFailure::kInputUnreadable : RunFailure::kDamagedAudio,
                  frames == OP_EREAD ? block.read_error : 0, "Decoding error.\n");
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
      // Published by the thread that writes, as it takes each block: with a reader thread the
      // input is decoded ahead of this by up to the ring's depth (180 KiB of samples, at most
      // 64 blocks), but the value counts only blocks taken for writing, so a stop leaves it
      // matching the output as with one thread.
      progress_decoded_samples.store(run.total_read);
      if (!settings.quiet) print_progress_line(run);
      run.previous_link = run.current_link;

      // run.permuted says the channels are reordered; the order is made in the block itself.
      if (run.permuted != nullptr) reorder_block(settings, run, block.pcm, frames);
      ensure_resampler(settings, run);
      const int64_t written = write_samples(
          block.pcm, settings.channels, frames, run.output, run.resampler, run.clip_memory,
          settings.dither ? &run.dither_state : nullptr, settings.output_path != nullptr,
          settings.rate, run.link_frames_read, run.link_frames_written, settings.float_output);
      run.link_frames_written += written;
      run.audio_bytes += written * bytes_per_frame(settings);
      if (output_failed(run)) break;
    }
    if (ring != nullptr) ring->release_block();
    running = keeps_running(++blocks);
  }
}

// Starts the reader thread on `ring`; false when the system has no thread to give.
bool start_reader(const DecodeSettings& settings, DecodeRun& run, BlockRing& ring,
                  std::thread& reader) {
  try {
    reader = std::thread(read_ahead, std::cref(settings), run.input, std::ref(ring),
                         current_run_receiver());
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace

void run_decode_loop(const DecodeSettings& settings, DecodeRun& run) {
  BlockRing ring;
  std::thread reader;
  // Without the memory for the ring or a thread, the run goes on one thread as it would anyway.
  if (use_reader_thread(settings, run) && ring.allocate(settings.channels) &&
      start_reader(settings, run, ring, reader)) {
    // The writer's side, resampler and dither state included, stays on this thread: the
    // dither sequence goes on from run to run as it does with one thread.
    decode_blocks(settings, run, &ring);
    ring.stop();
    reader.join();
    note_threads_used(2);
  } else {
    decode_blocks(settings, run, nullptr);
    note_threads_used(1);
  }

  drain_and_destroy_resampler(settings, run);
  flush_and_patch_header(settings, run);
}
