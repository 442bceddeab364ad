// One decoder run's own message channel. Every message the engine prints still goes to standard
// error, byte for byte; a caller that gives a run a receiver also gets that run's messages, and
// only them, with why the run failed and whether its input was damaged, as data, not as text to
// be read back.
#pragma once

#include <cstdint>
#include <string_view>

// Why a run failed, as far as the engine and the stream library know it.
enum class RunFailure {
  kInputUnreadable,      // the input could not be opened or read; the system's error says why
  kNotOggOpus,           // the input is no Ogg Opus stream
  kDamagedHeader,        // its Opus headers are damaged
  kUnsupportedVersion,   // its headers are of an Opus version this engine does not read
  kUnsupportedFeature,   // it uses a layout the stream library does not decode
  kDamagedAudio,         // its audio could not be decoded past a damaged place
  kChannelCountChanged,  // a chained link has another channel count
  kOutputIsInput,        // the output would overwrite the input
  kOutputUnwritable,     // the output could not be created or written; the system's error says why
  kOutOfMemory,
  kOutputIsLink,      // a name the caller made is a symbolic link: nothing is written through it
  kOutputNotRegular,  // a name the caller made is a pipe, a device or a folder
  kOutputInUse,       // another program holds the output file open (Windows)
  kDecoderStopped,    // the decoding process ended on this file (a crash, its limits)
  kOther,             // said in the messages only (options, playback, the range log)
};

class RunMessageReceiver {
 public:
  virtual ~RunMessageReceiver() = default;
  // Text exactly as it went to standard error: a line, several, or a part of one.
  virtual void message(std::string_view text) = 0;
  // The run is failing, for this reason; said once, before or with its last message.
  // `system_error` is the errno value behind it, or 0.
  virtual void failed(RunFailure reason, int system_error) = 0;
  // The decoder passed over a gap in the input (missing or damaged pages) and went on.
  virtual void damage_passed_over() = 0;
  // The run failed, and the file that was already at the output's name was left as it was.
  virtual void older_file_kept() {}
  // Just before its decode loop: the dither generator's draws the run makes if nothing goes
  // wrong (two for each 16-bit sample it dithers; none for a run that does not dither).
  virtual void draws_planned(uint64_t draws) { static_cast<void>(draws); }
};
