#include "veltrane_app.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QMetaObject>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "class_factory.h"
#include "command_line_info.h"
#include "display_check.h"
#include "registration.h"
#include "veltrane_dlg.h"

namespace {

CVeltraneApp* g_application = nullptr;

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

int CVeltraneApp::Run(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) m_arguments.emplace_back(argv[i]);
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  m_executable = QString::fromStdString(executable.string());
  m_appName = QString::fromStdString(executable.filename().string());
  if (m_appName.isEmpty() && argc > 0)
    m_appName = QString::fromStdString(std::filesystem::path(argv[0]).filename().string());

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
  load_automation_resources();

  InitInstance();
  const int exit_code = ExitInstance();
  m_application.reset();
  return exit_code;
}

bool CVeltraneApp::WantsWindow() const {
  const std::vector<std::string_view> arguments(m_arguments.begin(), m_arguments.end());
  CCommandLineInfo info;
  ParseCommandLine(arguments, info);
  return info.m_nShellCommand != CCommandLineInfo::AppRegister &&
         info.m_nShellCommand != CCommandLineInfo::AppUnregister;
}

bool CVeltraneApp::InitInstance() {
  // The controls and the application's base set-up came with the toolkit's application object.
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    // With neither a bus nor a display, a run that wants the window reports the display: that is
    // what a user at a terminal can act on (it points to the command-line converter).
    if (!m_display && WantsWindow()) {
      std::fputs(no_display_message(m_appName.toStdString(), *m_noDisplayCause).c_str(), stderr);
      m_exitCode = 1;
      return false;
    }
    MessageBox(QString::fromLatin1(kOleInitFailedText));
    m_exitCode = 1;
    return false;
  }
  m_busConnected = true;

  // Where the toolkit would keep settings; the program itself keeps none.
  QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));

  std::vector<std::string_view> arguments(m_arguments.begin(), m_arguments.end());
  CCommandLineInfo cmdInfo;
  ParseCommandLine(arguments, cmdInfo);
  if (cmdInfo.m_bRunEmbedded || cmdInfo.m_bRunAutomated) SetUserControl(false);

  // Registration results are not reported: the program goes on either way.
  if (cmdInfo.m_bRunEmbedded || cmdInfo.m_bRunAutomated) {
    CVeltraneClassFactory::RegisterAll(bus);
  } else if (cmdInfo.m_nShellCommand == CCommandLineInfo::AppUnregister) {
    unregister_server(user_data_home());
    return false;
  } else {
    const QByteArray description = interface_description();
    register_server(user_data_home(), m_executable.toStdString(),
                    std::string_view(description.constData(), description.size()));
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::AppRegister) return false;
  }

  if (!m_display) {
    std::fputs(no_display_message(m_appName.toStdString(), *m_noDisplayCause).c_str(), stderr);
    m_exitCode = 1;
    return false;
  }

  auto dialog = std::make_unique<CVeltraneDlg>();
  m_pMainWnd = dialog.get();
  dialog->QueueCommandLineFiles(std::move(cmdInfo.m_files));
  dialog->DoModal();
  dialog.reset();
  m_pMainWnd = nullptr;
  return false;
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

void CVeltraneApp::LockApp() {
  ++m_lockCount;
}

void CVeltraneApp::UnlockApp() {
  if (m_lockCount > 0) --m_lockCount;
  if (m_lockCount > 0 || m_userInControl) return;
  if (m_pMainWnd == nullptr) {
    if (QCoreApplication* application = QCoreApplication::instance())
      QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
    return;
  }
  if (!m_pMainWnd->isEnabled()) return;
  if (auto* dialog = qobject_cast<QDialog*>(m_pMainWnd))
    dialog->done(QDialog::Rejected);
  else
    m_pMainWnd->close();
}

void CVeltraneApp::MessageBox(const QString& text) {
  if (!m_display) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return;
  }
  QMessageBox box(QMessageBox::Warning, m_appName, text, QMessageBox::Ok);
  box.exec();
}
