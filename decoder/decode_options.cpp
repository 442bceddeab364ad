/*
 * Turns an argument vector into DecodeSettings with getopt_long, and prints the usage text and
 * version banner. decoder_main scans its real arguments here; scan_run scans a copy with silent
 * set, to learn what a run would do. Both take the same path, so their results agree. The scanner
 * keeps its place in process-wide variables (optind, opterr, optarg), so two scans must not
 * overlap.
 */
#include "decode_options.h"

#include <getopt.h>
#include <opus/opus.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine_messages.h"
#include "shared_state.h"

namespace {

// Each entry needs a row in kLongOptions and a case in scan_options; the values serve only to tie
// the two together.
enum LongOption {
  kHelp,
  kQuiet,
  kVersion,
  kVersionShort,
  kRate,
  kForceStereo,
  kGain,
  kNoDither,
  kFloat,
  kForceWav,
  kPacketLoss,
  kSaveRange,
};

// Distinct values per option, so that a prefix shared by two options is reported as ambiguous.
constexpr int kFirstLongValue = 256;

// With a null flag pointer, getopt_long returns the last column: --rate gives 256 + 4 = 260, clear
// of every character code. The all-zero row ends the table.
const option kLongOptions[] = {
    {"help", no_argument, nullptr, kFirstLongValue + kHelp},
    {"quiet", no_argument, nullptr, kFirstLongValue + kQuiet},
    {"version", no_argument, nullptr, kFirstLongValue + kVersion},
    {"version-short", no_argument, nullptr, kFirstLongValue + kVersionShort},
    {"rate", required_argument, nullptr, kFirstLongValue + kRate},
    {"force-stereo", no_argument, nullptr, kFirstLongValue + kForceStereo},
    {"gain", required_argument, nullptr, kFirstLongValue + kGain},
    {"no-dither", no_argument, nullptr, kFirstLongValue + kNoDither},
    {"float", no_argument, nullptr, kFirstLongValue + kFloat},
    {"force-wav", no_argument, nullptr, kFirstLongValue + kForceWav},
    {"packet-loss", required_argument, nullptr, kFirstLongValue + kPacketLoss},
    {"save-range", required_argument, nullptr, kFirstLongValue + kSaveRange},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

// Options apply in order, so a repeated one overrides the earlier value, and help or version ends
// the scan before later arguments are looked at. *first_positional is written only for kRun; on
// other results settings may be partly filled.
OptionScan scan_options(int argc, char** argv, DecodeSettings& settings, int* first_positional,
                        bool silent) {
  // optind = 0 makes glibc re-initialise completely, including a half-scanned "-hV" cluster.
  optind = 0;
  opterr = silent ? 0 : 1;
  // The shared flag can only switch quiet on; no option switches it off again.
  if (runs_quiet.load()) settings.quiet = true;
  for (;;) {
    int index = -1;
    const int c = getopt_long(argc, argv, "hV", kLongOptions, &index);
    // By now glibc has moved the positionals behind the options in argv itself.
    if (c == -1) break;
    if (c == 'h') {
      if (!silent) print_usage();
      return OptionScan::kExitSuccess;
    }
    if (c == 'V') {
      if (!silent) print_version();
      return OptionScan::kExitSuccess;
    }
    // What remains below 256 is '?', returned for an unknown or ambiguous option or a missing
    // argument.
    if (c < kFirstLongValue) {
      if (!silent) print_usage();
      return OptionScan::kExitFailure;
    }
    switch (c - kFirstLongValue) {
      case kHelp:
        if (!silent) print_usage();
        return OptionScan::kExitSuccess;
      case kVersion:
      case kVersionShort:
        if (!silent) print_version();
        return OptionScan::kExitSuccess;
      case kQuiet: settings.quiet = true; break;
      // Text without a number gives 0, which still means the stream's own rate; decide_rate checks
      // the range later.
      case kRate: settings.rate = std::atoi(optarg); break;
      case kForceStereo: settings.force_stereo = true; break;
      case kGain:
        // An infinite value passes here, since gain_offset_q8 clamps it: +inf becomes 32767 steps.
        settings.gain_db = static_cast<float>(std::atof(optarg));
        // No level to clamp NaN to: refused rather than guessed.
        if (std::isnan(settings.gain_db)) {
          if (silent) return OptionScan::kExitFailure;
          engine_message("Error: --gain needs a number of dB, not '%s'.\n", optarg);
          return OptionScan::kExitFailure;
        }
        break;
      case kNoDither: settings.dither = false; break;
      case kFloat: settings.float_output = true; break;
      case kForceWav: settings.force_wav = true; break;
      case kPacketLoss: settings.packet_loss_percent = static_cast<float>(std::atof(optarg)); break;
      // Only the pointer is kept, so the argument strings must outlive settings.
      case kSaveRange: settings.save_range_path = optarg; break;
      default: break;
    }
  }
  *first_positional = optind;
  return OptionScan::kRun;
}

void print_usage() {
  std::printf("Usage: ravelin [options] input [output]\n");
  std::printf("\n");
  std::printf("Decode audio in Opus format to Wave or raw PCM\n");
  std::printf("\n");
  std::printf("input can be:\n");
  std::printf("  file:filename.opus   Opus URL\n");
  std::printf("  filename.opus        Opus file\n");
  std::printf("  -                    stdin\n");
  std::printf("\n");
  std::printf("output can be:\n");
  std::printf("  filename.wav         Wave file\n");
  std::printf("  filename.*           Raw PCM file (any extension other than .wav)\n");
  std::printf("  -                    stdout (raw; unless --force-wav)\n");
  std::printf("  (default)            Play audio\n");
  std::printf("\n");
  std::printf("Options:\n");
  std::printf(" -h, --help            Show this help\n");
  std::printf(" -V, --version         Show version information\n");
  std::printf(" --quiet               Suppress program output\n");
  std::printf(" --rate n              Force decoding at sampling rate n Hz\n");
  std::printf(" --force-stereo        Force decoding to stereo\n");
  std::printf(" --gain n              Adjust output volume n dB (negative is quieter)\n");
  std::printf(" --no-dither           Do not dither 16-bit output\n");
  std::printf(" --float               Output 32-bit floating-point samples\n");
  std::printf(" --force-wav           Force Wave header on output\n");
  // The doubled percent sign prints as one, because this text is a printf format.
  std::printf(" --packet-loss n       Simulate n %% random packet loss\n");
  std::printf(" --save-range file     Save check values for every frame to a file\n");
  std::printf("\n");
}

void print_version() {
  std::printf("ravelin %s (Veltrane, %s)\n", VELTRANE_VERSION, opus_get_version_string());
}
