#include "folder_walk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "path_rules.h"
#include "utf8_path.h"

namespace fs = std::filesystem;

namespace {

bool walk(const fs::path& folder, const FoundFile& found) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  // Unreadable (no permission, gone meanwhile): passed over.
  if (error) return true;
  // Each entry with its name as UTF-8: byte order of that is the same order on every system.
  std::vector<std::pair<std::string, fs::directory_entry>> sorted;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) break;
    // A name with no UTF-8 form could not be queued: passed over.
    std::string name = utf8_from_path(entries->path().filename());
    if (!name.empty()) sorted.emplace_back(std::move(name), *entries);
  }
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, entry] : sorted) {
    const fs::file_status own = entry.symlink_status(error);
    if (error) continue;
    if (fs::is_directory(own)) {
      if (!walk(entry.path(), found)) return false;
      continue;
    }
    // Only Opus names are looked at further. Judged on the whole path, as the worker judges it:
    // a file named ".opus" has its dot after the folder's separator.
    std::string path = utf8_from_path(entry.path());
    if (!is_opus_path(path)) continue;
    // Followed only to a file: a link to a folder could lead back up the tree. Only regular
    // files: opening a named pipe called "x.opus" would wait for a writer for ever.
    const fs::file_status target = fs::is_symlink(own) ? entry.status(error) : own;
    if (error || !fs::is_regular_file(target)) continue;
    if (!found(std::move(path))) return false;
  }
  return true;
}

}  // namespace

bool walk_opus_files(const std::string& folder, const FoundFile& found) {
  std::error_code error;
  const fs::path path = path_from_utf8(folder);
  if (!fs::is_directory(fs::status(path, error))) return true;
  return walk(path, found);
}

std::vector<std::string> opus_files_beneath(const std::string& folder) {
  std::vector<std::string> found;
  walk_opus_files(folder, [&](std::string path) {
    found.push_back(std::move(path));
    return true;
  });
  return found;
}
