/*
 * Picks the URLs in a drop that name files on this machine and turns them into raw path bytes, or
 * just reports whether there is one.
 */
#include "dropped_paths.h"

#include <QUrl>

namespace {

bool is_local_file(const QUrl& url) {
  // file://localhost/... is the same machine; file://otherhost/... is not.
  return url.isLocalFile() && (url.host().isEmpty() || url.host() == QLatin1String("localhost"));
}

}  // namespace

std::vector<QByteArray> local_file_paths(const QMimeData& data) {
  std::vector<QByteArray> paths;
  for (const QUrl& url : data.urls()) {
    if (!is_local_file(url)) continue;
    // FullyEncoded leaves only ASCII, so toLatin1 loses nothing; "%FF" then becomes the single
    // byte 0xFF.
    QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!path.isEmpty()) paths.push_back(std::move(path));
  }
  return paths;
}

bool carries_local_files(const QMimeData& data) {
  if (!data.hasUrls()) return false;
  for (const QUrl& url : data.urls()) {
    if (is_local_file(url)) return true;
  }
  return false;
}
