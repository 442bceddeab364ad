/*
 * Turns a Words value (an id, its numbers and perhaps an argument) into one finished UTF-16
 * sentence. The HINSTANCE overload wraps the resource loader as a StringTable and hands over to
 * the table overload, so a table from elsewhere goes through the same steps. There word_shape()
 * says which numbers count, plural_form() chooses between the two string ids of a counted text,
 * and fill_pattern() sets the values into the pattern. window_details() lends the same path to
 * details_text() as a callback.
 */
#include "window_language.h"

#include "resource.h"
#include "wide_text.h"
#include "word_shape.h"

namespace {

// A string of the table as the loader picks it; empty when it has none.
std::wstring loaded(HINSTANCE instance, UINT id) {
  // Read in place: a length of 0 asks for a pointer into the resource itself.
  const wchar_t* text = nullptr;
  // With a buffer size of 0 LoadStringW stores an address where the characters would go, so
  // `&text` is passed as though it were the buffer; the result is the string's length in
  // characters.
  const int length = LoadStringW(instance, id, reinterpret_cast<wchar_t*>(&text), 0);
  if (length <= 0 || text == nullptr) return {};
  // Strings in a resource need not end in a null character, so the copy has to go by length.
  return std::wstring(text, static_cast<size_t>(length));
}

// The form the table's own rule gives `count`.
int form_for(const StringTable& table, size_t count) {
  return plural_form(table(IDS_PLURAL_RULE), count);
}

}  // namespace

// A rule that is neither of the two compared here, an empty one from a table without the string
// included, counts as one for 1 only. For a count of 0, "n<=1" gives form 0, while "n=1" and
// "none" give form 1.
int plural_form(std::wstring_view rule, size_t count) {
  if (rule == L"n<=1") return count <= 1 ? 0 : 1;
  if (rule == L"none") return 1;
  return count == 1 ? 0 : 1;
}

UINT words_string_id(WordId id, int form) {
  switch (id) {
    case WordId::kConversionComplete: return IDS_CONVERSION_COMPLETE;
    case WordId::kNoOpusFiles: return IDS_NO_OPUS_FILES;
    case WordId::kFileFailed: return IDS_ONE_FILE_FAILED;
    case WordId::kFileNotConvertedNotFound: return IDS_PASSED_OVER_NOT_FOUND;
    case WordId::kFileNotConvertedLinkToNothing: return IDS_PASSED_OVER_DANGLING;
    case WordId::kFileNotConvertedNotRegular: return IDS_PASSED_OVER_NOT_REGULAR;
    case WordId::kFileNotConvertedNotOpus: return IDS_PASSED_OVER_NOT_OPUS;
    case WordId::kFileNotConvertedOpusWithoutOpusName: return IDS_PASSED_OVER_OPUS_NAMED_OTHERWISE;
    case WordId::kFileNotConvertedNameTooLong: return IDS_PASSED_OVER_NAME_TOO_LONG;
    case WordId::kFileDamaged: return IDS_ONE_FILE_DAMAGED;
    case WordId::kFilesDamaged:
      return form == 0 ? IDS_SOME_FILES_DAMAGED_ONE : IDS_SOME_FILES_DAMAGED_OTHER;
    case WordId::kFilesFailed:
      return form == 0 ? IDS_SOME_FILES_FAILED_ONE : IDS_SOME_FILES_FAILED_OTHER;
    case WordId::kFilesFailedAndDamaged:
      return form == 0 ? IDS_FAILED_AND_DAMAGED_ONE : IDS_FAILED_AND_DAMAGED_OTHER;
    case WordId::kPlaceInBatch: return IDS_PLACE_IN_BATCH;
    case WordId::kNoConverterMessage: return IDS_NO_CONVERTER_MESSAGE;
    case WordId::kConvertedWithDamage: return IDS_DETAIL_DAMAGE_LEFT_OUT;
    case WordId::kOlderFileKept: return IDS_DETAIL_OLDER_FILE_KEPT;
    case WordId::kLinesLeftOut:
      return form == 0 ? IDS_DETAIL_LINES_LEFT_OUT_ONE : IDS_DETAIL_LINES_LEFT_OUT_OTHER;
    case WordId::kPassedOverNotFound: return IDS_DETAIL_NOT_FOUND;
    case WordId::kPassedOverLinkToNothing: return IDS_DETAIL_DANGLING;
    case WordId::kPassedOverNotRegular: return IDS_DETAIL_NOT_REGULAR;
    case WordId::kPassedOverNotOpus: return IDS_DETAIL_NOT_OPUS;
    case WordId::kPassedOverOpusWithoutOpusName: return IDS_DETAIL_OPUS_NAMED_OTHERWISE;
    case WordId::kPassedOverNameTooLong: return IDS_DETAIL_NAME_TOO_LONG;
    case WordId::kNoSuchFile: return IDS_REASON_NO_SUCH_FILE;
    case WordId::kInputPermission: return IDS_REASON_INPUT_PERMISSION;
    case WordId::kInputIsFolder: return IDS_REASON_INPUT_IS_FOLDER;
    case WordId::kInputUnreadable: return IDS_REASON_INPUT_UNREADABLE;
    case WordId::kInputUnreadableWhy: return IDS_REASON_INPUT_UNREADABLE_WHY;
    case WordId::kNotOggOpus: return IDS_REASON_NOT_OGG_OPUS;
    case WordId::kDamagedHeader: return IDS_REASON_DAMAGED_HEADER;
    case WordId::kNewerVersion: return IDS_REASON_NEWER_VERSION;
    case WordId::kChannelLayout: return IDS_REASON_CHANNEL_LAYOUT;
    case WordId::kDamagedAudio: return IDS_REASON_DAMAGED_AUDIO;
    case WordId::kChannelsChange: return IDS_REASON_CHANNELS_CHANGE;
    case WordId::kOutputIsInput: return IDS_REASON_OUTPUT_IS_INPUT;
    case WordId::kDiskFull: return IDS_REASON_DISK_FULL;
    case WordId::kOutputTooLarge: return IDS_REASON_OUTPUT_TOO_LARGE;
    case WordId::kOutputPermission: return IDS_REASON_OUTPUT_PERMISSION;
    case WordId::kReadOnlyDisk: return IDS_REASON_READ_ONLY_DISK;
    case WordId::kOutputIsFolder: return IDS_REASON_OUTPUT_IS_FOLDER;
    case WordId::kOutputUnwritable: return IDS_REASON_OUTPUT_UNWRITABLE;
    case WordId::kOutputUnwritableWhy: return IDS_REASON_OUTPUT_UNWRITABLE_WHY;
    case WordId::kOutOfMemory: return IDS_REASON_OUT_OF_MEMORY;
    case WordId::kOutputIsLink: return IDS_REASON_OUTPUT_IS_LINK;
    case WordId::kOutputNotRegular: return IDS_REASON_OUTPUT_NOT_REGULAR;
    case WordId::kOutputInUse: return IDS_REASON_OUTPUT_IN_USE;
    case WordId::kDecoderStopped: return IDS_REASON_DECODER_STOPPED;
    case WordId::kNeitherSwitchNorPath: return IDS_NEITHER_SWITCH_NOR_PATH;
    case WordId::kArgumentNotFound: return IDS_ARGUMENT_NOT_FOUND;
  }
  // Reached by a value without a case above; window_words() then asks the table for string 0.
  return 0;
}

