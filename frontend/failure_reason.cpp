/*
 * Turns a run's failure into a wording id. Most reasons map straight to one text, while unreadable
 * input and unwritable output are first narrowed by the errno. The system's message is attached
 * only when that errno is nonzero and has no case of its own.
 */
#include "failure_reason.h"

#include <cerrno>
#include <system_error>

namespace {

Words said(WordId id) {
  return Words{id, {}, {}};
}

// An error with no text of ours: the system's own words go with it.
Words with_system_words(WordId plain, WordId why, int system_error) {
  // With 0 there is no cause to quote, and message(0) would speak of success beside a failure.
  if (system_error == 0) return said(plain);
  // The generic category reads the number as an errno; the system category would take it for a
  // Win32 code on Windows.
  return Words{why, {}, std::generic_category().message(system_error)};
}

Words input_words(int system_error) {
  switch (system_error) {
    case ENOENT: return said(WordId::kNoSuchFile);
    case EACCES:
    case EPERM: return said(WordId::kInputPermission);
    case EISDIR: return said(WordId::kInputIsFolder);
    default:
      return with_system_words(WordId::kInputUnreadable, WordId::kInputUnreadableWhy, system_error);
  }
}

// ENOENT has no case here, unlike for input, so it gives kOutputUnwritableWhy with the system's
// message.
Words output_words(int system_error) {
  switch (system_error) {
    case ENOSPC: return said(WordId::kDiskFull);
    case EFBIG: return said(WordId::kOutputTooLarge);
    case EACCES:
    case EPERM: return said(WordId::kOutputPermission);
    case EROFS: return said(WordId::kReadOnlyDisk);
    case EISDIR: return said(WordId::kOutputIsFolder);
    default:
      return with_system_words(WordId::kOutputUnwritable, WordId::kOutputUnwritableWhy,
                               system_error);
  }
}

}  // namespace

std::optional<Words> failure_reason_words(RunFailure reason, int system_error) {
  switch (reason) {
    case RunFailure::kInputUnreadable: return input_words(system_error);
    case RunFailure::kNotOggOpus: return said(WordId::kNotOggOpus);
    case RunFailure::kDamagedHeader: return said(WordId::kDamagedHeader);
    case RunFailure::kUnsupportedVersion: return said(WordId::kNewerVersion);
    case RunFailure::kUnsupportedFeature: return said(WordId::kChannelLayout);
    case RunFailure::kDamagedAudio: return said(WordId::kDamagedAudio);
    case RunFailure::kChannelCountChanged: return said(WordId::kChannelsChange);
    case RunFailure::kOutputIsInput: return said(WordId::kOutputIsInput);
    case RunFailure::kOutputUnwritable: return output_words(system_error);
    case RunFailure::kOutOfMemory: return said(WordId::kOutOfMemory);
    case RunFailure::kOutputIsLink: return said(WordId::kOutputIsLink);
    case RunFailure::kOutputNotRegular: return said(WordId::kOutputNotRegular);
    case RunFailure::kOutputInUse: return said(WordId::kOutputInUse);
    case RunFailure::kDecoderStopped: return said(WordId::kDecoderStopped);
    case RunFailure::kOther: return std::nullopt;
  }
  // Reached only by a value outside the cases above; without a default, compilers can warn when a
  // new enumerator lacks one.
  return std::nullopt;
}
