/*
 * Words the message for an unreachable session bus and drains outgoing replies before the program
 * ends.
 */
#include "session_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

std::string no_session_bus_message(const std::string& program) {
  return program +
         ": cannot connect to the D-Bus session bus, which it needs for its automation service.  "
         "Start it from a desktop session, which provides the bus, or give it a bus of its own: "
         "dbus-run-session -- " +
         program;
}

void flush_bus_replies() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The call blocks until the bus answers, and messages leave a connection in order.
  if (bus.interface() != nullptr) bus.interface()->isServiceRegistered(bus.baseService());
}
