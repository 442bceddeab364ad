// The application: start-up, the registration switches, and the automation server's lifetime.
//
// One static instance, made before wWinMain with no name of its own: its name (the message
// boxes' title) is the executable's file name. wWinMain calls Run(), which calls InitInstance()
// and then ExitInstance(), whose result is the exit code. Everything here runs on the main
// thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app_lifetime.h"

class CVeltraneDlg;

class CVeltraneApp {
 public:
  CVeltraneApp();
  virtual ~CVeltraneApp();
  CVeltraneApp(const CVeltraneApp&) = delete;
  CVeltraneApp& operator=(const CVeltraneApp&) = delete;

  // The one application object of the process, or none before it is made.
  static CVeltraneApp* Current();

  int Run(HINSTANCE instance);

  // Start-up: common controls, OLE, the switches, then the main window run modally with the files
  // and folders of the command line; every way the window ends then waits for the file being
  // written to be finished. Returns false once done: the program ends when start-up ends.
  virtual bool InitInstance();
  // Ends OLE; returns the exit code (0, or 1 when OLE could not be started).
  virtual int ExitInstance();

  // The main window while it exists, else none. Not owned.
  CVeltraneDlg* m_pMainWnd = nullptr;

 private:
  // The automation objects, the client's locks and the window: what keeps the program alive.
  AppLifetime m_lifetime;
  HINSTANCE m_instance = nullptr;
  std::vector<std::string> m_arguments;  // UTF-8, after the program name
  std::wstring m_appName;
  bool m_oleStarted = false;
  int m_exitCode = 0;
};
