// What a drop of files carries: the full paths of its local files, in drop order.
#pragma once

#include <QByteArray>
#include <QMimeData>
#include <vector>

// Each local file's path as the bytes the file system holds, taken from the percent-encoded
// URL itself so that a name that is not valid UTF-8 keeps its exact bytes (decoding it into
// text first would replace them). URLs of other schemes or of another host are left out.
std::vector<QByteArray> local_file_paths(const QMimeData& data);

// True when the drop carries at least one local file.
bool carries_local_files(const QMimeData& data);
