// --help and --version: answered on standard output before anything else starts (no display, no
// bus, no registration). Only arguments before "--" are switches: after it every argument is a
// file, also one named "--version".
#pragma once

#include <optional>
#include <string>
#include <vector>

// The help text for the program called `program`.
std::string usage_text(const std::string& program);

// The version line, "PROGRAM VERSION\n": the version About shows too.
std::string version_text(const std::string& program);

// The text that answers an information switch among `arguments` (the command line after the
// program name), or none when there is none.
std::optional<std::string> information_answer(const std::vector<std::string>& arguments,
                                              const std::string& program);
