// What the engine said during one run, as the Details show it: all of it, or its first and its
// last lines with the count of the lines left out between them, which each window words in its
// own language.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

struct KeptMessages {
  KeptMessages() = default;
  // The whole of what a run said; implicit, as most runs' texts are whole.
  KeptMessages(std::string whole) : head(std::move(whole)) {}
  KeptMessages(const char* whole) : head(whole) {}
  KeptMessages(std::string first, size_t lines_left_out, std::string last)
      : head(std::move(first)), left_out(lines_left_out), tail(std::move(last)) {}

  std::string head;
  size_t left_out = 0;  // lines left out after head; 0 when the run's text is whole
  std::string tail;

  bool operator==(const KeptMessages&) const = default;
};
