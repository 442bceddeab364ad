#include "file_open.h"

// Linux takes UTF-8 names as they are.
FILE* open_file_utf8(const char* name, const char* mode) {
  if (name == nullptr || mode == nullptr) return nullptr;
  return std::fopen(name, mode);
}
