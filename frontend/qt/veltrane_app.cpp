#include "veltrane_app.h"

#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "automation_registration.h"
#include "class_factory.h"
#include "command_line_info.h"
#include "conversion_worker.h"
#include "display_check.h"
#include "display_loss.h"
#include "information_switches.h"
#include "open_boxes.h"
#include "session_bus.h"
#include "termination_signals.h"
#include "user_activity.h"
#include "veltrane_dlg.h"
#include "window_language.h"
#include "write_failure_signals.h"

namespace {

CVeltraneApp* g_application = nullptr;

// How long a program started by the bus waits for a client's first object before it ends: any
// message to the name starts the program, and only a creation request has a client behind it.
constexpr std::chrono::seconds kUnusedStartLimit{5};

}  // namespace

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
  if (const std::optional<std::string> answer =
          information_answer(m_arguments, m_appName.toStdString())) {
    std::fputs(answer->c_str(), stdout);
    return 0;
  }
  // Before any thread: the toolkit's and the worker's threads inherit it.
  ignore_write_failure_signals();

  MakeApplication(argc, argv);
  InitInstance();
  const int exit_code = ExitInstance();
  m_application.reset();
  // Ended by SIGTERM, SIGINT or SIGHUP: now that the files are finished, end as that signal says.
  TerminationSignals::end_as_signalled();
  return exit_code;
}

void CVeltraneApp::MakeApplication(int argc, char** argv) {
  // Everything after "--" is a file name, also "-style" or "-platform": the toolkit, which
  // takes its own options wherever they stand, never sees that part.
  int end_of_options = 1;
  while (end_of_options < argc && std::strcmp(argv[end_of_options], "--") != 0) ++end_of_options;
  m_toolkitArgv.assign(argv, argv + end_of_options);
  m_toolkitArgv.push_back(nullptr);
  m_argc = end_of_options;
  // Without a display the program can still register and unregister itself.
  const DisplayEnvironment environment = current_display_environment(m_argc, m_toolkitArgv.data());
  m_noDisplayCause = missing_display_cause(environment);
  m_display = !m_noDisplayCause;
  if (m_display) {
    // A display that is named but cannot be opened ends the program with a message, not a dump.
    DisplayFailureGuard guard(m_appName.toStdString(), environment);
    m_application = std::make_unique<QApplication>(m_argc, m_toolkitArgv.data());
    // The modal run decides when the program ends, not the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);
  } else {
    m_application = std::make_unique<QCoreApplication>(m_argc, m_toolkitArgv.data());
  }
  // The toolkit has taken its own options (-display, -platform, ...) out of its part: what is
  // left of it, then "--" and all after it, are switches, files and folders.
  m_arguments.assign(m_toolkitArgv.begin() + 1, m_toolkitArgv.begin() + m_argc);
  m_arguments.insert(m_arguments.end(), argv + end_of_options, argv + argc);
  QCoreApplication::setApplicationName(m_appName);
  install_window_translations();
  load_automation_resources();
  m_lifetime.set_quit([] {
    if (QCoreApplication* application = QCoreApplication::instance())
      QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
  });
}

bool CVeltraneApp::InitInstance() {
  // The controls and the application's base set-up came with the toolkit's application object.
  std::vector<std::string_view> arguments(m_arguments.begin(), m_arguments.end());
  CCommandLineInfo cmdInfo;
  ParseCommandLine(arguments, cmdInfo);
  // What was not understood or not found: each on a line of its own on standard error, and
  // together as the window's first word.
  // Standard error keeps English, which scripts read; the window speaks the user's language.
  std::string problems;
  for (const Words& problem : command_line_problems(cmdInfo)) {
    std::fprintf(stderr, "%s: %s\n", m_appName.toLocal8Bit().constData(),
                 english_words(problem).toUtf8().constData());
    if (!problems.empty()) problems += ' ';
    problems += window_words(problem).toStdString();
  }

  // Registering and unregistering only write or remove files: no bus needed. Their results are
  // not reported.
  if (cmdInfo.m_nShellCommand == CCommandLineInfo::AppUnregister) {
    unregister_for_user();
    return false;
  }
  if (cmdInfo.m_nShellCommand == CCommandLineInfo::AppRegister) {
    register_for_user(m_executable.toStdString());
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
    // ever release this program, so it ends on its own, unless the user has taken it over. The
    // clock starts once the program runs its loop (with the window shown): a slow start does not
    // eat into the user's time.
    QTimer::singleShot(0, m_application.get(), [this] {
      QTimer::singleShot(kUnusedStartLimit, m_application.get(),
                         [this] { m_lifetime.end_if_unused(); });
    });
  } else {
    register_at_plain_start(m_executable.toStdString());
  }

  if (!m_display) {
    std::fputs(no_display_message(m_appName.toStdString(), *m_noDisplayCause).c_str(), stderr);
    m_exitCode = 1;
    return false;
  }

  RunMainWindow(std::move(cmdInfo.m_files), problems);
  return false;
}

void CVeltraneApp::RunMainWindow(std::vector<std::string> files, const std::string& problems) {
  TerminationSignals termination;
  // From here on a lost display ends the program the way a signal does.
  DisplayLossWatch display_loss([this](const std::string& cause) { EndForLostDisplay(cause); });
  // A window the bus started becomes the user's once the user uses it.
  UserActivityWatch activity([this] { SetUserControl(true); });
  auto dialog = std::make_unique<CVeltraneDlg>(m_lifetime);
  m_pMainWnd = dialog.get();
  OpenBoxesCloser boxes(dialog.get());
  QObject::connect(&termination, &TerminationSignals::received, dialog.get(), [this, &boxes] {
    EndBySignal();
    boxes.close_all();
  });
  // A batch's own last word follows it.
  if (!problems.empty()) dialog->ShowCommandLineProblems(problems);
  dialog->QueueCommandLineFiles(std::move(files));
  // A signal that came before the window could see it.
  if (TerminationSignals::received_signal() == 0) dialog->DoModal();
  // Every way the window ends leads here: the file being written is finished before the program
  // goes on to end.
  stop_conversion_worker(kConversionStopLimit);
  dialog.reset();
  m_pMainWnd = nullptr;
}

void CVeltraneApp::EndBySignal() {
  if (auto* dialog = qobject_cast<CVeltraneDlg*>(m_pMainWnd)) dialog->EndBySignal();
}

void CVeltraneApp::EndForLostDisplay(const std::string& cause) {
  // The toolkit cannot go on: nothing of it is used from here.
  BatchPresenter::end_for_lost_display(process_batch_source());
  const std::string message = display_gone_message(m_appName.toStdString(), cause);
  std::fputs(message.c_str(), stderr);
  std::fflush(stdout);
  std::fflush(stderr);
  // Not exit(): the static objects and the toolkit's own are still in use by the running loop.
  _exit(1);
}

int CVeltraneApp::ExitInstance() {
  // Objects still alive when the window has gone are withdrawn with the factory.
  CVeltraneClassFactory::RevokeAll();
  if (m_busConnected) flush_bus_replies();
  return m_exitCode;
}

void CVeltraneApp::MessageBox(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  if (!m_display) return;
  QMessageBox box(QMessageBox::Warning, m_appName, text, QMessageBox::Ok);
  box.exec();
}
