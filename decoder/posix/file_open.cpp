// Files on a POSIX system: UTF-8 names are taken as they are, and streams never translate bytes.
#include "file_open.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

FILE* open_file_utf8(const char* name, const char* mode) {
  if (name == nullptr || mode == nullptr) return nullptr;
  return std::fopen(name, mode);
}

int duplicate_standard_input() {
  return dup(STDIN_FILENO);
}

void close_descriptor(int descriptor) {
  close(descriptor);
}

void use_binary_mode(FILE*) {}

namespace {

// The file a path names, or standard input for "-" when `dash_is_stdin`. False when it does not
// exist (yet).
bool identify(const char* path, bool dash_is_stdin, struct stat* found) {
  if (dash_is_stdin && std::strcmp(path, "-") == 0) return ::fstat(STDIN_FILENO, found) == 0;
  return ::stat(path, found) == 0;
}

}  // namespace

bool is_same_file(const char* input_path, const char* output_path) {
  struct stat a;
  struct stat b;
  const bool first_exists = identify(input_path, true, &a);
  const bool second_exists = identify(output_path, false, &b);
  if (first_exists && second_exists) {
    return S_ISREG(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  }
  if (first_exists || second_exists) return false;
  std::error_code error;
  const std::filesystem::path first_path = std::filesystem::weakly_canonical(input_path, error);
  if (error) return false;
  const std::filesystem::path second_path = std::filesystem::weakly_canonical(output_path, error);
  return !error && first_path == second_path;
}

bool standard_output_is_file(const char* path) {
  struct stat out;
  struct stat named;
  return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(path, &named) == 0 && S_ISREG(out.st_mode) &&
         out.st_dev == named.st_dev && out.st_ino == named.st_ino;
}

bool file_exists(const char* path) {
  struct stat found;
  return ::stat(path, &found) == 0;
}
