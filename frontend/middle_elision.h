// A file's name and its place in the batch ("(3 of 120)") fitted into a line of given width: the
// name loses letters from its middle, replaced by "…", and the place is never cut. Letters are
// never cut in two: a surrogate pair, a letter with its combining marks or a sequence joined by
// zero-width joiners goes or stays whole. Toolkit-free: the caller measures text in its own font.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The width of a UTF-16 text in the caller's font, in its units (pixels).
using TextWidth = std::function<int(std::u16string_view)>;

// `name` then, unless `place` is empty, a space and `place`; the name elided in its middle so
// that the whole is at most `width` wide. When not even "…" fits beside the place, "…" and the
// place are returned all the same.
std::u16string fit_name_and_place(std::u16string_view name, std::u16string_view place, int width,
                                  const TextWidth& measure);

// A message (the batch's last word) fitted into a line of given width: whole when it fits;
// otherwise letters go, one at a time, from the middle of whichever stretch without a digit has
// the most left, each gap shown as "…", so that every count stays whole and the message still
// begins and ends with its own letters. When even that is too wide, the shortest such text is
// returned all the same.
std::u16string fit_message(std::u16string_view text, int width, const TextWidth& measure);

// Where each letter of `text` begins (UTF-16 offsets, ascending, 0 first for a text that is not
// empty), a letter being what must never be cut in two.
std::vector<size_t> letter_starts(std::u16string_view text);
