#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

struct OutputFile {
  FILE* stream = nullptr;
  // For a disk file: the folder it is in, held open so that the name is replaced in that very
  // folder, and the names of the target and of the temporary written in its place.
  int folder = -1;
  std::string name;
  std::string temporary;
  dev_t device = 0;  // the temporary's identity, to rename nothing but our own file
  ino_t inode = 0;
};

namespace {

// The longest name of one folder entry on the file systems we write to.
constexpr size_t kNameMax = NAME_MAX;
// Links followed at most, as the kernel does.
constexpr int kMaxLinks = 40;

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The final target of the symbolic links at the end of `path`; `path` itself when it is no link
// (or names nothing yet). Empty, with errno ELOOP, when the links go round.
std::string final_target(const char* path) {
  std::string current = path;
  for (int followed = 0; followed <= kMaxLinks; ++followed) {
    // The process's own descriptors: what they point to is no name to follow.
    if (current.starts_with("/proc/")) return current;
    char target[PATH_MAX];
    const ssize_t length = readlink(current.c_str(), target, sizeof target - 1);
    if (length < 0) return current;
    target[length] = '\0';
    if (target[0] == '/') {
      current = target;
    } else {
      const size_t slash = current.rfind('/');
      current =
          (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
    }
  }
  errno = ELOOP;
  return std::string();
}

// ".NAME.part", hidden beside the target, the same for every run of the same name. A name too
// long for that keeps a prefix cut at a character boundary and a hash of the whole name.
std::string temporary_name(const std::string& name) {
  static constexpr char kSuffix[] = ".part";
  std::string temporary(1, '.');
  if (name.size() + sizeof kSuffix <= kNameMax) {
    temporary.append(name).append(kSuffix);
    return temporary;
  }
  uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char tag[16];
  const int tag_length = std::snprintf(tag, sizeof tag, "~%08x", static_cast<unsigned>(hash));
  size_t keep = kNameMax - 1 - static_cast<size_t>(tag_length) - (sizeof kSuffix - 1);
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  temporary.append(name, 0, keep).append(tag).append(kSuffix);
  return temporary;
}

bool is_input_file(FILE* input, const struct stat& other) {
  struct stat read;
  return input != nullptr && fstat(fileno(input), &read) == 0 && S_ISREG(read.st_mode) &&
         same_file(read, other);
}

bool entry_is_input(int folder, const std::string& name, FILE* input) {
  struct stat entry;
  return fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         is_input_file(input, entry);
}

// Opened in place, as a device, a pipe or a file whose folder takes no new files: truncated only
// once it is known not to be the input.
OutputFile* open_in_place(const char* path, FILE* input, bool* is_input) {
  const int descriptor = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  struct stat opened;
  if (fstat(descriptor, &opened) != 0 || is_input_file(input, opened)) {
    *is_input = true;
    close(descriptor);
    return nullptr;
  }
  FILE* stream = nullptr;
  if ((!S_ISREG(opened.st_mode) || ftruncate(descriptor, 0) == 0))
    stream = fdopen(descriptor, "wb");
  if (stream == nullptr) {
    const int error = errno;
    close(descriptor);
    errno = error;
    return nullptr;
  }
  auto* file = new OutputFile;
  file->stream = stream;
  return file;
}

}  // namespace

OutputFile* output_file_open(const char* path, FILE* input, bool* is_input) {
  *is_input = false;
  // Devices, pipes and the process's own descriptors (/dev/stdout, /proc/self/fd/N) are
  // written as they are: their links name no file that could be replaced.
  struct stat followed;
  if (::stat(path, &followed) == 0 && !S_ISREG(followed.st_mode))
    return open_in_place(path, input, is_input);
  const std::string target = final_target(path);
  if (target.empty()) return nullptr;
  if (target.starts_with("/proc/")) return open_in_place(path, input, is_input);
  const size_t slash = target.rfind('/');
  const std::string folder_path = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                                             : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return open_in_place(path, input, is_input);

  const int folder = open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return open_in_place(path, input, is_input);
  struct stat existing;
  const bool exists = fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
    close(folder);
    return open_in_place(path, input, is_input);
  }
  // A file that may not be written is not replaced either.
  if (exists && S_ISREG(existing.st_mode) &&
      faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0) {
    const int error = errno;
    close(folder);
    errno = error;
    return nullptr;
  }
  const std::string temporary = temporary_name(name);
  // Replacing the input's name, or removing it as a leftover, would lose the recording.
  if ((exists && is_input_file(input, existing)) || entry_is_input(folder, temporary, input)) {
    *is_input = true;
    close(folder);
    return nullptr;
  }

