// The automation object: while a client holds it, it keeps the program alive and attached to the
// main window.
#pragma once

class CVeltraneDlg;

class CVeltraneDlgAutoProxy {
 public:
  // Takes an application lock and, when the application's main window is a CVeltraneDlg,
  // attaches to it (m_ownerDialog here, m_attachedProxy there).
  CVeltraneDlgAutoProxy();
  // Detaches from the window and drops the lock; when that was the last lock and the user is not
  // in control of the program, the window ends and so does the program.
  virtual ~CVeltraneDlgAutoProxy();
  CVeltraneDlgAutoProxy(const CVeltraneDlgAutoProxy&) = delete;
  CVeltraneDlgAutoProxy& operator=(const CVeltraneDlgAutoProxy&) = delete;

  // The main window this object is attached to, or none. The window's destructor clears it.
  CVeltraneDlg* m_ownerDialog = nullptr;
};
