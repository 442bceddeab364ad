// The name under which an output is written before it takes its target's place: hidden, beside
// the target, ".NAME.part". The same rule on every system, in the system's own text units: bytes
// of UTF-8 where names are bytes, UTF-16 units where they are UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

// The longest name of one folder entry, in the system's units, on the file systems we write to.
inline constexpr size_t kFolderEntryMax = 255;

namespace temporary_name_detail {

template <class Char>
std::basic_string<Char> from_ascii(std::string_view text) {
  return std::basic_string<Char>(text.begin(), text.end());
}

// A unit that continues a character: a UTF-8 continuation byte or the low half of a UTF-16 pair.
template <class Char>
bool continues_character(Char unit) {
  if constexpr (sizeof(Char) == 1) {
    return (static_cast<unsigned char>(unit) & 0xC0) == 0x80;
  } else {
    const auto value = static_cast<std::make_unsigned_t<Char>>(unit);
    return value >= 0xDC00 && value <= 0xDFFF;
  }
}

}  // namespace temporary_name_detail

// Attempt 0 is ".NAME.part", the name every run of that target tries first; attempt N (a run that
// finds the earlier names held by live runs) is ".NAME.~N.part". A name too long for that keeps a
// prefix cut at a character boundary and a hash of the whole name: ".PREFIX~HASH.part".
template <class Char>
std::basic_string<Char> temporary_name(std::basic_string_view<Char> name, unsigned attempt = 0) {
  using temporary_name_detail::from_ascii;
  std::string ending = attempt == 0 ? std::string() : ".~" + std::to_string(attempt);
  ending += ".part";
  std::basic_string<Char> temporary = from_ascii<Char>(".");
  if (1 + name.size() + ending.size() <= kFolderEntryMax) {
    temporary.append(name).append(from_ascii<Char>(ending));
    return temporary;
  }
  uint32_t hash = 2166136261u;
  for (const Char unit : name)
    hash =
        (hash ^ static_cast<uint32_t>(static_cast<std::make_unsigned_t<Char>>(unit))) * 16777619u;
  char tag[16];
  const int tag_length = std::snprintf(tag, sizeof tag, "~%08x", static_cast<unsigned>(hash));
  size_t keep = kFolderEntryMax - 1 - static_cast<size_t>(tag_length) - ending.size();
  while (keep > 0 && temporary_name_detail::continues_character(name[keep])) --keep;
  temporary.append(name.substr(0, keep))
      .append(from_ascii<Char>(std::string_view(tag, static_cast<size_t>(tag_length))))
      .append(from_ascii<Char>(ending));
  return temporary;
}

// True for a name of the form temporary_name makes, of any target and any attempt.
template <class Char>
bool is_temporary_name(std::basic_string_view<Char> entry) {
  const auto suffix = temporary_name_detail::from_ascii<Char>(".part");
  return entry.size() > 1 + suffix.size() && entry.front() == Char('.') &&
         entry.ends_with(std::basic_string_view<Char>(suffix));
}