  // A leftover of a killed run; whatever it is, it is removed, never followed.
  unlinkat(folder, temporary.c_str(), 0);
  // The mode fopen gives a new file (0666 less the umask).
  const int descriptor =
      openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    const int error = errno;
    close(folder);
    // A file that may be written in a folder that takes no new files is written as it always was.
    if (exists && S_ISREG(existing.st_mode) && (error == EACCES || error == EPERM))
      return open_in_place(path, input, is_input);
    errno = error;
    return nullptr;
  }
  // The replacement keeps the permissions of the file it replaces.
  if (exists && S_ISREG(existing.st_mode)) fchmod(descriptor, existing.st_mode & 0777);
  struct stat created;
  FILE* stream = fstat(descriptor, &created) == 0 ? fdopen(descriptor, "wb") : nullptr;
  if (stream == nullptr) {
    const int error = errno;
    close(descriptor);
    unlinkat(folder, temporary.c_str(), 0);
    close(folder);
    errno = error;
    return nullptr;
  }
  auto* file = new OutputFile;
  file->stream = stream;
  file->folder = folder;
  file->name = name;
  file->temporary = temporary;
  file->device = created.st_dev;
  file->inode = created.st_ino;
  return file;
}

FILE* output_file_stream(const OutputFile* file) {
  return file->stream;
}

void output_file_write_text(OutputFile*) {
  // Lines end in "\n" here: text is written as it is.
}

int output_file_close(OutputFile* file, bool keep) {
  int status = std::fflush(file->stream) == 0 ? 0 : -1;
  // Data first, name second: after a power loss the name holds the old file or the whole new one.
  if (keep && file->folder >= 0 && status == 0 && fsync(fileno(file->stream)) != 0) status = -1;
  if (std::fclose(file->stream) != 0) status = -1;
  file->stream = nullptr;
  return status;
}

int output_file_finish(OutputFile* file, bool keep) {
  int status = 0;
  if (file->folder >= 0) {
    const char* temporary = file->temporary.c_str();
    struct stat entry;
    // Only the file this run wrote takes the target's place.
    const bool ours = fstatat(file->folder, temporary, &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
                      entry.st_dev == file->device && entry.st_ino == file->inode;
    if (keep && !ours) {
      errno = ENOENT;
      status = -1;
    } else if (keep && renameat(file->folder, temporary, file->folder, file->name.c_str()) != 0) {
      status = -1;
    }
    if (ours && (!keep || status != 0)) {
      const int error = errno;
      unlinkat(file->folder, temporary, 0);
      errno = error;
    }
    close(file->folder);
  }
  delete file;
  return status;
}

int64_t patchable_position(FILE* output) {
  const int descriptor = fileno(output);
  if (descriptor < 0) return -1;
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || (flags & O_APPEND) != 0) return -1;
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  const off_t position = ftello(output);
  return position < 0 ? -1 : static_cast<int64_t>(position);
}

int write_at(FILE* output, int64_t offset, const void* data, size_t size) {
  if (std::fflush(output) != 0) return -1;
  const int descriptor = fileno(output);
  if (descriptor < 0) return -1;
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t written = pwrite(descriptor, bytes, size, static_cast<off_t>(offset));
    if (written <= 0) return -1;
    bytes += written;
    size -= static_cast<size_t>(written);
    offset += written;
  }
  return 0;
}

void discard_unwritten(FILE* output) {
  __fpurge(output);
}

int64_t keep_whole_frames(FILE* output, int64_t data_start, int frame_bytes) {
  const int descriptor = fileno(output);
  struct stat info;
  if (descriptor < 0 || frame_bytes <= 0 || fstat(descriptor, &info) != 0 ||
      !S_ISREG(info.st_mode)) {
    return -1;
  }
  int64_t data_bytes = static_cast<int64_t>(info.st_size) - data_start;
  if (data_bytes < 0) return -1;
  data_bytes -= data_bytes % frame_bytes;
  if (ftruncate(descriptor, static_cast<off_t>(data_start + data_bytes)) != 0) return -1;
  return data_bytes;
}
