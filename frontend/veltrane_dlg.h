// The main window: drop Opus files on it and watch them convert.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "window_requests.h"

class CVeltraneDlgAutoProxy;

class CVeltraneDlg : public QDialog, public WindowRequestTarget {
  Q_OBJECT

 public:
  explicit CVeltraneDlg(QWidget* parent = nullptr);
  // Clears the attached automation object's link back to this window.
  ~CVeltraneDlg() override;

  // Runs the window modally: shows it and returns once the window has ended (OK, Cancel, the
  // close box, or done() called by the application). Hiding the window does not end the run.
  int DoModal();

  // The automation object attached to this window, or none. While one is attached, OK, Cancel
  // and the close box hide the window instead of ending it.
  CVeltraneDlgAutoProxy* m_attachedProxy = nullptr;

  // WindowRequestTarget: the worker's requests, carried out on this window's thread.
  void show_cancel_button() override;
  void set_status_text(const std::string& text) override;
};
