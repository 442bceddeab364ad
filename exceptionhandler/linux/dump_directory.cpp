/*
 * Picks the folder for crash dumps: the executable's own if files can be created there, otherwise
 * one below the user's state folder, which is created on demand. An empty string means that
 * neither can be used. The environment is read only in resolve_dump_directory; the functions it
 * calls take their paths as arguments.
 */
#include "dump_directory.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

bool is_absolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

// Whether this process, with its effective user and groups, may create files in `folder`.
bool can_create_files_in(const std::string& folder) {
  if (folder.empty()) return false;
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  // A new entry needs both write and search permission on the folder. AT_EACCESS checks the
  // effective IDs, where the default would be the real ones.
  return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// mkdir -p with mode 0700 for every folder it creates; true when `folder` is a folder afterwards.
bool make_folders(const std::string& folder) {
  std::vector<size_t> ends;
  // The search starts at 1 to pass over the root's slash: "/a/b" gives the ends 2 and 4, so "/a"
  // is made before "/a/b".
  for (size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1))
    ends.push_back(slash);
  ends.push_back(folder.size());
  for (const size_t end : ends) {
    const std::string part = folder.substr(0, end);
    // A doubled or trailing slash yields a part such as "/a/", whose folder the previous step has
    // handled.
    if (part.empty() || part.back() == '/') continue;
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // mkdir also reports EEXIST for a plain file, so the result has to be checked as a folder.
  struct stat info;
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// A relative or unset value counts as absent, and the next source is tried. A home of "/home/u"
// gives "/home/u/.local/state"; without an absolute path the result is empty.
std::string user_state_folder(const char* xdg_state_home, const char* home,
                              const char* account_home) {
  if (is_absolute(xdg_state_home)) return xdg_state_home;
  const char* base = is_absolute(home) ? home : account_home;
  if (!is_absolute(base)) return "";
  std::string folder = base;
  if (folder.back() != '/') folder += '/';
  return folder + ".local/state";
}

std::string choose_dump_directory(const std::string& executable_directory,
                                  const std::string& state_folder) {
  if (can_create_files_in(executable_directory)) return executable_directory;
  if (state_folder.empty()) return "";
  std::string crashes = state_folder;
  if (crashes.back() != '/') crashes += '/';
  crashes += "veltrane/crashes";
  // A crash folder that already existed passes make_folders whatever its permissions, hence the
  // second check.
  if (!make_folders(crashes) || !can_create_files_in(crashes)) return "";
  return crashes;
}

std::string resolve_dump_directory(const std::string& executable_directory) {
  const char* xdg_state_home = getenv("XDG_STATE_HOME");
  const char* home = getenv("HOME");
  std::string account_home;
  // The account's home matters only when neither variable holds an absolute path; otherwise it
  // stays empty and unused.
  if (!is_absolute(xdg_state_home) && !is_absolute(home)) {
    // Only now: the password database may load modules of its own.
    if (const passwd* account = getpwuid(geteuid()); account && account->pw_dir)
      account_home = account->pw_dir;
  }
  return choose_dump_directory(executable_directory,
                               user_state_folder(xdg_state_home, home, account_home.c_str()));
}
