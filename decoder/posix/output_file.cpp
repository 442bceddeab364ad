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

#include "access_rules.h"
#include "temporary_file.h"

struct OutputFile {
  FILE* stream = nullptr;
  // For a disk file written as a temporary: the folder it is in, held open so that the name is
  // replaced in that very folder, and the names of the target and of the temporary (empty while
  // the temporary has no name).
  int folder = -1;
  std::string name;
  std::string temporary;
  dev_t device = 0;  // the temporary's identity, to rename nothing but our own file
  ino_t inode = 0;
  // A second descriptor of the temporary, which keeps its lock from the stream's close until it
  // is renamed or removed: no other run takes it for a leftover meanwhile. An unnamed temporary
  // gets its name through it.
  int held = -1;
  AccessRules rules;      // what the written file is given just before it takes the target's name
  timespec started = {};  // leftovers older than the run may be removed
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

// Wraps an open descriptor written in place: truncated only once it is known not to be the input
// (and, for a name the caller made, to be a regular file).
OutputFile* write_in_place(int descriptor, FILE* input, bool name_made, OutputRefusal* refusal) {
  struct stat opened;
  if (fstat(descriptor, &opened) != 0 || is_input_file(input, opened)) {
    *refusal = OutputRefusal::kIsInput;
    close(descriptor);
    return nullptr;
  }
  if (name_made && !S_ISREG(opened.st_mode)) {
    *refusal = OutputRefusal::kNotRegular;
    close(descriptor);
    return nullptr;
  }
  // Opened without waiting (a pipe); written as any file is.
  if (name_made) fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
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
OutputFile* open_in_place(const char* path, FILE* input, OutputRefusal* refusal) {
  const int descriptor = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  return write_in_place(descriptor, input, false, refusal);
}

// An existing file in its folder, opened in place without creating anything: a folder with the
// sticky bit may refuse an open that could create (protected_regular) where a plain one works.
OutputFile* open_existing_in_place(int folder, const std::string& name, FILE* input, bool name_made,
                                   OutputRefusal* refusal) {
  const int descriptor = openat(folder, name.c_str(),
                                O_WRONLY | O_NOFOLLOW | O_CLOEXEC | (name_made ? O_NONBLOCK : 0));
  const int error = errno;
  close(folder);
  if (descriptor < 0) {
    // A link put at the name since it was looked at.
    if (name_made && error == ELOOP) *refusal = OutputRefusal::kIsLink;
    errno = error;
    return nullptr;
  }
  return write_in_place(descriptor, input, name_made, refusal);
}

}  // namespace

namespace {

// Refuses what a name the caller made must not be, described by `at`: a link or anything but a
// regular file. A folder is what it always was, a system error (EISDIR).
OutputFile* refuse(const struct stat& at, OutputRefusal* refusal) {
  if (S_ISDIR(at.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  *refusal = S_ISLNK(at.st_mode) ? OutputRefusal::kIsLink : OutputRefusal::kNotRegular;
  errno = S_ISLNK(at.st_mode) ? ELOOP : EINVAL;
  return nullptr;
}

}  // namespace

OutputFile* output_file_open(const char* path, FILE* input, bool name_made,
                             OutputRefusal* refusal) {
  *refusal = OutputRefusal::kNone;
  timespec started = {};
  clock_gettime(CLOCK_REALTIME, &started);
  std::string target;
  if (name_made) {
    // Looked at, never followed or opened: a link could lead anywhere, a pipe could wait forever.
    struct stat at;
    if (lstat(path, &at) == 0 && !S_ISREG(at.st_mode)) return refuse(at, refusal);
    target = path;
  } else {
    // Devices, pipes and the process's own descriptors (/dev/stdout, /proc/self/fd/N) are
    // written as they are: their links name no file that could be replaced.
    struct stat followed;
    if (::stat(path, &followed) == 0 && !S_ISREG(followed.st_mode))
      return open_in_place(path, input, refusal);
    target = final_target(path);
    if (target.empty()) return nullptr;
    if (target.starts_with("/proc/")) return open_in_place(path, input, refusal);
  }
  const size_t slash = target.rfind('/');
  const std::string folder_path = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                                             : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    if (name_made) {
      errno = EISDIR;
      return nullptr;
    }
    return open_in_place(path, input, refusal);
  }

  const int folder = open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return name_made ? nullptr : open_in_place(path, input, refusal);
  struct stat existing;
  const bool exists = fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && !S_ISREG(existing.st_mode) && (name_made || !S_ISLNK(existing.st_mode))) {
    close(folder);
    if (name_made) return refuse(existing, refusal);
    return open_in_place(path, input, refusal);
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
    *refusal = OutputRefusal::kIsInput;
    close(folder);
    return nullptr;
  }
  // Known now rather than after the whole decode, when the rename would be refused.
  if (existing_file && !may_replace(folder, existing))
    return open_existing_in_place(folder, name, input, name_made, refusal);

