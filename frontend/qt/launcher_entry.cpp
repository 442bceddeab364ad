#include "launcher_entry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The object path is ours to choose; listeners go by the app URI in the signal.
constexpr char kObjectPath[] = "/org/veltrane/veltrane/LauncherEntry";
constexpr char kInterface[] = "com.canonical.Unity.LauncherEntry";

}  // namespace

LauncherEntry::LauncherEntry(QString desktop_file_id)
    : m_appUri(QStringLiteral("application://") + std::move(desktop_file_id)) {}

void LauncherEntry::show_progress(double fraction, bool urgent) {
  fraction = std::clamp(fraction, 0.0, 1.0);
  // A tenth of a percent is finer than any task manager draws; fewer signals on the bus.
  const int permille = static_cast<int>(std::lround(fraction * 1000.0));
  if (m_shown && permille == m_lastPermille && urgent == m_lastUrgent) return;
  send(fraction, true, urgent);
  m_shown = true;
  m_lastPermille = permille;
  m_lastUrgent = urgent;
}

void LauncherEntry::clear() {
  if (!m_shown) return;
  send(0.0, false, false);
  m_shown = false;
  m_lastPermille = -1;
  m_lastUrgent = false;
}

void LauncherEntry::send(double fraction, bool visible, bool urgent) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage update = QDBusMessage::createSignal(
      QLatin1String(kObjectPath), QLatin1String(kInterface), QStringLiteral("Update"));
  QVariantMap properties;
  properties.insert(QStringLiteral("progress"), fraction);
  properties.insert(QStringLiteral("progress-visible"), visible);
  properties.insert(QStringLiteral("urgent"), urgent);
  update << m_appUri << properties;
  // A signal: nothing waits for an answer.
  bus.send(update);
}
