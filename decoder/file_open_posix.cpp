// Files on a POSIX system: UTF-8 names are taken as they are, and streams never translate bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "file_open.h"

FILE* open_file_utf8(const char* name, const char* mode) {
  if (name == nullptr || mode == nullptr) return nullptr;
  return std::fopen(name, mode);
}

int duplicate_standard_input() {
  // The copy shares its file offset with standard input, so reading through one advances the
  // other.
  return dup(STDIN_FILENO);
}

void close_descriptor(int descriptor) {
  close(descriptor);
}

void use_binary_mode(FILE*) {}

bool is_same_file(const char* input_path, const char* output_path) {
  struct stat output_stat;
  if (::stat(output_path, &output_stat) != 0) return false;
  struct stat input_stat;
  // Standard input has no path, so its open descriptor is examined; a file redirected into it
  // still shows its own identity.
  const int found = std::strcmp(input_path, "-") == 0 ? ::fstat(STDIN_FILENO, &input_stat)
                                                      : ::stat(input_path, &input_stat);
  // found comes first because a failed call leaves input_stat unfilled. Inode numbers are unique
  // only within a device, so both must match.
  return found == 0 && input_stat.st_dev == output_stat.st_dev &&
         input_stat.st_ino == output_stat.st_ino;
}
