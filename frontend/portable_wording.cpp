/*
 * Turns the reason a file was passed over into one of two ids, for the batch's last word or for
 * its Details line, and fills the numbered placeholders of a wording pattern.
 */
#include "portable_wording.h"

WordId passed_over_last_word(PassOverReason reason) {
  switch (reason) {
    case PassOverReason::kNotFound: return WordId::kFileNotConvertedNotFound;
    case PassOverReason::kLinkToNothing: return WordId::kFileNotConvertedLinkToNothing;
    case PassOverReason::kNotRegularFile: return WordId::kFileNotConvertedNotRegular;
    case PassOverReason::kNotOpusRecording: return WordId::kFileNotConvertedNotOpus;
    case PassOverReason::kOpusWithoutOpusName: return WordId::kFileNotConvertedOpusWithoutOpusName;
    case PassOverReason::kNameTooLong: return WordId::kFileNotConvertedNameTooLong;
  }
  // Only a value outside the listed reasons gets here; with no default case, a compiler can warn
  // when a new reason is left out.
  return WordId::kFileFailed;
}

WordId passed_over_detail(PassOverReason reason) {
  switch (reason) {
    case PassOverReason::kNotFound: return WordId::kPassedOverNotFound;
    case PassOverReason::kLinkToNothing: return WordId::kPassedOverLinkToNothing;
    case PassOverReason::kNotRegularFile: return WordId::kPassedOverNotRegular;
    case PassOverReason::kNotOpusRecording: return WordId::kPassedOverNotOpus;
    case PassOverReason::kOpusWithoutOpusName: return WordId::kPassedOverOpusWithoutOpusName;
    case PassOverReason::kNameTooLong: return WordId::kPassedOverNameTooLong;
  }
  return WordId::kNoConverterMessage;
}

std::string fill_pattern(std::string_view pattern, const std::vector<std::string>& arguments) {
  std::string text;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '9') {
      // Slot 0 belongs to %1: "%1 of %2" with "3" and "7" gives "3 of 7", while %3 has no argument
      // and stays in the text. Only one digit counts, so "%10" is %1 followed by a 0.
      const size_t slot = static_cast<size_t>(pattern[i + 1] - '1');
      if (slot < arguments.size()) {
        text += arguments[slot];
        ++i;
        continue;
      }
    }
    text += pattern[i];
  }
  return text;
}
