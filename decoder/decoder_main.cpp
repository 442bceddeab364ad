#include "decoder_main.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "audio_device.h"
#include "decode_loop.h"
#include "decode_options.h"
#include "decode_run.h"
#include "engine_messages.h"
#include "file_open.h"
#include "output_file.h"
#include "output_stream.h"
#include "range_diagnostics.h"
#include "shared_state.h"
#include "stream_report.h"
#include "wave_writer.h"

namespace {

bool ends_with_wav(const char* name) {
  const size_t length = std::strlen(name);
  if (length < 4) return false;
  const char* tail = name + length - 4;
  return std::tolower(static_cast<unsigned char>(tail[0])) == '.' &&
         std::tolower(static_cast<unsigned char>(tail[1])) == 'w' &&
         std::tolower(static_cast<unsigned char>(tail[2])) == 'a' &&
         std::tolower(static_cast<unsigned char>(tail[3])) == 'v';
}

// Why the stream library refused an input, from its open's error code; `system_error` is the
// errno of the failed read, for OP_EREAD.
void say_why_open_failed(int open_error, int system_error) {
  switch (open_error) {
    case OP_EREAD: engine_run_failed(RunFailure::kInputUnreadable, system_error); return;
    case OP_ENOTFORMAT: engine_run_failed(RunFailure::kNotOggOpus, 0); return;
    case OP_EBADHEADER: engine_run_failed(RunFailure::kDamagedHeader, 0); return;
    case OP_EVERSION: engine_run_failed(RunFailure::kUnsupportedVersion, 0); return;
    case OP_EIMPL: engine_run_failed(RunFailure::kUnsupportedFeature, 0); return;
    case OP_EBADLINK:
    case OP_EBADTIMESTAMP: engine_run_failed(RunFailure::kDamagedAudio, 0); return;
    case OP_EFAULT: engine_run_failed(RunFailure::kOutOfMemory, 0); return;
    default: engine_run_failed(RunFailure::kOther, 0); return;
  }
}

// Opens the input and keeps the stream beneath it in `stream`, so that the output can be told
// apart from the file really read. A name opens as op_open_file opens it. On failure says why
// (engine_run_failed), printing nothing.
OggOpusFile* open_input(const char* path, int given, FILE** stream) {
  OpusFileCallbacks callbacks = {};
  void* opened = nullptr;
  if (given >= 0) {
    opened = op_fdopen(&callbacks, given, "rb");
    if (opened == nullptr) {
      engine_run_failed(RunFailure::kInputUnreadable, errno);
      close_descriptor(given);
      return nullptr;
    }
  } else if (std::strcmp(path, "-") != 0) {
    opened = op_fopen(&callbacks, path, "rb");
    if (opened == nullptr) {
      engine_run_failed(RunFailure::kInputUnreadable, errno);
      return nullptr;
    }
  } else {
    // A duplicate descriptor: closing the input must not close the process's standard input.
    const int descriptor = duplicate_standard_input();
    if (descriptor < 0) {
      engine_run_failed(RunFailure::kInputUnreadable, errno);
      return nullptr;
    }
    opened = op_fdopen(&callbacks, descriptor, "rb");
    if (opened == nullptr) {
      engine_run_failed(RunFailure::kInputUnreadable, errno);
      close_descriptor(descriptor);
      return nullptr;
    }
  }
  // A read error ends the open: errno is still the failed read's.
  errno = 0;
  int open_error = 0;
  OggOpusFile* input = op_open_callbacks(opened, &callbacks, nullptr, 0, &open_error);
  // On failure the stream stays ours to close; on success it is the input's.
  if (input == nullptr) {
    // The library may take a failed read for the end of a stream that is no Ogg Opus (a
    // folder reads so); a read error on the stream is what it is.
    const int read_error = errno;
    if (std::ferror(static_cast<FILE*>(opened)) != 0) open_error = OP_EREAD;
    say_why_open_failed(open_error, read_error);
    std::fclose(static_cast<FILE*>(opened));
    return nullptr;
  }
  *stream = static_cast<FILE*>(opened);
  return input;
}

// The first link's end granule position: its playable length plus its pre-skip, which is the
// end granule for streams whose granule positions start at 0. Unknown without seeking.
int64_t first_link_end_granule(OggOpusFile* input) {
  if (!op_seekable(input)) return -1;
  const ogg_int64_t playable = op_pcm_total(input, 0);
  if (playable < 0) return -1;
  return playable + op_head(input, 0)->pre_skip;
}

// Seekable inputs tell every link's header up front; mixed links force a common format.
void check_chained_links(OggOpusFile* input, DecodeSettings& settings) {
  if (!op_seekable(input)) return;
  const int links = op_link_count(input);
  const OpusHead* first = op_head(input, 0);
  if (settings.rate == 0) {
    for (int link = 1; link < links; ++link) {
      if (link_input_rate(op_head(input, link)) != link_input_rate(first)) {
        engine_message(
            "Warning: Chained stream with multiple input sample rates: forcing decode to "
            "48 kHz.\n");
        settings.rate = 48000;
        break;
      }
    }
  }
  if (!settings.force_stereo) {
    for (int link = 1; link < links; ++link) {
      if (op_head(input, link)->channel_count != first->channel_count) {
        engine_message(
            "Warning: Chained stream with multiple channel counts: forcing decode to "
            "stereo.\n");
        settings.force_stereo = true;
        break;
      }
    }
  }
}

void decide_rate(const OpusHead* first, DecodeSettings& settings) {
  if (settings.rate != 0) {
    settings.rate_forced = true;
  } else if (first->input_sample_rate != 0) {
    settings.rate = static_cast<int>(first->input_sample_rate);
  } else {
    settings.rate = 48000;
    return;
  }
  if (settings.rate < 8000 || settings.rate > 192000) {
    engine_message("Warning: Crazy input_rate %d, decoding to 48000 instead.\n", settings.rate);
    settings.rate = 48000;
    settings.rate_forced = true;
  }
}

// Writing over the input would destroy it while it is read; two outputs in one file would
// write over each other. All of this is refused by name before anything is opened for writing;
// the output and the range log are told apart from the input once more by what is really open
// (output_file_open).
bool outputs_are_safe(const DecodeSettings& settings) {
  const char* input = settings.input_path;
  const char* output = settings.output_path;
  const bool output_is_file = output != nullptr && std::strcmp(output, "-") != 0;
  const char* range = settings.save_range_path;
  if (output_is_file && is_same_file(input, output)) {
    engine_fail(RunFailure::kOutputIsInput, 0, "Refusing to overwrite the input file '%s'.\n",
                output);
    return false;
  }
  if (range != nullptr && is_same_file(input, range)) {
    engine_fail(RunFailure::kOther, 0, "Refusing to overwrite the input file '%s'.\n", range);
    return false;
  }
  if (range != nullptr && output != nullptr && !output_is_file) {
    // Standard output redirected into the range log's file.
    if (standard_output_is_file(range)) {
      engine_fail(RunFailure::kOther, 0, "The range log and the output are the same file: '%s'.\n",
                  range);
      return false;
    }
  }
  if (range != nullptr && output_is_file && is_same_file(output, range)) {
    engine_fail(RunFailure::kOther, 0, "The range log and the output are the same file: '%s'.\n",
                range);
    return false;
  }
  return true;
}

// The gain offset in the library's 1/256 dB steps, nearest step, within the range it takes.
int gain_offset_q8(float gain_db) {
  const double steps = std::floor(static_cast<double>(gain_db * 256.0f) + 0.5);
  return static_cast<int>(std::clamp(steps, -32768.0, 32767.0));
}

// Buffers and per-run state; false when memory ran out.
bool allocate_buffers(const DecodeSettings& settings, DecodeRun& run) {
  const size_t history = static_cast<size_t>(settings.channels) * 4;
  run.dither_state.shaping_history = static_cast<float*>(std::calloc(history, sizeof(float)));
  run.dither_state.error_history = static_cast<float*>(std::calloc(history, sizeof(float)));
  run.dither_state.rate = settings.rate;
  run.dither_state.silent_frames = 960;
  const size_t block = static_cast<size_t>(settings.channels) * kBlockFrames;
  run.pcm = static_cast<float*>(std::malloc(block * sizeof(float)));
  if (run.dither_state.shaping_history == nullptr || run.dither_state.error_history == nullptr ||
      run.pcm == nullptr) {
    return false;
  }
  if (run.header_result > 0 && (settings.channels == 3 || settings.channels > 4)) {
    for (int i = 0; i < kMaxChannels; ++i) run.permutation[i] = static_cast<unsigned char>(i);
    wave_channel_order(settings.mapping_family, settings.channels, run.permutation);
    run.permuted = static_cast<float*>(std::malloc(block * sizeof(float)));
    if (run.permuted == nullptr) return false;
  }
  return true;
}

// What becomes of the run's output file. A run that got as far as decoding replaces the file,
// as far as it got; one that did not leaves the file as it was. A run that failed, or was stopped
// before its first sample, takes the name only where nothing had it: it never costs the user a
// whole older file.
OutputEnd output_end(const DecodeRun& run) {
  if (!run.started) return OutputEnd::kDiscard;
  if (run.status != 0) return OutputEnd::kKeepUnlessOlder;
  if (run.audio_bytes == 0 && !conversion_active.load()) return OutputEnd::kKeepUnlessOlder;
  return OutputEnd::kKeep;
}

// Ends the output file as `end` says; the run's status, 1 when it could not be put in place.
int put_output_in_place(OutputFile* file, const char* path, OutputEnd end, int status) {
  bool older_kept = false;
  if (output_file_finish(file, end, &older_kept) != 0) {
    engine_fail_system(RunFailure::kOutputUnwritable, errno, path);
    status = 1;
  }
  if (older_kept && status != 0) {
    engine_older_file_kept();
    end_progress_line();
    engine_message("The file that was already at '%s' was left as it was.\n", path);
  }
  return status;
}

// The one exit path: frees and closes whatever the run holds, however far it got.
void release_run(const DecodeSettings& settings, DecodeRun& run, const RunSetup& setup) {
  const bool output_reached = run.output != nullptr;
  if (run.device_opened) device_close();
  run.device_opened = false;
  std::free(run.dither_state.shaping_history);
  std::free(run.dither_state.error_history);
  std::free(run.pcm);
  std::free(run.permuted);
  run.dither_state.shaping_history = nullptr;
  run.dither_state.error_history = nullptr;
  run.pcm = nullptr;
  run.permuted = nullptr;
  if (run.output != nullptr) {
    // A full disk shows up here at the latest; a cut-short file must not pass as a success.
    const bool write_failed = run.write_failed || std::ferror(run.output) != 0;
    if (write_failed && run.write_error == 0) run.write_error = errno;
    errno = 0;
    const int closed = run.output_file != nullptr ? output_file_close(run.output_file, run.started)
                                                  : std::fclose(run.output);
    if (closed != 0 && run.write_error == 0) run.write_error = errno;
    if ((closed != 0 || write_failed) && run.status == 0) {
      engine_fail(RunFailure::kOutputUnwritable, run.write_error,
                  "Error writing to the output file.\n");
      run.status = 1;
    }
    run.output = nullptr;
  }
  const OutputEnd end = output_end(run);
  if (run.output_file != nullptr)
    run.status = put_output_in_place(run.output_file, settings.output_path, end, run.status);
  run.output_file = nullptr;
  if (setup.output_descriptor >= 0) {
    // Not reached: the descriptor is still the run's to close.
    if (!output_reached) close_descriptor(setup.output_descriptor);
    if (setup.outcome != nullptr) *setup.outcome = RunOutcome{output_reached, end};
  }
  // The range log follows the output's rules; its write errors do not change the status.
  if (run.range_output != nullptr) {
    const bool keep = end != OutputEnd::kDiscard;
    // The last lines are written here, from the stream's buffer.
    if (output_file_close(run.range_output, keep) != 0 && keep)
      range_log_write_failed(&run.loss_context, errno);
    if (output_file_finish(run.range_output, end, nullptr) != 0) {
      end_progress_line();
      engine_system_error(settings.save_range_path);
    }
  }
  run.range_output = nullptr;
  run.range_file = nullptr;
  op_free(run.input);
  run.input = nullptr;
  run.input_stream = nullptr;
}

// The dither draws a run to a file makes if nothing goes wrong: two for each 16-bit sample, that
// is each link's length at the output rate (rounded down, as the sample writer cuts it) for every
// output channel. None without dither. A stream whose positions claim more than its bytes can
// hold (a packet is a byte at least and a block at most) is counted as its bytes allow; -1 for
// an input whose links' lengths are unknown.
int64_t planned_dither_draws(const DecodeSettings& settings, const DecodeRun& run) {
  if (!settings.dither || settings.float_output) return 0;
  const int links = op_link_count(run.input);
  const opus_int64 bytes = op_raw_total(run.input, -1);
  if (links <= 0 || bytes < 0) return -1;
  const int64_t most_frames = bytes * kBlockFrames;
  int64_t frames_in = 0;
  int64_t frames_out = 0;
  for (int link = 0; link < links; ++link) {
    const int64_t frames =
        std::min<int64_t>(op_pcm_total(run.input, link), most_frames - frames_in);
    if (frames < 0) return -1;
    frames_in += frames;
    const int64_t whole_seconds = frames / 48000;
    frames_out +=
        whole_seconds * settings.rate + (frames - whole_seconds * 48000) * settings.rate / 48000;
  }
  return 2 * frames_out * settings.channels;
}

// Opens, sets up and decodes; returns the run's status. Whatever it opened stays recorded in
// `run` for release_run, which every outcome goes through.
int convert(DecodeSettings& settings, DecodeRun& run, const RunSetup& setup) {
  end_progress_line();
  // Given descriptors were opened by a caller that checked the names.
  if (setup.input_descriptor < 0 && !outputs_are_safe(settings)) return 1;

  run.input = open_input(settings.input_path, setup.input_descriptor, &run.input_stream);
  if (run.input == nullptr) {
    // open_input has said why.
    engine_message("Failed to open '%s'.\n", settings.input_path);
    return 1;
  }

  if (settings.gain_db != 0.0f) {
    op_set_gain_offset(run.input, OP_HEADER_GAIN, gain_offset_q8(settings.gain_db));
  }

  progress_total_samples.store(first_link_end_granule(run.input));

  const OpusHead* first = op_head(run.input, 0);
  check_chained_links(run.input, settings);
  decide_rate(first, settings);

  if (settings.save_range_path != nullptr) {
    // Opened as the output is, and told apart from the input by what is open: a name checked
    // above may name another file by now, or a descriptor that the input open has just made.
    bool is_input = false;
    run.range_output = output_file_open(settings.save_range_path, run.input_stream, &is_input);
    if (run.range_output == nullptr) {
      if (is_input) {
        engine_fail(RunFailure::kOutputIsInput, 0, "Refusing to overwrite the input file '%s'.\n",
                    settings.save_range_path);
        return 1;
      }
      engine_system_error(settings.save_range_path);
      engine_message("Could not open save-range file: %s\n", settings.save_range_path);
      engine_message("Must provide a writable file name.\n");
      return 1;
    }
    output_file_write_text(run.range_output);
    run.range_file = output_file_stream(run.range_output);
    run.loss_context.range_path = settings.save_range_path;
  }

  settings.channels = settings.force_stereo ? 2 : first->channel_count;
  settings.mapping_family = first->mapping_family;

  if (settings.output_path == nullptr) {
    if (device_open(nullptr, settings.rate, 16, settings.channels) != 0) {
      engine_message("Can't access %s\n", "WAVE OUT");
      return 1;
    }
    run.device_opened = true;
  } else if (setup.output_descriptor >= 0) {
    run.output = fdopen(setup.output_descriptor, "wb");
    if (run.output == nullptr) {
      engine_fail_system(RunFailure::kOutputUnwritable, errno, settings.output_path);
      return 1;
    }
  } else if (std::strcmp(settings.output_path, "-") == 0) {
    run.output = stdout;
    use_binary_mode(stdout);
  } else {
    OutputRefusal refusal = OutputRefusal::kNone;
    run.output_file = output_file_open(settings.output_path, run.input_stream,
                                       settings.output_name_made, &refusal);
    if (run.output_file == nullptr) {
      engine_output_unopened(settings.output_path, refusal);
      return 1;
    }
    run.output = output_file_stream(run.output_file);
    // Names that differ may still end in one file, through a link to a name not made yet.
    if (output_file_same_target(run.output_file, run.range_output)) {
      engine_fail(RunFailure::kOther, 0, "The range log and the output are the same file: '%s'.\n",
                  settings.save_range_path);
      return 1;
    }
  }
  if (run.output != nullptr && settings.wav_output) {
    run.header_offset = patchable_position(run.output);
    errno = 0;
    run.header_result = write_wave_header(run.output, settings.rate, settings.mapping_family,
                                          settings.channels, settings.float_output);
    // Buffered writes only fail for sure once flushed.
    if (run.header_result >= 0 && std::fflush(run.output) != 0) run.header_result = -1;
    if (run.header_result < 0) {
      engine_fail(RunFailure::kOutputUnwritable, errno, "Error writing WAV header.\n");
      return 1;
    }
  }

  if (!allocate_buffers(settings, run)) {
    engine_fail(RunFailure::kOutOfMemory, 0, "Memory allocation failure.\n");
    return 1;
  }

  if (settings.packet_loss_percent > 0.0f || run.range_file != nullptr) {
    run.loss_context.range_file = run.range_file;
    run.loss_context.drop_percent = settings.packet_loss_percent;
    op_set_decode_callback(run.input, decode_with_loss, &run.loss_context);
  }

  run.started = true;
  if (run.output != nullptr) {
    const int64_t draws = planned_dither_draws(settings, run);
    if (draws >= 0) engine_draws_planned(static_cast<uint64_t>(draws));
  }
  run_decode_loop(settings, run);
  return run.status;
}

// A run that ends before it opens anything still closes what it was given.
int close_given(const RunSetup& setup, int status) {
  if (setup.input_descriptor >= 0) close_descriptor(setup.input_descriptor);
  if (setup.output_descriptor >= 0) close_descriptor(setup.output_descriptor);
  return status;
}

}  // namespace

