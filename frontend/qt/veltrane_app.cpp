#include "veltrane_app.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "class_factory.h"
#include "command_line_info.h"
#include "conversion_worker.h"
#include "display_check.h"
#include "registration.h"
#include "termination_signals.h"
#include "veltrane_dlg.h"
#include "window_language.h"

namespace {

CVeltraneApp* g_application = nullptr;

// How long the program's end waits for the worker to finish the file it is writing. A stopped run
// finishes within one read and one write; this bounds a disk that has stopped answering.
constexpr std::chrono::seconds kConversionStopLimit{5};
// How long a program started by the bus waits for a client's first object before it ends: any
// message to the name starts the program, and only a creation request has a client behind it.
constexpr std::chrono::seconds kUnusedStartLimit{5};

constexpr char kUsage[] =
    "Usage: %s [-Register | -Unregister | -Embedding]\n"
    "Converts the Ogg Opus files dropped on its window into 16 kHz WAV files beside them.\n"
    "\n"
    "  -Register     register the automation service for this user, then end\n"
    "  -Unregister   remove this user's registration of it, then end\n"
    "  -Embedding    serve an automation client (the session bus starts it so)\n"
    "  --help        show this help, then end\n"
    "  --version     show the version, then end\n"
    "\n"
    "ravelin converts Ogg Opus files on the command line.\n";

// The description of the empty Veltrane.IVeltrane interface, kept in the program's resources.
QByteArray interface_description() {
  QFile file(QStringLiteral(":/veltrane/Veltrane.IVeltrane.xml"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace

// Resources of a static library are linked only when named; outside any namespace, as Qt asks.
static void load_automation_resources() {
  Q_INIT_RESOURCE(automation);
}

CVeltraneApp::CVeltraneApp() {
  g_application = this;
}

CVeltraneApp::~CVeltraneApp() {
  if (g_application == this) g_application = nullptr;
}

CVeltraneApp* CVeltraneApp::Current() {
  return g_application;
}

std::string no_session_bus_message(const std::string& program) {
  return program +
         ": cannot connect to the D-Bus session bus, which it needs for its automation service.  "
         "Start it from a desktop session, which provides the bus, or give it a bus of its own: "
         "dbus-run-session -- " +
         program;
}

int CVeltraneApp::Run(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) m_arguments.emplace_back(argv[i]);
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  m_executable = QString::fromStdString(executable.string());
  m_appName = QString::fromStdString(executable.filename().string());
  if (m_appName.isEmpty() && argc > 0)
    m_appName = QString::fromStdString(std::filesystem::path(argv[0]).filename().string());
  if (AnswerInformationSwitch()) return 0;

  // Without a display the program can still register and unregister itself.
  const DisplayEnvironment environment = current_display_environment(argc, argv);
  m_noDisplayCause = missing_display_cause(environment);
  m_display = !m_noDisplayCause;
  m_argc = argc;
  if (m_display) {
    // A display that is named but cannot be opened ends the program with a message, not a dump.
    DisplayFailureGuard guard(m_appName.toStdString(), environment);
    m_application = std::make_unique<QApplication>(m_argc, argv);
    // The toolkit has taken its own options (-display, -platform, ...) out of argv: the rest
    // are switches, files and folders.
    m_arguments.assign(argv + 1, argv + m_argc);
    // The modal run decides when the program ends, not the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);
  } else {
    m_application = std::make_unique<QCoreApplication>(m_argc, argv);
  }
  QCoreApplication::setApplicationName(m_appName);
  install_window_translations();
  load_automation_resources();
  m_lifetime.set_quit([] {
    if (QCoreApplication* application = QCoreApplication::instance())
      QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
  });

  InitInstance();
  const int exit_code = ExitInstance();
  m_application.reset();
  // Ended by SIGTERM, SIGINT or SIGHUP: now that the files are finished, end as that signal says.
  TerminationSignals::end_as_signalled();
  return exit_code;
}

bool CVeltraneApp::AnswerInformationSwitch() const {
  for (const std::string& argument : m_arguments) {
    if (argument == "--help") {
      std::printf(kUsage, m_appName.toLocal8Bit().constData());
      return true;
    }
    if (argument == "--version") {
      std::printf("%s %s\n", m_appName.toLocal8Bit().constData(), VELTRANE_VERSION);
      return true;
    }
  }
  return false;
}

bool CVeltraneApp::InitInstance() {
  // The controls and the application's base set-up came with the toolkit's application object.
  std::vector<std::string_view> arguments(m_arguments.begin(), m_arguments.end());
  CCommandLineInfo cmdInfo;
  ParseCommandLine(arguments, cmdInfo);

  // Registering and unregistering only write or remove files: no bus needed. Their results are
  // not reported.
  const std::string data_home = user_data_home();
  if (cmdInfo.m_nShellCommand == CCommandLineInfo::AppUnregister) {
    unregister_server(data_home);
    return false;
  }
  if (cmdInfo.m_nShellCommand == CCommandLineInfo::AppRegister) {
    const QByteArray description = interface_description();
    register_server(data_home, m_executable.toStdString(),
                    std::string_view(description.constData(), description.size()));
    return false;
  }

  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    // With neither a bus nor a display, the display is reported: that is what a user at a
    // terminal can act on (it points to the command-line converter).
    if (!m_display) {
      std::fputs(no_display_message(m_appName.toStdString(), *m_noDisplayCause).c_str(), stderr);
    } else {
      // no_session_bus_message's text, in the user's language.
      MessageBox(QCoreApplication::translate(
                     "CVeltraneApp",
                     "%1: cannot connect to the D-Bus session bus, which it needs for its "
                     "automation service.  Start it from a desktop session, which provides the "
                     "bus, or give it a bus of its own: dbus-run-session -- %1")
                     .arg(m_appName));
    }
    m_exitCode = 1;
    return false;
  }
  m_busConnected = true;

  // Where the toolkit would keep settings; the program itself keeps none.
  QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));

