#include "app_icon.h"

#include <QString>

// The resources live in a static library; naming their loader here links them in. Outside any
// namespace, as the loader's declaration must be.
static bool load_resources() {
  Q_INIT_RESOURCE(veltrane);
  return true;
}

QIcon veltrane_icon() {
  static const bool loaded = load_resources();
  (void)loaded;
  // Only the rendered PNG sizes: Qt then needs no SVG plugin to show the icon.
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/veltrane-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}
