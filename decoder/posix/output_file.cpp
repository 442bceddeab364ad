// Output files on POSIX: a disk file is written as a temporary in its folder and renamed over its
// target at the end; what cannot be replaced that way is written in place.
#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "temporary_file.h"

struct OutputFile {
  FILE* stream = nullptr;
  // For a disk file written as a temporary: the folder it is in, held open so that the name is
  // replaced in that very folder, and the names of the target and of the temporary.
  int folder = -1;
  std::string name;
  std::string temporary;
  dev_t device = 0;  // the temporary's identity, to rename nothing but our own file
  ino_t inode = 0;
  // A second descriptor of the temporary, which keeps its lock from the stream's close until it
  // is renamed or removed: no other run takes it for a leftover meanwhile.
  int held = -1;
  // What the output ends in, to tell two outputs apart: the target's folder and name for a
  // temporary, and the regular file that is replaced or written in place.
  bool has_folder = false;
  struct stat folder_identity = {};
  bool has_file = false;
  struct stat file_identity = {};
};

namespace {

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

// The input's file, when it reads a regular one.
bool input_identity(FILE* input, struct stat* identity) {
  return input != nullptr && fstat(fileno(input), identity) == 0 && S_ISREG(identity->st_mode);
}

bool is_input_file(FILE* input, const struct stat& other) {
  struct stat read;
  return input_identity(input, &read) && same_file(read, other);
}

// Whether this process may remove or rename any user's entries (CAP_FOWNER).
bool acts_for_any_owner() {
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

// In a folder with the sticky bit, an entry may be replaced only by its owner, the folder's
// owner, or a process that acts for any owner; the rename at the end would be refused otherwise.
bool may_replace(int folder, const struct stat& existing) {
  struct stat folder_info;
  if (fstat(folder, &folder_info) != 0 || (folder_info.st_mode & S_ISVTX) == 0) return true;
  const uid_t self = geteuid();
  return existing.st_uid == self || folder_info.st_uid == self || acts_for_any_owner();
}

// Wraps an open descriptor written in place: truncated only once it is known not to be the input.
OutputFile* write_in_place(int descriptor, FILE* input, bool* is_input) {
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
  file->has_file = S_ISREG(opened.st_mode);
  file->file_identity = opened;
  return file;
}

// Opened in place by name, as a device, a pipe or a name whose folder cannot be opened.
OutputFile* open_in_place(const char* path, FILE* input, bool* is_input) {
  const int descriptor = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  return write_in_place(descriptor, input, is_input);
}

// An existing file in its folder, opened in place without creating anything: a folder with the
// sticky bit may refuse an open that could create (protected_regular) where a plain one works.
OutputFile* open_existing_in_place(int folder, const std::string& name, FILE* input,
                                   bool* is_input) {
  const int descriptor = openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  const int error = errno;
  close(folder);
  if (descriptor < 0) {
    errno = error;
    return nullptr;
  }
  return write_in_place(descriptor, input, is_input);
}

// The replacement takes the place of `existing`: its owner and group where the system lets this
// process give them (fchown changes nothing otherwise), then its permission bits.
void take_over_attributes(int descriptor, const struct stat& existing) {
  if (fchown(descriptor, existing.st_uid, existing.st_gid) != 0) {
    [[maybe_unused]] const int group_only =
        fchown(descriptor, static_cast<uid_t>(-1), existing.st_gid);
  }
  fchmod(descriptor, existing.st_mode & 0777);
}

}  // namespace

OutputFile* output_file_open(const char* path, FILE* input, bool* is_input) {
  *is_input = false;
  timespec started = {};
  clock_gettime(CLOCK_REALTIME, &started);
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
  const bool existing_file = exists && S_ISREG(existing.st_mode);
  // A file that may not be written is not replaced either.
  if (existing_file && faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0) {
    const int error = errno;
    close(folder);
    errno = error;
    return nullptr;
  }
  // Replacing the input's name would lose the recording.
  if (existing_file && is_input_file(input, existing)) {
    *is_input = true;
    close(folder);
    return nullptr;
  }
  // Known now rather than after the whole decode, when the rename would be refused.
  if (existing_file && !may_replace(folder, existing))
    return open_existing_in_place(folder, name, input, is_input);

  struct stat read;
  const struct stat* spare = input_identity(input, &read) ? &read : nullptr;
  std::string temporary;
  bool temporary_is_input = false;
  bool found_leftover = false;
  const int descriptor =
      create_temporary(folder, name, spare, &temporary, &temporary_is_input, &found_leftover);
  if (temporary_is_input) {
    *is_input = true;
    close(folder);
    return nullptr;
  }
  if (descriptor < 0) {
    const int error = errno;
    // A file that may be written in a folder that takes no new files is written as it always was.
    if (existing_file && (error == EACCES || error == EPERM || error == EROFS))
      return open_existing_in_place(folder, name, input, is_input);
    close(folder);
    errno = error;
    return nullptr;
  }
  if (found_leftover) remove_leftovers(folder, started, spare);
  if (existing_file) take_over_attributes(descriptor, existing);
  struct stat created;
  const int held = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  FILE* stream = held >= 0 && fstat(descriptor, &created) == 0 ? fdopen(descriptor, "wb") : nullptr;
  if (stream == nullptr) {
    const int error = errno;
    if (held >= 0) close(held);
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
  file->held = held;
  file->has_folder = fstat(folder, &file->folder_identity) == 0;
  file->has_file = existing_file;
  if (existing_file) file->file_identity = existing;
  return file;
}

bool output_file_same_target(const OutputFile* first, const OutputFile* second) {
  if (first == nullptr || second == nullptr) return false;
  if (first->has_folder && second->has_folder &&
      same_file(first->folder_identity, second->folder_identity) && first->name == second->name) {
    return true;
  }
  return first->has_file && second->has_file &&
         same_file(first->file_identity, second->file_identity);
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
  if (file->held >= 0) close(file->held);
  delete file;
  return status;
}
