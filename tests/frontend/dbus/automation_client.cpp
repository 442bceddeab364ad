// A small automation client for the tests. It reads one command per line on standard input and
// answers with one line on standard output; at the end of its input it leaves the bus.
//   wait-name NAME          waits until NAME has an owner             -> "ok"
//   create                  Veltrane.Application's CreateInstance     -> "created PATH OWNER"
//   create-on OWNER         CreateInstance on OWNER's factory         -> "created PATH OWNER"
//   release OWNER PATH      Release(PATH) on OWNER's factory          -> "ok" | "error NAME"
//   stranger OWNER PATH     the same from a second connection         -> "ok" | "error NAME"
//   pid OWNER               the process id behind a bus name          -> "pid N"
// A failed call answers "error NAME".
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QThread>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string call_release(const QDBusConnection& bus, const std::string& owner,
                         const std::string& path) {
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(owner), "/",
                                                     "Veltrane.ClassFactory", "Release");
  call << QVariant::fromValue(QDBusObjectPath(QString::fromStdString(path)));
  const QDBusMessage reply = bus.call(call);
  if (reply.type() == QDBusMessage::ErrorMessage) return "error " + reply.errorName().toStdString();
  return "ok";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return 2;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command, first, second;
    words >> command >> first >> second;
    std::string answer;
    if (command == "wait-name") {
      while (!bus.interface()->isServiceRegistered(QString::fromStdString(first)).value())
        QThread::msleep(20);
      answer = "ok";
    } else if (command == "create" || command == "create-on") {
      const QString destination = command == "create" ? QStringLiteral("Veltrane.Application")
                                                      : QString::fromStdString(first);
      const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
          destination, "/", "Veltrane.ClassFactory", "CreateInstance"));
      if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().size() != 1) {
        answer = "error " + reply.errorName().toStdString();
      } else {
        const auto path = qvariant_cast<QDBusObjectPath>(reply.arguments().at(0));
        answer = "created " + path.path().toStdString() + " " + reply.service().toStdString();
      }
    } else if (command == "release") {
      answer = call_release(bus, first, second);
    } else if (command == "stranger") {
      QDBusConnection other =
          QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stranger"));
      answer = call_release(other, first, second);
    } else if (command == "pid") {
      answer = "pid " +
               std::to_string(bus.interface()->servicePid(QString::fromStdString(first)).value());
    } else {
      answer = "error unknown-command";
    }
    std::cout << answer << std::endl;
  }
  return 0;
}
