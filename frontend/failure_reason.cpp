#include "failure_reason.h"

#include <cerrno>
#include <system_error>

namespace {

// The system's own words, for an error that has no sentence of ours.
std::string in_brackets(int system_error) {
  if (system_error == 0) return {};
  return " (" + std::generic_category().message(system_error) + ")";
}

std::string input_words(int system_error) {
  switch (system_error) {
    case ENOENT: return "No such file: it was moved or deleted.";
    case EACCES:
    case EPERM: return "Permission denied: the file may not be read.";
    case EISDIR: return "It is a folder, not a file.";
    default: return "The file could not be read" + in_brackets(system_error) + ".";
  }
}

std::string output_words(int system_error) {
  switch (system_error) {
    case ENOSPC: return "Disk full: the WAV file could not be written.";
    case EFBIG: return "The WAV file grew too large for its disk.";
    case EACCES:
    case EPERM: return "Permission denied: the WAV file may not be written in this folder.";
    case EROFS: return "The disk is read-only: the WAV file could not be written.";
    case EISDIR: return "A folder has the WAV file's name.";
    default: return "The WAV file could not be written" + in_brackets(system_error) + ".";
  }
}

}  // namespace

std::string failure_reason_text(RunFailure reason, int system_error) {
  switch (reason) {
    case RunFailure::kInputUnreadable: return input_words(system_error);
    case RunFailure::kNotOggOpus: return "Not an Ogg Opus stream.";
    case RunFailure::kDamagedHeader: return "Damaged header: the start of the file is broken.";
    case RunFailure::kUnsupportedVersion:
      return "Made in a newer version of the Opus format, which this program cannot read.";
    case RunFailure::kUnsupportedFeature:
      return "Uses a channel layout that this program cannot decode.";
    case RunFailure::kDamagedAudio: return "Damaged audio data: decoding stopped at the damage.";
    case RunFailure::kChannelCountChanged:
      return "The number of channels changes partway through the file.";
    case RunFailure::kOutputIsInput: return "The WAV file would overwrite the recording itself.";
    case RunFailure::kOutputUnwritable: return output_words(system_error);
    case RunFailure::kOutOfMemory: return "Out of memory.";
    case RunFailure::kOutputIsLink:
      return "The WAV file's name is a symbolic link: nothing was written through it.";
    case RunFailure::kOutputNotRegular:
      return "Something that is not a file (a pipe, a device) has the WAV file's name.";
    case RunFailure::kOutputInUse: return "Another program has the WAV file open.";
    case RunFailure::kDecoderStopped:
      return "The decoder stopped on this file: it may be damaged or crafted; nothing else was "
             "affected.";
    case RunFailure::kOther: return {};
  }
  return {};
}
