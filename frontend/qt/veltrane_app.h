// The application: start-up, and the order of the program's ends.
//
// One static instance, made before main() with no name of its own: its name is taken from the
// executable's file name. main() hands it the command line through Run(), which makes the
// toolkit's application object, calls InitInstance() and then ExitInstance(), whose result is
// the exit status. The pieces it puts together each live in a file of their own: the information
// switches, the registration, the session bus, the termination signals, the display's loss, the
// user's use of the window and the boxes over it. Everything here runs on the main thread.
#pragma once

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

  // False when the program was started with "Embedding" or "Automation", until the user uses
  // the window.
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
  // Makes the toolkit's application object, with a display when there is one; takes the
  // toolkit's own options out of the arguments before a "--", never after it.
  void MakeApplication(int argc, char** argv);
  // Runs the main window modally until it ends, then finishes the file being written.
  void RunMainWindow(std::vector<std::string> files, const std::string& problems);
  // A termination signal (logout, Ctrl+C): ends the window, whatever holds the program and
  // whatever box is open over it.
  void EndBySignal();
  // The display has gone: finishes the file being written and ends the process with status 1.
  [[noreturn]] void EndForLostDisplay(const std::string& cause);

  std::vector<std::string> m_arguments;  // the command line after the program name, as given
  std::unique_ptr<QCoreApplication> m_application;
  int m_argc = 0;                    // the toolkit keeps a reference to it
  std::vector<char*> m_toolkitArgv;  // the arguments the toolkit sees, which it keeps too
  bool m_display = false;
  std::optional<std::string> m_noDisplayCause;  // why no window can be shown, when known
  QString m_appName;
  QString m_executable;  // absolute path of the running executable
  AppLifetime m_lifetime;
  bool m_busConnected = false;
  int m_exitCode = 0;
};
