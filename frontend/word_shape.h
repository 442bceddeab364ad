// What each text of the portable code looks like, whatever its language: which of its numbers
// picks the plural form, how many numbers it shows, whether it names an argument, and which number
// is worded by a counted clause of its own. Both windows' lookups word an id from this table, and
// each catalogue test walks it, so a new id's shape is written here once.
//
// Where the numbers go: the counted number is the catalogue's own count (Qt's %n); every other
// number shown follows in order, then the clause, then the argument.
#pragma once

#include <cstddef>
#include <optional>

#include "portable_wording.h"

struct WordShape {
  std::optional<size_t> counted;  // the slot of Words::numbers that picks the plural form
  size_t numbers = 0;             // the text shows numbers[0] .. numbers[numbers - 1]
  std::optional<size_t> clause;   // that number is worded by the counted clause (kDamagedClause)
  bool argument = false;          // the text names Words::argument
};

WordShape word_shape(WordId id);
