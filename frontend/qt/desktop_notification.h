// One desktop notification at a time, through the freedesktop notification service on the
// session bus (org.freedesktop.Notifications). Never waits on the bus: with no service there is
// no notification and no delay. Activating the notification raises the window.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QDBusPendingCallWatcher;

class DesktopNotification : public QObject {
  Q_OBJECT

 public:
  // `window` is raised when the user activates the notification.
  explicit DesktopNotification(QWidget* window);

  // Shows `body` under the program's name, in place of this object's last notification.
  void show(const QString& body);

 private slots:
  void on_action_invoked(uint id, const QString& action);
  void on_closed(uint id, uint reason);

 private:
  void on_reply(QDBusPendingCallWatcher* call);
  void raise_window();

  QPointer<QWidget> m_window;
  uint m_id = 0;  // the service's id of the notification shown, 0 for none
  bool m_listening = false;
};
