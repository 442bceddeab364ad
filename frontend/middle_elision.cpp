#include "middle_elision.h"

#include <algorithm>

namespace {

constexpr char16_t kEllipsis = u'\u2026';
constexpr char16_t kZeroWidthJoiner = u'\u200D';

bool is_low_surrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Marks that belong to the letter before them: combining marks, variation selectors, emoji
// modifiers' trailing halves are covered by the surrogate rule.
bool joins_previous(char16_t unit) {
  return (unit >= 0x0300 && unit <= 0x036F) || (unit >= 0x1AB0 && unit <= 0x1AFF) ||
         (unit >= 0x1DC0 && unit <= 0x1DFF) || (unit >= 0x20D0 && unit <= 0x20FF) ||
         (unit >= 0xFE00 && unit <= 0xFE0F) || (unit >= 0xFE20 && unit <= 0xFE2F) ||
         unit == kZeroWidthJoiner || unit == 0x3099 || unit == 0x309A;
}

bool is_digit(char16_t unit) {
  // ASCII and full-width digits: the counts a translation may write.
  return (unit >= u'0' && unit <= u'9') || (unit >= 0xFF10 && unit <= 0xFF19);
}

}  // namespace

std::vector<size_t> letter_starts(std::u16string_view text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0) {
      if (is_low_surrogate(text[i]) && !is_low_surrogate(text[i - 1])) continue;
      if (joins_previous(text[i])) continue;
      // The letter after a joiner belongs to the joined sequence.
      if (text[i - 1] == kZeroWidthJoiner) continue;
      if (is_low_surrogate(text[i - 1]) && i >= 2 && text[i - 2] == kZeroWidthJoiner) continue;
    }
    starts.push_back(i);
  }
  return starts;
}

std::u16string fit_name_and_place(std::u16string_view name, std::u16string_view place, int width,
                                  const TextWidth& measure) {
  std::u16string tail;
  if (!place.empty()) {
    // Built letter by letter: assigning a literal here trips a false -Wrestrict in GCC 12.
    tail.push_back(u' ');
    tail.append(place);
  }
  std::u16string whole(name);
  whole += tail;
  if (measure(whole) <= width) return whole;

  std::vector<size_t> starts = letter_starts(name);
  starts.push_back(name.size());
  const size_t letters = starts.size() - 1;
  // `kept` letters: the first half (rounded up) from the name's start, the rest from its end.
  const auto elided = [&](size_t kept) {
    const size_t head = (kept + 1) / 2;
    const size_t end = kept - head;
    std::u16string text(name.substr(0, starts[head]));
    text += kEllipsis;
    text += name.substr(starts[letters - end]);
    text += tail;
    return text;
  };
  // The most letters that fit: more letters are never narrower.
  size_t low = 0;
  size_t high = letters == 0 ? 0 : letters - 1;
  while (low < high) {
    const size_t middle = (low + high + 1) / 2;
    if (measure(elided(middle)) <= width)
      low = middle;
    else
      high = middle - 1;
  }
  return elided(low);
}

std::u16string fit_message(std::u16string_view text, int width, const TextWidth& measure) {
  if (measure(text) <= width) return std::u16string(text);
  std::vector<size_t> starts = letter_starts(text);
  starts.push_back(text.size());
  const size_t letters = starts.size() - 1;
  const auto holds_digit = [&](size_t letter) {
    for (size_t unit = starts[letter]; unit < starts[letter + 1]; ++unit)
      if (is_digit(text[unit])) return true;
    return false;
  };
  // The stretches of letters without a digit, and how many letters each has given up.
  struct Stretch {
    size_t begin;
    size_t end;
    size_t removed = 0;
    size_t left() const { return end - begin - removed; }
  };
  std::vector<Stretch> stretches;
  for (size_t letter = 0; letter < letters;) {
    if (holds_digit(letter)) {
      ++letter;
      continue;
    }
    const size_t begin = letter;
    while (letter < letters && !holds_digit(letter)) ++letter;
    stretches.push_back({begin, letter});
  }

  std::vector<bool> gone(letters, false);
  const auto shown = [&] {
    std::u16string result;
    for (size_t letter = 0; letter < letters; ++letter) {
      if (!gone[letter]) {
        result.append(text.substr(starts[letter], starts[letter + 1] - starts[letter]));
      } else if (letter == 0 || !gone[letter - 1]) {
        result += kEllipsis;
      }
    }
    return result;
  };
  std::u16string result(text);
  for (;;) {
    // One letter more from the middle of the stretch with the most left (the earlier of equal
    // ones), so the message shortens evenly; each keeps its first and last letter, so the
    // message still begins and ends as it does.
    Stretch* longest = nullptr;
    for (Stretch& stretch : stretches)
      if (stretch.left() > 2 && (longest == nullptr || stretch.left() > longest->left()))
        longest = &stretch;
    if (longest == nullptr) return result;
    ++longest->removed;
    const size_t head = (longest->left() + 1) / 2;
    for (size_t letter = longest->begin; letter < longest->end; ++letter)
      gone[letter] =
          letter >= longest->begin + head && letter < longest->begin + head + longest->removed;
    result = shown();
    if (measure(result) <= width) return result;
  }
}
