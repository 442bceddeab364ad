#include "temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

#include "temporary_name.h"

namespace {

// Names tried before giving up: one per run writing the same output at the same time, and the
// names passed by because something not ours is there.
constexpr unsigned kAttempts = 64;

// The mark of a temporary of ours. A user attribute: its owner may set it, no other program
// does, and copies that keep attributes keep it. Another user cannot plant it on a file of ours.
constexpr const char* kMarkName = "user.veltrane.temporary";
constexpr const char kMarkValue[] = "1";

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

void mark(int descriptor) {
  // Where the file system keeps no user attributes, the temporary stays unmarked: a killed
  // run's then stays too, rather than anything unproven be removed.
  fsetxattr(descriptor, kMarkName, kMarkValue, sizeof kMarkValue - 1, 0);
}

bool is_marked(int descriptor) {
  char value[sizeof kMarkValue] = {};
  const ssize_t length = fgetxattr(descriptor, kMarkName, value, sizeof value);
  return length == static_cast<ssize_t>(sizeof kMarkValue - 1) &&
         std::memcmp(value, kMarkValue, sizeof kMarkValue - 1) == 0;
}

enum class Claim { kFree, kRemoved, kHeld, kSpare };

// Clears the name `temporary` for a new file: nothing there (kFree), or a leftover proven ours
// that is removed (kRemoved): a regular file of this user with our mark that no live run holds
// locked. Anything else is passed by (kHeld), never opened beyond a look at the mark, never
// followed. `older_than` (nullptr: any age) also spares files changed since.
Claim claim(int folder, const char* temporary, const struct stat* spare,
            const struct timespec* older_than) {
  struct stat entry;
  if (fstatat(folder, temporary, &entry, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? Claim::kFree : Claim::kHeld;
  if (is_spare_file(spare, entry)) return Claim::kSpare;
  if (!S_ISREG(entry.st_mode) || entry.st_uid != geteuid()) return Claim::kHeld;
  if (older_than != nullptr) {
    const bool older =
        entry.st_mtim.tv_sec < older_than->tv_sec ||
        (entry.st_mtim.tv_sec == older_than->tv_sec && entry.st_mtim.tv_nsec < older_than->tv_nsec);
    if (!older) return Claim::kHeld;
  }
  const int descriptor =
      openat(folder, temporary, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return Claim::kHeld;
  Claim result = Claim::kHeld;
  struct stat opened;
  // Held locked while it is removed, so that the run that made it, if it only just did, finds
  // its name gone (create_temporary checks) rather than a file nobody writes.
  if (fstat(descriptor, &opened) == 0 && same_file(opened, entry) && S_ISREG(opened.st_mode) &&
      is_marked(descriptor) && flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
      entry_is(folder, temporary, opened) && unlinkat(folder, temporary, 0) == 0) {
    result = Claim::kRemoved;
  }
  close(descriptor);
  return result;
}

// Links the open file `descriptor` as `name` in `folder`, never over anything.
int link_open_file(int folder, int descriptor, const char* name) {
  const std::string self = std::string("/proc/self/fd/") + std::to_string(descriptor);
  if (linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  // Without /proc, the direct form (which the system allows only to some processes).
  if (errno != ENOENT) return -1;
  return linkat(descriptor, "", folder, name, AT_EMPTY_PATH);
}

}  // namespace

int create_temporary(int folder, const std::string& name, const struct stat* spare,
                     std::string* temporary, bool* is_spare, bool* found_leftover) {
  *is_spare = false;
  *found_leftover = false;
  temporary->clear();
  const int unnamed = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (unnamed >= 0) {
    mark(unnamed);
    flock(unnamed, LOCK_EX | LOCK_NB);
    return unnamed;
  }
  // Only a file system that has no unnamed files gets named ones; a refusal stays a refusal.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string candidate = temporary_name<char>(name, attempt);
    const Claim claimed = claim(folder, candidate.c_str(), spare, nullptr);
    if (claimed == Claim::kSpare) {
      *is_spare = true;
      return -1;
    }
    if (claimed == Claim::kHeld) continue;
    if (claimed == Claim::kRemoved) *found_leftover = true;
    const int descriptor = openat(folder, candidate.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
      // Another run took the name in the meantime: the next one.
      if (errno == EEXIST) continue;
      return -1;
    }
    struct stat created;
    // Locked before it is marked: whoever sees the mark finds the lock.
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0 || fstat(descriptor, &created) != 0) {
      close(descriptor);
      continue;
    }
    mark(descriptor);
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

int name_temporary(int folder, int descriptor, const std::string& name, std::string* temporary,
                   bool* found_leftover) {
  *found_leftover = false;
  for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string candidate = temporary_name<char>(name, attempt);
    const Claim claimed = claim(folder, candidate.c_str(), nullptr, nullptr);
    if (claimed == Claim::kHeld || claimed == Claim::kSpare) continue;
    if (claimed == Claim::kRemoved) *found_leftover = true;
    if (link_open_file(folder, descriptor, candidate.c_str()) == 0) {
      *temporary = candidate;
      return 0;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

int link_temporary(int folder, int descriptor, const std::string& name) {
  return link_open_file(folder, descriptor, name.c_str());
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
