#include "window_language.h"

#include <array>

#include "portable_wording.h"
#include "resource.h"
#include "wide_text.h"

namespace {

struct PatternString {
  std::string_view english;
  UINT id;
};

// Every pattern of portable_wording.cpp that has a string of its own.
constexpr std::array kPatternStrings{
    PatternString{"Conversion Complete.", IDS_CONVERSION_COMPLETE},
    PatternString{"The file could not be converted.", IDS_ONE_FILE_FAILED},
    PatternString{"%1 of %2 files could not be converted.", IDS_SOME_FILES_FAILED},
    PatternString{"%1 (%2 of %3)", IDS_BATCH_PLACE},
    PatternString{"(the converter gave no message)", IDS_NO_CONVERTER_MESSAGE},
    PatternString{"No Opus files were found.", IDS_NO_OPUS_FILES},
    PatternString{"The file was not converted: not found.", IDS_PASSED_OVER_NOT_FOUND},
    PatternString{"The file was not converted: not a regular file.", IDS_PASSED_OVER_NOT_REGULAR},
    PatternString{"The file was not converted: not an Opus recording.", IDS_PASSED_OVER_NOT_OPUS},
    PatternString{"The file was not converted: a link to a missing file.",
                  IDS_PASSED_OVER_DANGLING},
    PatternString{"Converted, but the file had damage.", IDS_ONE_FILE_DAMAGED},
    PatternString{"Converted, but %1 of %2 files had damage.", IDS_SOME_FILES_DAMAGED},
    PatternString{"%1 of %2 files could not be converted, and %3 had damage.",
                  IDS_FAILED_AND_DAMAGED},
    PatternString{"(%1 of %2)", IDS_PLACE_IN_BATCH},
    PatternString{"Converted with damage: what was missing is left out.",
                  IDS_DETAIL_DAMAGE_LEFT_OUT},
    PatternString{"Not found.", IDS_DETAIL_NOT_FOUND},
    PatternString{"Not a regular file.", IDS_DETAIL_NOT_REGULAR},
    PatternString{"Not an Opus recording.", IDS_DETAIL_NOT_OPUS},
    PatternString{"A link to a missing file.", IDS_DETAIL_DANGLING},
    PatternString{"Not an Ogg Opus stream.", IDS_REASON_NOT_OGG_OPUS},
    PatternString{"No such file: it was moved or deleted.", IDS_REASON_NO_SUCH_FILE},
    PatternString{"Damaged header: the start of the file is broken.", IDS_REASON_DAMAGED_HEADER},
    PatternString{"Disk full: the WAV file could not be written.", IDS_REASON_DISK_FULL},
    PatternString{"Permission denied: the file may not be read.", IDS_REASON_INPUT_PERMISSION},
    PatternString{"It is a folder, not a file.", IDS_REASON_INPUT_IS_FOLDER},
    PatternString{"The file could not be read.", IDS_REASON_INPUT_UNREADABLE},
    PatternString{"The file could not be read (%1).", IDS_REASON_INPUT_UNREADABLE_WHY},
    PatternString{"The WAV file grew too large for its disk.", IDS_REASON_OUTPUT_TOO_LARGE},
    PatternString{"Permission denied: the WAV file may not be written in this folder.",
                  IDS_REASON_OUTPUT_PERMISSION},
    PatternString{"The disk is read-only: the WAV file could not be written.",
                  IDS_REASON_READ_ONLY_DISK},
    PatternString{"A folder has the WAV file's name.", IDS_REASON_OUTPUT_IS_FOLDER},
    PatternString{"The WAV file could not be written.", IDS_REASON_OUTPUT_UNWRITABLE},
    PatternString{"The WAV file could not be written (%1).", IDS_REASON_OUTPUT_UNWRITABLE_WHY},
    PatternString{"Made in a newer version of the Opus format, which this program cannot read.",
                  IDS_REASON_NEWER_VERSION},
    PatternString{"Uses a channel layout that this program cannot decode.",
                  IDS_REASON_CHANNEL_LAYOUT},
    PatternString{"Damaged audio data: decoding stopped at the damage.", IDS_REASON_DAMAGED_AUDIO},
    PatternString{"The number of channels changes partway through the file.",
                  IDS_REASON_CHANNELS_CHANGE},
    PatternString{"The WAV file would overwrite the recording itself.", IDS_REASON_OUTPUT_IS_INPUT},
    PatternString{"Out of memory.", IDS_REASON_OUT_OF_MEMORY},
};

PatternTranslator string_table(HINSTANCE instance) {
  return [instance](std::string_view pattern) {
    if (const UINT id = portable_string_id(pattern); id != 0) {
      // Read in place: a length of 0 asks for a pointer into the resource itself.
      const wchar_t* text = nullptr;
      const int length = LoadStringW(instance, id, reinterpret_cast<wchar_t*>(&text), 0);
      if (length > 0 && text != nullptr)
        return to_utf8(std::wstring_view(text, static_cast<size_t>(length)));
    }
    // A text without a string of its own stays English.
    return std::string(pattern);
  };
}

}  // namespace

UINT portable_string_id(std::string_view english_pattern) {
  for (const PatternString& known : kPatternStrings)
    if (known.english == english_pattern) return known.id;
  return 0;
}

std::wstring translated_portable_text(HINSTANCE instance, std::string_view english) {
  return to_wide(reword_portable_text(english, string_table(instance)));
}

std::wstring translated_failure_details(HINSTANCE instance, std::string_view english) {
  return to_wide(reword_failure_details(english, string_table(instance)));
}
