#include "folder_walk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "path_rules.h"

namespace fs = std::filesystem;

namespace {

void walk(const fs::path& folder, std::vector<std::string>& found) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  // Unreadable (no permission, gone meanwhile): passed over.
  if (error) return;
  std::vector<fs::directory_entry> sorted;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) break;
    sorted.push_back(*entries);
  }
  std::sort(sorted.begin(), sorted.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) {
              return a.path().filename().native() < b.path().filename().native();
            });
  for (const fs::directory_entry& entry : sorted) {
    const fs::file_status own = entry.symlink_status(error);
    if (error) continue;
    if (fs::is_directory(own)) {
      walk(entry.path(), found);
      continue;
    }
    // Followed only to a file: a link to a folder could lead back up the tree. Only regular
    // files: opening a named pipe called "x.opus" would wait for a writer for ever.
    const fs::file_status target = fs::is_symlink(own) ? entry.status(error) : own;
    if (error || !fs::is_regular_file(target)) continue;
    std::string path = entry.path().string();
    if (is_opus_path(path)) found.push_back(std::move(path));
  }
}

}  // namespace

std::vector<std::string> opus_files_beneath(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code error;
  if (fs::is_directory(fs::status(folder, error))) walk(fs::path(folder), found);
  return found;
}
