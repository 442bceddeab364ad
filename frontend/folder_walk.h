// Finding the Opus files beneath a folder, for a folder dropped on the window or named on the
// command line.
#pragma once

#include <string>
#include <vector>

// Every file beneath `folder` whose name has the extension "opus" (any letter case), as full
// UTF-8 paths: each folder's entries in name order (byte order), a subfolder's files where the
// subfolder's name falls (depth first). Symbolic links to folders are not followed, so a link
// loop ends nothing; a symbolic link to a file is taken like the file. Folders that cannot be
// read are passed over. Empty for a path that is not a folder.
std::vector<std::string> opus_files_beneath(const std::string& folder);
