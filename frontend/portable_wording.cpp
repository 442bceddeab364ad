#include "portable_wording.h"

#include <array>
#include <optional>

namespace {

struct KnownPattern {
  std::string_view english;
  // One letter per placeholder, %1 first: 't' any text, 'n' a decimal count. Counts are told
  // apart from text so that a file's own name never reads as a place in the batch.
  std::string_view kinds;
};

// Every one-line text that portable code words for a window (conversion_batch.cpp).
constexpr std::array kLineTexts{
    KnownPattern{"Conversion Complete.", ""},
    KnownPattern{"The file could not be converted.", ""},
    KnownPattern{"%1 of %2 files could not be converted.", "nn"},
    KnownPattern{"%1 (%2 of %3)", "tnn"},
    KnownPattern{"No Opus files were found.", ""},
    KnownPattern{"The file was not converted: not found.", ""},
    KnownPattern{"The file was not converted: not a regular file.", ""},
    KnownPattern{"The file was not converted: not an Opus recording.", ""},
    KnownPattern{"The file was not converted: a link to a missing file.", ""},
    KnownPattern{"Converted, but the file had damage.", ""},
    KnownPattern{"Converted, but %1 of %2 files had damage.", "nn"},
    KnownPattern{"%1 of %2 files could not be converted, and %3 had damage.", "nnn"},
    KnownPattern{"(%1 of %2)", "nn"},
};

// Lines of the failures' details that are ours, not the engine's: the passed-over reasons of
// conversion_batch.cpp and every sentence of failure_reason.cpp.
constexpr std::array kDetailTexts{
    KnownPattern{"(the converter gave no message)", ""},
    KnownPattern{"Converted with damage: what was missing is left out.", ""},
    KnownPattern{"Not found.", ""},
    KnownPattern{"Not a regular file.", ""},
    KnownPattern{"Not an Opus recording.", ""},
    KnownPattern{"A link to a missing file.", ""},
    KnownPattern{"Not an Ogg Opus stream.", ""},
    KnownPattern{"No such file: it was moved or deleted.", ""},
    KnownPattern{"Damaged header: the start of the file is broken.", ""},
    KnownPattern{"Disk full: the WAV file could not be written.", ""},
    KnownPattern{"Permission denied: the file may not be read.", ""},
    KnownPattern{"It is a folder, not a file.", ""},
    KnownPattern{"The file could not be read.", ""},
    KnownPattern{"The file could not be read (%1).", "t"},
    KnownPattern{"The WAV file grew too large for its disk.", ""},
    KnownPattern{"Permission denied: the WAV file may not be written in this folder.", ""},
    KnownPattern{"The disk is read-only: the WAV file could not be written.", ""},
    KnownPattern{"A folder has the WAV file's name.", ""},
    KnownPattern{"The WAV file could not be written.", ""},
    KnownPattern{"The WAV file could not be written (%1).", "t"},
    KnownPattern{"Made in a newer version of the Opus format, which this program cannot read.", ""},
    KnownPattern{"Uses a channel layout that this program cannot decode.", ""},
    KnownPattern{"Damaged audio data: decoding stopped at the damage.", ""},
    KnownPattern{"The number of channels changes partway through the file.", ""},
    KnownPattern{"The WAV file would overwrite the recording itself.", ""},
    KnownPattern{"Out of memory.", ""},
};

bool is_count(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Matches `text` against `pattern` from its place `at` on; earlier placeholders take the longest
// text that still lets the rest match, so a name holding " (" keeps it.
bool match_from(std::string_view pattern, std::string_view kinds, std::string_view text,
                std::vector<std::string>& arguments) {
  if (pattern.empty()) return text.empty();
  if (pattern.size() >= 2 && pattern[0] == '%' && pattern[1] >= '1' && pattern[1] <= '9') {
    const size_t slot = static_cast<size_t>(pattern[1] - '1');
    if (slot >= kinds.size()) return false;
    if (arguments.size() <= slot) arguments.resize(slot + 1);
    for (size_t length = text.size(); length >= 1; --length) {
      const std::string_view candidate = text.substr(0, length);
      if (kinds[slot] == 'n' && !is_count(candidate)) continue;
      arguments[slot] = std::string(candidate);
      if (match_from(pattern.substr(2), kinds, text.substr(length), arguments)) return true;
    }
    return false;
  }
  if (text.empty() || text[0] != pattern[0]) return false;
  return match_from(pattern.substr(1), kinds, text.substr(1), arguments);
}

template <size_t N>
std::optional<std::string> reword_known(std::string_view text,
                                        const std::array<KnownPattern, N>& patterns,
                                        const PatternTranslator& translate) {
  for (const KnownPattern& known : patterns) {
    std::vector<std::string> arguments;
    if (match_from(known.english, known.kinds, text, arguments))
      return fill_pattern(translate(known.english), arguments);
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string_view> portable_patterns() {
  std::vector<std::string_view> patterns;
  for (const KnownPattern& known : kLineTexts) patterns.push_back(known.english);
  for (const KnownPattern& known : kDetailTexts) patterns.push_back(known.english);
  return patterns;
}

std::string fill_pattern(std::string_view pattern, const std::vector<std::string>& arguments) {
  std::string text;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' &&
        pattern[i + 1] <= '9') {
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

std::string reword_portable_text(std::string_view text, const PatternTranslator& translate) {
  if (std::optional<std::string> reworded = reword_known(text, kLineTexts, translate))
    return *reworded;
  return std::string(text);
}

std::string reword_failure_details(std::string_view details, const PatternTranslator& translate) {
  std::string result;
  size_t start = 0;
  while (start < details.size()) {
    size_t end = details.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = details.size();
    const std::string_view line = details.substr(start, end - start);
    const size_t indent = line.find_first_not_of(' ');
    std::optional<std::string> reworded;
    if (indent != 0 && indent != std::string_view::npos)
      reworded = reword_known(line.substr(indent), kDetailTexts, translate);
    if (reworded) {
      result += line.substr(0, indent);
      result += *reworded;
    } else {
      result += line;
    }
    if (!last) result += '\n';
    start = end + 1;
  }
  return result;
}