  struct stat read;
  const struct stat* spare = input_identity(input, &read) ? &read : nullptr;
  std::string temporary;
  bool temporary_is_input = false;
  bool found_leftover = false;
  const int descriptor =
      create_temporary(folder, name, spare, &temporary, &temporary_is_input, &found_leftover);
  if (temporary_is_input) {
    *refusal = OutputRefusal::kIsInput;
    close(folder);
    return nullptr;
  }
  if (descriptor < 0) {
    const int error = errno;
    // A file that may be written in a folder that takes no new files is written as it always was.
    if (existing_file && (error == EACCES || error == EPERM || error == EROFS))
      return open_existing_in_place(folder, name, input, name_made, refusal);
    close(folder);
    errno = error;
    return nullptr;
  }
  if (found_leftover) remove_leftovers(folder, started, spare);
  struct stat created;
  const int held = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  FILE* stream = held >= 0 && fstat(descriptor, &created) == 0 ? fdopen(descriptor, "wb") : nullptr;
  if (stream == nullptr) {
    const int error = errno;
    if (held >= 0) close(held);
    close(descriptor);
    if (!temporary.empty()) unlinkat(folder, temporary.c_str(), 0);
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
  file->started = started;
  file->rules = existing_file ? access_rules_of_file(folder, name, existing)
                              : access_rules_of_new_file(folder);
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

bool output_file_read_back(const OutputFile* file, unsigned char* head, size_t size, size_t* got,
                           int64_t* length) {
  *got = 0;
  const int descriptor = fileno(file->stream);
  struct stat info;
  if (descriptor < 0 || fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // The stream writes only: the file is opened again for reading, through its descriptor, which
  // finds an unnamed temporary too.
  const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
  const int reading = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (reading < 0) return false;
  struct stat opened;
  bool same =
      fstat(reading, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino;
  while (same && *got < size) {
    const ssize_t read = pread(reading, head + *got, size - *got, static_cast<off_t>(*got));
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) same = false;
    if (read <= 0) break;
    *got += static_cast<size_t>(read);
  }
  *length = static_cast<int64_t>(opened.st_size);
  close(reading);
  return same;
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

namespace {

// Whether anything has the name `name` in `folder`.
bool name_taken(int folder, const std::string& name) {
  struct stat entry;
  return fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0;
}

// Puts the written file at the target's name, never over anything. 0, 1 when something had the
// name (the temporary stays), or -1 with errno.
int take_free_name(OutputFile* file) {
  const char* name = file->name.c_str();
  if (file->temporary.empty()) {
    if (link_temporary(file->folder, file->held, file->name) == 0) return 0;
    return errno == EEXIST ? 1 : -1;
  }
  const char* temporary = file->temporary.c_str();
  if (renameat2(file->folder, temporary, file->folder, name, RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) return 1;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the exclusive rename: a second link, taken only when free.
  if (linkat(file->folder, temporary, file->folder, name, 0) != 0) return errno == EEXIST ? 1 : -1;
  unlinkat(file->folder, temporary, 0);
  return 0;
}

// Puts the written file in place of the target. 0 or -1 with errno.
int take_target_name(OutputFile* file) {
  if (file->temporary.empty()) {
    bool found_leftover = false;
    if (name_temporary(file->folder, file->held, file->name, &file->temporary, &found_leftover) !=
        0) {
      return -1;
    }
    if (found_leftover) remove_leftovers(file->folder, file->started, nullptr);
  }
  return renameat(file->folder, file->temporary.c_str(), file->folder, file->name.c_str());
}

}  // namespace

int output_file_finish(OutputFile* file, OutputEnd end, bool* older_kept) {
  int status = 0;
  bool kept = false;
  if (file->folder >= 0) {
    struct stat entry;
    // Only the file this run wrote takes the target's place; an unnamed one is ours by nature.
    const bool ours =
        file->temporary.empty() ||
        (fstatat(file->folder, file->temporary.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         entry.st_dev == file->device && entry.st_ino == file->inode);
    if (end == OutputEnd::kDiscard) {
      kept = name_taken(file->folder, file->name);
    } else if (!ours) {
      errno = ENOENT;
      status = -1;
    } else {
      apply_access_rules(file->held, file->rules);
      if (end == OutputEnd::kKeep) {
        status = take_target_name(file);
      } else {
        const int taken = take_free_name(file);
        kept = taken == 1;
        status = taken < 0 ? -1 : 0;
      }
    }
    const bool placed = end != OutputEnd::kDiscard && status == 0 && !kept;
    if (ours && !placed && !file->temporary.empty()) {
      const int error = errno;
      unlinkat(file->folder, file->temporary.c_str(), 0);
      errno = error;
    }
    if (status != 0) kept = name_taken(file->folder, file->name);
    close(file->folder);
  }
  if (file->held >= 0) close(file->held);
  if (older_kept != nullptr) *older_kept = kept;
  delete file;
  return status;
}
