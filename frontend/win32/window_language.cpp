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
};

PatternTranslator string_table(HINSTANCE instance) {
  return [instance](std::string_view pattern) {
    for (const PatternString& known : kPatternStrings) {
      if (known.english != pattern) continue;
      // Read in place: a length of 0 asks for a pointer into the resource itself.
      const wchar_t* text = nullptr;
      const int length = LoadStringW(instance, known.id, reinterpret_cast<wchar_t*>(&text), 0);
      if (length > 0 && text != nullptr)
        return to_utf8(std::wstring_view(text, static_cast<size_t>(length)));
    }
    // A text without a string of its own stays English.
    return std::string(pattern);
  };
}

}  // namespace

std::wstring translated_portable_text(HINSTANCE instance, std::string_view english) {
  return to_wide(reword_portable_text(english, string_table(instance)));
}

std::wstring translated_failure_details(HINSTANCE instance, std::string_view english) {
  return to_wide(reword_failure_details(english, string_table(instance)));
}
