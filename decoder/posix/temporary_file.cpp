#include "temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "temporary_name.h"

namespace {

// Names tried before giving up: one per run writing the same output at the same time.
constexpr unsigned kAttempts = 64;

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool is_spare_file(const struct stat* spare, const struct stat& entry) {
  return spare != nullptr && same_file(*spare, entry);
}

// What a folder entry is now, not following a link.
bool entry_is(int folder, const char* name, const struct stat& expected) {
  struct stat now;
  return fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && same_file(now, expected);
}

enum class Claim { kFree, kRemoved, kHeld, kSpare };

// Clears the name `temporary` for a new file: nothing there (kFree), or a leftover that is
// removed (kRemoved). A
// regular file that a live run holds locked is left alone. `older_than` (nullptr: any age) spares
// regular files changed since, and other users' files.
Claim claim(int folder, const char* temporary, const struct stat* spare,
            const struct timespec* older_than) {
  struct stat entry;
  if (fstatat(folder, temporary, &entry, AT_SYMLINK_NOFOLLOW) != 0) return Claim::kFree;
  if (is_spare_file(spare, entry)) return Claim::kSpare;
  if (!S_ISREG(entry.st_mode)) {
    // A link or a FIFO planted under the name is removed unopened; a folder stays in the way.
    if (older_than != nullptr || S_ISDIR(entry.st_mode)) return Claim::kHeld;
    unlinkat(folder, temporary, 0);
    return Claim::kRemoved;
  }
  if (older_than != nullptr) {
    const bool older =
        entry.st_mtim.tv_sec < older_than->tv_sec ||
        (entry.st_mtim.tv_sec == older_than->tv_sec && entry.st_mtim.tv_nsec < older_than->tv_nsec);
    if (!older || entry.st_uid != geteuid()) return Claim::kHeld;
  }
  const int descriptor =
      openat(folder, temporary, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return Claim::kHeld;
  Claim result = Claim::kHeld;
  struct stat opened;
  // Held locked while it is removed, so that the run that made it, if it only just did, finds
  // its name gone (create_temporary checks) rather than a file nobody writes.
  if (fstat(descriptor, &opened) == 0 && same_file(opened, entry) &&
      flock(descriptor, LOCK_EX | LOCK_NB) == 0 && entry_is(folder, temporary, opened)) {
    unlinkat(folder, temporary, 0);
    result = Claim::kRemoved;
  }
  close(descriptor);
  return result;
}

}  // namespace

int create_temporary(int folder, const std::string& name, const struct stat* spare,
                     std::string* temporary, bool* is_spare, bool* found_leftover) {
  *is_spare = false;
  *found_leftover = false;
  for (unsigned attempt = 0; attempt < kAttempts;) {
    const std::string candidate = temporary_name<char>(name, attempt);
    const Claim claimed = claim(folder, candidate.c_str(), spare, nullptr);
    if (claimed == Claim::kSpare) {
      *is_spare = true;
      return -1;
    }
    if (claimed == Claim::kHeld) {
      ++attempt;
      continue;
    }
    if (claimed == Claim::kRemoved) *found_leftover = true;
    const int descriptor = openat(folder, candidate.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) {
      // Another run took the name in the meantime: try it again, as a name held or not.
      if (errno == EEXIST) continue;
      return -1;
    }
    struct stat created;
    if (flock(descriptor, LOCK_EX) != 0 || fstat(descriptor, &created) != 0) {
      const int error = errno;
      close(descriptor);
      unlinkat(folder, candidate.c_str(), 0);
      errno = error;
      return -1;
    }
    // Between making the file and locking it, another run may have taken it for a leftover.
    if (!entry_is(folder, candidate.c_str(), created)) {
      close(descriptor);
      continue;
    }
    *temporary = candidate;
    return descriptor;
  }
  errno = EEXIST;
  return -1;
}

void remove_leftovers(int folder, const struct timespec& before, const struct stat* spare) {
  struct stat folder_identity;
  if (fstat(folder, &folder_identity) != 0) return;
  static std::mutex lock;
  static std::set<std::pair<dev_t, ino_t>> looked_through;
  {
    const std::lock_guard<std::mutex> hold(lock);
    if (!looked_through.emplace(folder_identity.st_dev, folder_identity.st_ino).second) return;
  }
  // A descriptor of its own: reading the folder moves the position of the one it is read by.
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return;
  }
  while (const dirent* entry = readdir(entries)) {
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    if (!is_temporary_name<char>(std::string_view(entry->d_name))) continue;
    claim(folder, entry->d_name, spare, &before);
  }
  closedir(entries);
}
