// Finding the Opus files beneath a folder, for a folder dropped on the window or named on the
// command line.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Called with each file found, as a full UTF-8 path; answers false to end the walk there.
using FoundFile = std::function<bool(std::string path)>;

// Every file beneath `folder` whose name has the extension "opus" (any letter case), handed to
// `found` one at a time as the walk comes to it: each folder's entries in name order (byte order),
// a subfolder's files where the subfolder's name falls (depth first). Symbolic links to folders
// are not followed, so a link loop ends nothing; a symbolic link to a file is taken like the file.
// Only regular files are taken. Folders that cannot be read are passed over. Nothing for a path
// that is not a folder. False when `found` ended the walk.
bool walk_opus_files(const std::string& folder, const FoundFile& found);

// The same, gathered into a list.
std::vector<std::string> opus_files_beneath(const std::string& folder);
