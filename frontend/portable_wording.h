// What toolkit-free code tells a window, as ids with their arguments (counts, places, names, the
// system's own words), never as sentences: each window words an id from its own catalogue, with
// its language's plural forms, so no window ever reads a text back. The window program's
// standard error and the command-line converter keep their English of their own.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class WordId {
  // The status line and the batch's last word.
  kConversionComplete,
  kNoOpusFiles,
  kFileFailed,  // the batch's one file failed
  // The batch's one file was passed over, for the reason named.
  kFileNotConvertedNotFound,
  kFileNotConvertedLinkToNothing,
  kFileNotConvertedNotRegular,
  kFileNotConvertedNotOpus,
  kFileNotConvertedOpusWithoutOpusName,
  kFileNotConvertedNameTooLong,
  kFileDamaged,   // the batch's one file converted with damage
  kFilesDamaged,  // numbers: damaged, files in the batch (the form follows damaged)
  kFilesFailed,   // numbers: not converted, files in the batch (the form follows the first)
  kFilesFailedAndDamaged,  // numbers: not converted, files in the batch, damaged
  kPlaceInBatch,           // numbers: the file's place, files in the batch
  // The Details' own lines.
  kNoConverterMessage,
  kConvertedWithDamage,
  kOlderFileKept,
  kLinesLeftOut,  // numbers: lines of the engine's messages left out where it stands
  kPassedOverNotFound,
  kPassedOverLinkToNothing,
  kPassedOverNotRegular,
  kPassedOverNotOpus,
  kPassedOverOpusWithoutOpusName,
  kPassedOverNameTooLong,
  // Why a run failed (failure_reason.h); the "...Why" ones carry the system's own words.
  kNoSuchFile,
  kInputPermission,
  kInputIsFolder,
  kInputUnreadable,
  kInputUnreadableWhy,
  kNotOggOpus,
  kDamagedHeader,
  kNewerVersion,
  kChannelLayout,
  kDamagedAudio,
  kChannelsChange,
  kOutputIsInput,
  kDiskFull,
  kOutputTooLarge,
  kOutputPermission,
  kReadOnlyDisk,
  kOutputIsFolder,
  kOutputUnwritable,
  kOutputUnwritableWhy,
  kOutOfMemory,
  kOutputIsLink,
  kOutputNotRegular,
  kOutputInUse,
  kDecoderStopped,
  // What the command line gave that the program cannot act on; the argument as given.
  kNeitherSwitchNorPath,
  kArgumentNotFound,
};
// One past the last id: what a catalogue test walks.
inline constexpr size_t kWordIdCount = static_cast<size_t>(WordId::kArgumentNotFound) + 1;

// Why a file the user named was not tried.
enum class PassOverReason {
  kNotFound,
  kLinkToNothing,
  kNotRegularFile,
  kNotOpusRecording,
  kOpusWithoutOpusName,  // Opus content under another name: its output name could be its own
  kNameTooLong,          // longer than the queue can hold whole
};

// One text for a window to word.
struct Words {
  WordId id = WordId::kConversionComplete;
  std::array<size_t, 3> numbers{};  // the counts and places the text names, in the order above
  std::string argument;             // a name, an argument as given, or the system's own words

  bool operator==(const Words&) const = default;
};

// The last word and the Details line for a file passed over for `reason`.
WordId passed_over_last_word(PassOverReason reason);
WordId passed_over_detail(PassOverReason reason);

// A window's wording of one text, in UTF-8 on one line.
using WordsInLanguage = std::function<std::string(const Words&)>;

// Puts the arguments in a pattern's placeholders %1..%9 in one pass: an argument holding "%2"
// stays as it is.
std::string fill_pattern(std::string_view pattern, const std::vector<std::string>& arguments);
