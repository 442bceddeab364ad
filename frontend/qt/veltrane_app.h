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

  // Application locks: one per automation object alive. When the last lock goes and the user is
  // not in control (started by the bus), the main window ends, and with it the program.
  void LockApp();
  void UnlockApp();
  int lock_count() const { return m_lockCount; }

  // False when the program was started with "Embedding" or "Automation".
  bool IsUserInControl() const { return m_userInControl; }
  void SetUserControl(bool user_in_control) { m_userInControl = user_in_control; }

  // The executable's file name, which serves as the application's name and message titles.
  const QString& AppName() const { return m_appName; }

  // The main window while it exists, else none. Not owned.
  QWidget* m_pMainWnd = nullptr;

 protected:
  // Shows `text` in a message box with an OK button, or on standard error without a display.
  void MessageBox(const QString& text);

 private:
  // The command line runs the window (no register or unregister switch).
  bool WantsWindow() const;
  std::vector<std::string> m_arguments;  // the command line after the program name, as given
  std::unique_ptr<QCoreApplication> m_application;
  int m_argc = 0;  // the toolkit keeps a reference to it
  bool m_display = false;
  std::optional<std::string> m_noDisplayCause;  // why no window can be shown, when known
  QString m_appName;
  QString m_executable;  // absolute path of the running executable
  int m_lockCount = 0;
  bool m_userInControl = true;
  bool m_busConnected = false;
  int m_exitCode = 0;
};

// The text of string 100, shown when the session bus cannot be reached.
inline constexpr char kOleInitFailedText[] =
    "OLE initialization failed.  Make sure that the OLE libraries are the correct version.";