int decoder_main(int argc, char** argv, const RunSetup& setup) {
  DecodeSettings settings;
  DecodeRun run;
  settings.output_name_made = setup.output_name_made;

  int first_positional = argc;
  switch (scan_options(argc, argv, settings, &first_positional)) {
    case OptionScan::kExitSuccess: return close_given(setup, 0);
    case OptionScan::kExitFailure: return close_given(setup, 1);
    case OptionScan::kRun: break;
  }
  const int positionals = argc - first_positional;
  if (positionals != 1 && positionals != 2) {
    print_usage();
    return close_given(setup, 1);
  }
  // Descriptors are for a file's run only: a playback or standard output run is refused.
  if ((setup.input_descriptor >= 0 || setup.output_descriptor >= 0) &&
      (positionals != 2 || setup.input_descriptor < 0 || setup.output_descriptor < 0 ||
       std::strcmp(argv[first_positional + 1], "-") == 0)) {
    engine_fail(RunFailure::kOther, 0, "A run given descriptors needs both, and an output file.\n");
    return close_given(setup, 1);
  }

  settings.input_path = argv[first_positional];
  // A file named like a URL opens as itself; otherwise a file: URL opens the file it names.
  std::string url_path;
  if (setup.input_descriptor < 0 && !file_exists(settings.input_path) &&
      file_url_path(settings.input_path, &url_path)) {
    settings.input_path = url_path.c_str();
  }
  if (positionals == 2) {
    settings.output_path = argv[first_positional + 1];
    settings.wav_output = ends_with_wav(settings.output_path) || settings.force_wav;
  } else {
    // Playback is always 16-bit PCM, at 48 kHz unless a rate was asked for.
    settings.wav_output = false;
    settings.float_output = false;
    if (settings.rate == 0) settings.rate = 48000;
  }
  if (settings.float_output) settings.dither = false;

  run.status = convert(settings, run, setup);
  release_run(settings, run, setup);
  return run.status;
}