UINT damaged_clause_string_id(int form) {
  return form == 0 ? IDS_DAMAGED_CLAUSE_ONE : IDS_DAMAGED_CLAUSE_OTHER;
}

std::wstring window_words(HINSTANCE instance, const Words& words) {
  return window_words([instance](UINT id) { return loaded(instance, id); }, words);
}

// Two numbers can take different forms in one text. For kFilesFailedAndDamaged with numbers {1, 5,
// 2} under "n=1", the 1 picks the sentence's "one" pattern, 1 and 5 go in as plain digits, and the
// 2 first fills the clause's "other" pattern, whose whole text becomes %3.
std::wstring window_words(const StringTable& table, const Words& words) {
  const WordShape shape = word_shape(words.id);
  const auto pattern = [&](UINT id) { return to_utf8(table(id)); };
  // The table's own form for the counted number; every number shown fills its place in order
  // (%1, %2, ...), the clause its number's, then the argument.
  const int form = shape.counted ? form_for(table, words.numbers[*shape.counted]) : 0;
  std::vector<std::string> arguments;
  for (size_t slot = 0; slot < shape.numbers; ++slot) {
    const std::string number = std::to_string(words.numbers[slot]);
    // An empty optional is unequal to any slot, so a text without a clause gets plain digits
    // throughout.
    if (slot != shape.clause) {
      arguments.push_back(number);
      continue;
    }
    arguments.push_back(fill_pattern(
        pattern(damaged_clause_string_id(form_for(table, words.numbers[slot]))), {number}));
  }
  if (shape.argument) arguments.push_back(words.argument);
  // fill_pattern() works on UTF-8, hence the conversion of the pattern before and of the result
  // after.
  return to_wide(fill_pattern(pattern(words_string_id(words.id, form)), arguments));
}

std::wstring window_details(HINSTANCE instance, const std::vector<DetailsEntry>& entries) {
  return to_wide(details_text(
      entries, [instance](const Words& words) { return to_utf8(window_words(instance, words)); }));
}
