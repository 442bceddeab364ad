#include "desktop_notification.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
// The action a service runs when the notification itself is clicked.
constexpr char kDefaultAction[] = "default";
// The service decides how long it stays.
constexpr int kServerDefaultTimeout = -1;

}  // namespace

DesktopNotification::DesktopNotification(QWidget* window) : QObject(window), m_window(window) {}

void DesktopNotification::show(const QString& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  if (!m_listening) {
    m_listening = true;
    bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                QStringLiteral("ActionInvoked"), this, SLOT(on_action_invoked(uint, QString)));
    bus.connect(QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
                QStringLiteral("NotificationClosed"), this, SLOT(on_closed(uint, uint)));
  }
  QDBusMessage notify =
      QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                     QLatin1String(kInterface), QStringLiteral("Notify"));
  const QStringList actions{QLatin1String(kDefaultAction),
                            QCoreApplication::translate("DesktopNotification", "Show")};
  QVariantMap hints;
  // Lets the desktop group it with the program's launcher and take its icon.
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("veltrane"));
  notify << QStringLiteral("Veltrane") << m_id << QStringLiteral("veltrane")
         << QStringLiteral("Veltrane") << body << actions << hints << kServerDefaultTimeout;
  // Asynchronous: the window goes on at once; a missing service only ends in an error reply.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopNotification::on_reply);
}

void DesktopNotification::on_reply(QDBusPendingCallWatcher* call) {
  const QDBusPendingReply<uint> reply = *call;
  if (!reply.isError()) m_id = reply.value();
  call->deleteLater();
}

void DesktopNotification::on_action_invoked(uint id, const QString& action) {
  if (id == 0 || id != m_id) return;
  if (action == QLatin1String(kDefaultAction)) raise_window();
}

void DesktopNotification::on_closed(uint id, uint) {
  if (id != 0 && id == m_id) m_id = 0;
}

void DesktopNotification::raise_window() {
  // Hidden by a close request since: the user's wish to see it go stands.
  if (m_window == nullptr || m_window->isHidden()) return;
  m_window->show();
  m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  m_window->raise();
  m_window->activateWindow();
}
