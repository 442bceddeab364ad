#include "veltrane_dlg_auto_proxy.h"

#include "veltrane_app.h"
#include "veltrane_dlg.h"

CVeltraneDlgAutoProxy::CVeltraneDlgAutoProxy() {
  CVeltraneApp* application = CVeltraneApp::Current();
  if (application == nullptr) return;
  application->LockApp();
  if (auto* dialog = qobject_cast<CVeltraneDlg*>(application->m_pMainWnd)) {
    m_ownerDialog = dialog;
    dialog->m_attachedProxy = this;
  }
}

CVeltraneDlgAutoProxy::~CVeltraneDlgAutoProxy() {
  if (m_ownerDialog != nullptr) m_ownerDialog->m_attachedProxy = nullptr;
  if (CVeltraneApp* application = CVeltraneApp::Current()) application->UnlockApp();
}
