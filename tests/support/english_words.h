// The window's texts in English, written out by hand for the tests of the toolkit-free code: what
// an English window shows for each id, so that those tests read as the user would.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "conversion_batch.h"
#include "portable_wording.h"

namespace test_words {

// Turns the ids that the toolkit-free code passes around into the English sentences that tests
// compare and print. A Words value carries an id, a text argument and numbers; english() looks up
// the id's pattern here and fills its %1, %2 and %3 from the other two. english_details() puts a
// whole batch result through the same path, and the PrintTo hook at the end uses it to make a
// failed comparison readable. Nothing here keeps state, so calls may come in any order.
inline const char* english_pattern(WordId id) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // new WordId that has no text here.
  switch (id) {
    case WordId::kConversionComplete: return "Conversion Complete.";
    case WordId::kNoOpusFiles: return "No Opus files were found.";
    case WordId::kFileFailed: return "The file could not be converted.";
    case WordId::kFileNotConvertedNotFound: return "The file was not converted: not found.";
    case WordId::kFileNotConvertedLinkToNothing:
      return "The file was not converted: a link to a missing file.";
    case WordId::kFileNotConvertedNotRegular:
      return "The file was not converted: not a regular file.";
    case WordId::kFileNotConvertedNotOpus:
      return "The file was not converted: not an Opus recording.";
    case WordId::kFileNotConvertedOpusWithoutOpusName:
      return "The file was not converted: an Opus recording not named .opus.";
    case WordId::kFileNotConvertedNameTooLong: return "The file was not converted: name too long.";
    case WordId::kFileDamaged: return "Converted, but the file had damage.";
    // %1 is the damaged count here, but in kFilesFailedAndDamaged %1 is the failed count and the
    // damaged one moves to %3. The order of Words::numbers therefore depends on the id.
    case WordId::kFilesDamaged: return "Converted, but %1 of %2 files had damage.";
    case WordId::kFilesFailed: return "%1 of %2 files could not be converted.";
    case WordId::kFilesFailedAndDamaged:
      return "%1 of %2 files could not be converted, and %3 had damage.";
    case WordId::kPlaceInBatch: return "(%1 of %2)";
    case WordId::kNoConverterMessage: return "(the converter gave no message)";
    case WordId::kConvertedWithDamage:
      return "Converted with damage: what was missing is left out.";
    case WordId::kOlderFileKept: return "The WAV file that was already there was kept as it was.";
    case WordId::kLinesLeftOut: return "[lines left out here: %1]";
    // The kPassedOver texts give the same six reasons as the kFileNotConverted ones above, without
    // the opening clause. A change of wording in one set usually belongs in the other.
    case WordId::kPassedOverNotFound: return "Not found.";
    case WordId::kPassedOverLinkToNothing: return "A link to a missing file.";
    case WordId::kPassedOverNotRegular: return "Not a regular file.";
    case WordId::kPassedOverNotOpus: return "Not an Opus recording.";
    case WordId::kPassedOverOpusWithoutOpusName: return "An Opus recording not named .opus.";
    case WordId::kPassedOverNameTooLong: return "Name too long.";
    case WordId::kNoSuchFile: return "No such file: it was moved or deleted.";
    case WordId::kInputPermission: return "Permission denied: the file may not be read.";
    case WordId::kInputIsFolder: return "It is a folder, not a file.";
    case WordId::kInputUnreadable: return "The file could not be read.";
    // %1 is text here, taken from Words::argument; the parentheses belong to the pattern.
    case WordId::kInputUnreadableWhy: return "The file could not be read (%1).";
    case WordId::kNotOggOpus: return "Not an Ogg Opus stream.";
    case WordId::kDamagedHeader: return "Damaged header: the start of the file is broken.";
    case WordId::kNewerVersion:
      return "Made in a newer version of the Opus format, which this program cannot read.";
    case WordId::kChannelLayout: return "Uses a channel layout that this program cannot decode.";
    case WordId::kDamagedAudio: return "Damaged audio data: decoding stopped at the damage.";
    case WordId::kChannelsChange: return "The number of channels changes partway through the file.";
    case WordId::kOutputIsInput: return "The WAV file would overwrite the recording itself.";
    case WordId::kDiskFull: return "Disk full: the WAV file could not be written.";
    case WordId::kOutputTooLarge: return "The WAV file grew too large for its disk.";
    case WordId::kOutputPermission:
      return "Permission denied: the WAV file may not be written in this folder.";
    case WordId::kReadOnlyDisk: return "The disk is read-only: the WAV file could not be written.";
    case WordId::kOutputIsFolder: return "A folder has the WAV file's name.";
    case WordId::kOutputUnwritable: return "The WAV file could not be written.";
    case WordId::kOutputUnwritableWhy: return "The WAV file could not be written (%1).";
    case WordId::kOutOfMemory: return "Out of memory.";
    case WordId::kOutputIsLink:
      return "The WAV file's name is a symbolic link: nothing was written through it.";
    case WordId::kOutputNotRegular:
      return "Something that is not a file (a pipe, a device) has the WAV file's name.";
    case WordId::kOutputInUse: return "Another program has the WAV file open.";
    case WordId::kDecoderStopped:
      // The two literals join into one string, so the space after "was" is what separates the
      // words.
      return "The decoder stopped on this file: it may be damaged or crafted; nothing else was "
             "affected.";
    case WordId::kNeitherSwitchNorPath:
      return "\"%1\" is neither a switch nor an existing file or folder.";
    case WordId::kArgumentNotFound: return "\"%1\" was not found.";
  }
  // Reached only by a value that no case handles; the result is then an empty pattern, not a null
  // pointer.
  return "";
}

// The first slot takes either a number or the text argument, depending on the id; the second and
// third are always numbers. An id whose %1 is a count has to be in the list below, or its sentence
// would show the argument instead.
inline std::string english(const Words& words) {
  // For kFilesFailedAndDamaged with numbers 2, 9 and 1, this gives "2 of 9 files could not be
  // converted, and 1 had damage." For kArgumentNotFound, %1 is the argument, so "a.opus" appears
  // between the pattern's own quotes.
  return fill_pattern(
      english_pattern(words.id),
      {words.id == WordId::kPlaceInBatch || words.id == WordId::kFilesFailed ||
               words.id == WordId::kFilesDamaged || words.id == WordId::kFilesFailedAndDamaged ||
               words.id == WordId::kLinesLeftOut
           ? std::to_string(words.numbers[0])
           : words.argument,
       std::to_string(words.numbers[1]), std::to_string(words.numbers[2])});
}

// The worker's batch scenario splits this text at newlines and steps past each one, so it relies
// on the last line ending in a newline too.
inline std::string english_details(const BatchResult& result) {
  // english is handed over as the function that words each entry, so details and single messages
  // get their numbers and arguments filled in by the same rule.
  return details_text(batch_details(result), english);
}

}  // namespace test_words

// Words print as their English text in test failures.
inline void PrintTo(const Words& words, std::ostream* out) {
  *out << "Words #" << static_cast<int>(words.id) << " \"" << test_words::english(words) << "\"";
}