int decoder_main(int argc, char** argv, RunMessageReceiver& receiver, const RunSetup& setup) {
  const RunMessageScope scope(&receiver);
  return decoder_main(argc, argv, setup);
}

int decoder_main(int argc, char** argv, RunMessageReceiver& receiver) {
  const RunMessageScope scope(&receiver);
  return decoder_main(argc, argv, RunSetup{});
}

int decoder_main(int argc, char** argv) {
  return decoder_main(argc, argv, RunSetup{});
}

namespace {

// What a run's arguments ask for, read from a copy (the scanner reorders the vector it is given).
struct ScannedRun {
  std::string input;
  std::string output;
  bool range_log = false;
  bool dithers = false;
  bool wav = false;
};

// False unless the arguments ask for a run of one input into one output.
bool scan_run(int argc, char** argv, ScannedRun* run) {
  std::vector<std::string> copies(argv, argv + argc);
  std::vector<char*> vector;
  for (std::string& copy : copies) vector.push_back(copy.data());
  vector.push_back(nullptr);
  DecodeSettings settings;
  int first_positional = argc;
  if (scan_options(argc, vector.data(), settings, &first_positional, true) != OptionScan::kRun ||
      argc - first_positional != 2) {
    return false;
  }
  run->input = vector[first_positional];
  run->output = vector[first_positional + 1];
  run->range_log = settings.save_range_path != nullptr;
  run->wav = ends_with_wav(run->output.c_str()) || settings.force_wav;
  run->dithers = settings.dither && !settings.float_output;
  return true;
}

}  // namespace

