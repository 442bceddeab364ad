#include "automation_registration.h"

#include <QByteArray>
#include <QFile>
#include <string_view>

#include "registration.h"

namespace {

// The description of the empty Veltrane.IVeltrane interface, kept in the program's resources.
QByteArray interface_description() {
  QFile file(QStringLiteral(":/veltrane/Veltrane.IVeltrane.xml"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

std::string_view as_text(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

}  // namespace

// Resources of a static library are linked only when named; outside any namespace, as Qt asks.
static void initialise_automation_resources() {
  Q_INIT_RESOURCE(automation);
}

void load_automation_resources() {
  initialise_automation_resources();
}

// The results are not reported: a registration is a convenience for clients, not the program's
// work.
void register_for_user(const std::string& executable) {
  register_server(user_data_home(), executable, as_text(interface_description()));
}

void unregister_for_user() {
  unregister_server(user_data_home());
}

void register_at_plain_start(const std::string& executable) {
  register_at_start(user_data_home(), system_data_dirs(), executable,
                    as_text(interface_description()));
}