  if (cmdInfo.m_bRunEmbedded || cmdInfo.m_bRunAutomated) {
    SetUserControl(false);
    CVeltraneClassFactory::RegisterAll(bus, m_lifetime);
    // Started for a message that was no creation request (an introspection, say): nobody will
    // ever release this program, so it ends on its own.
    QTimer::singleShot(kUnusedStartLimit, m_application.get(),
                       [this] { m_lifetime.end_if_unused(); });
  } else {
    const QByteArray description = interface_description();
    register_at_start(data_home, system_data_dirs(), m_executable.toStdString(),
                      std::string_view(description.constData(), description.size()));
  }

  if (!m_display) {
    std::fputs(no_display_message(m_appName.toStdString(), *m_noDisplayCause).c_str(), stderr);
    m_exitCode = 1;
    return false;
  }

  TerminationSignals termination;
  auto dialog = std::make_unique<CVeltraneDlg>(m_lifetime);
  m_pMainWnd = dialog.get();
  QObject::connect(&termination, &TerminationSignals::received, dialog.get(),
                   [this] { EndBySignal(); });
  dialog->QueueCommandLineFiles(std::move(cmdInfo.m_files));
  // A signal that came before the window could see it.
  if (TerminationSignals::received_signal() == 0) dialog->DoModal();
  // Every way the window ends leads here: the file being written is finished before the program
  // goes on to end.
  stop_conversion_worker(kConversionStopLimit);
  dialog.reset();
  m_pMainWnd = nullptr;
  return false;
}

void CVeltraneApp::EndBySignal() {
  // A box opened over the window (About) ends first, so that the window's own run can end.
  if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      box != nullptr && box != m_pMainWnd)
    box->reject();
  if (auto* dialog = qobject_cast<QDialog*>(m_pMainWnd)) dialog->done(QDialog::Rejected);
}

int CVeltraneApp::ExitInstance() {
  // Objects still alive when the window has gone are withdrawn with the factory.
  CVeltraneClassFactory::RevokeAll();
  if (m_busConnected) {
    // One round trip to the bus: every reply sent before it (a last Release's among them) has
    // then left the process.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.interface() != nullptr) bus.interface()->isServiceRegistered(bus.baseService());
  }
  return m_exitCode;
}

void CVeltraneApp::MessageBox(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  if (!m_display) return;
  QMessageBox box(QMessageBox::Warning, m_appName, text, QMessageBox::Ok);
  box.exec();
}