bool engine_run_files(int argc, char** argv, std::string* input, std::string* output) {
  ScannedRun run;
  if (!scan_run(argc, argv, &run) || run.range_log) return false;
  // Standard streams, and a file: URL, are read as the run by names reads them.
  if (run.input == "-" || run.output == "-" || !file_exists(run.input.c_str())) return false;
  *input = run.input;
  *output = run.output;
  return true;
}

bool engine_run_output_form(int argc, char** argv, bool* dithers, bool* wav) {
  ScannedRun run;
  if (!scan_run(argc, argv, &run)) return false;
  *wav = run.wav;
  *dithers = run.dithers;
  return true;
}

bool engine_names_are_safe(const char* input_path, const char* output_path) {
  DecodeSettings settings;
  settings.input_path = input_path;
  settings.output_path = output_path;
  return outputs_are_safe(settings);
}

void engine_input_unopened(const char* path, int error) {
  engine_fail(RunFailure::kInputUnreadable, error, "Failed to open '%s'.\n", path);
}

void engine_output_unopened(const char* path, OutputRefusal refusal) {
  switch (refusal) {
    case OutputRefusal::kIsInput:
      engine_fail(RunFailure::kOutputIsInput, 0, "Refusing to overwrite the input file '%s'.\n",
                  path);
      break;
    case OutputRefusal::kIsLink:
      engine_fail(RunFailure::kOutputIsLink, 0,
                  "Refusing to write through the symbolic link '%s'.\n", path);
      break;
    case OutputRefusal::kNotRegular:
      engine_fail(RunFailure::kOutputNotRegular, 0,
                  "Refusing to write to '%s': it is not a regular file.\n", path);
      break;
    case OutputRefusal::kNone:
      // EBUSY: another program (a player) holds the file open where that keeps it.
      engine_fail_system(errno == EBUSY ? RunFailure::kOutputInUse : RunFailure::kOutputUnwritable,
                         errno, path);
      break;
  }
}

int engine_end_output(OutputFile* file, const char* path, OutputEnd end, int status) {
  // What a run that writes by name does at its end, after its own stream's close.
  if (output_file_close(file, end != OutputEnd::kDiscard) != 0 && status == 0) {
    engine_fail(RunFailure::kOutputUnwritable, errno, "Error writing to the output file.\n");
    status = 1;
    if (end == OutputEnd::kKeep) end = OutputEnd::kKeepUnlessOlder;
  }
  return put_output_in_place(file, path, end, status);
}
