// The application: start-up, the registration switches, the automation server's lifetime rules.
//
// One static instance, made before main() with no name of its own: its name is taken from the
// executable's file name. main() hands it the command line through Run(), which makes the
// toolkit's application object, calls InitInstance() and then ExitInstance(), whose result is
// the exit status. Everything here runs on the main thread.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_lifetime.h"

class QCoreApplication;
class QWidget;

class CVeltraneApp {
 public:
  CVeltraneApp();
  virtual ~CVeltraneApp();
  CVeltraneApp(const CVeltraneApp&) = delete;
  CVeltraneApp& operator=(const CVeltraneApp&) = delete;

  // The one application object of the process, or none before it is made.
  static CVeltraneApp* Current();

  // Runs the program: returns the process's exit status.
  int Run(int argc, char** argv);

  // Start-up: bus, switches, registration, then the main window run modally. Always returns
  // false once done, as the program ends when start-up ends.
  virtual bool InitInstance();
  // Leaves the bus; returns the exit status (0, or 1 when start-up failed).
  virtual int ExitInstance();

  // The program's holds: automation objects and their locks, the user's control, the window.
  // When the last lock goes and the user is not in control (started by the bus), the main window
  // ends, and with it the program.
  AppLifetime& Lifetime() { return m_lifetime; }

  // False when the program was started with "Embedding" or "Automation".
  bool IsUserInControl() const { return m_lifetime.user_in_control(); }
  void SetUserControl(bool user_in_control) { m_lifetime.set_user_in_control(user_in_control); }

  // The executable's file name, which serves as the application's name and message titles.
  const QString& AppName() const { return m_appName; }

  // The main window while it exists, else none. Not owned.
  QWidget* m_pMainWnd = nullptr;

 protected:
  // Writes `text` on standard error and, with a display, shows it in a message box with an OK
  // button.
  void MessageBox(const QString& text);

 private:
  // --help and --version: answered on standard output before anything else. True when one was.
  bool AnswerInformationSwitch() const;
  // A termination signal (logout, Ctrl+C): ends the window, whatever holds the program.
  void EndBySignal();
  std::vector<std::string> m_arguments;  // the command line after the program name, as given
  std::unique_ptr<QCoreApplication> m_application;
  int m_argc = 0;  // the toolkit keeps a reference to it
  bool m_display = false;
  std::optional<std::string> m_noDisplayCause;  // why no window can be shown, when known
  QString m_appName;
  QString m_executable;  // absolute path of the running executable
  AppLifetime m_lifetime;
  bool m_busConnected = false;
  int m_exitCode = 0;
};

// What is said when the session bus cannot be reached; `program` is the executable's name.
std::string no_session_bus_message(const std::string& program);
