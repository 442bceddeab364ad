// A stand-in for the main window, with the behaviour the application relies on: OK, Cancel and
// the close box end the window, or only hide it while an automation object is attached; Cancel
// (and the close box, Esc) first stops the conversion and pauses 500 ms. Used until the real
// window is in the tree.
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "shared_state.h"
#include "veltrane_dlg.h"
#include "veltrane_dlg_auto_proxy.h"

namespace {

// OK, Cancel and the close requests of the stand-in window.
class StandInBehaviour : public QObject {
 public:
  explicit StandInBehaviour(CVeltraneDlg* window) : QObject(window), window_(window) {
    window->installEventFilter(this);
  }

  void OnOK() {
    if (window_->m_attachedProxy != nullptr)
      window_->hide();
    else
      window_->done(QDialog::Accepted);
  }

  void OnCancel() {
    conversion_active = false;
    QThread::msleep(500);
    if (window_->m_attachedProxy != nullptr)
      window_->hide();
    else
      window_->done(QDialog::Rejected);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    if (event->type() == QEvent::Close && window_->isVisible()) {
      event->ignore();
      if (window_->m_attachedProxy != nullptr)
        window_->hide();
      else
        OnCancel();
      return true;
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      OnCancel();
      return true;
    }
    return false;
  }

 private:
  CVeltraneDlg* window_;
};

}  // namespace

CVeltraneDlg::CVeltraneDlg(QWidget* parent) : QDialog(parent) {
  auto* behaviour = new StandInBehaviour(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Drag and Drop Opus files here."), this));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
  ok->setObjectName(QStringLiteral("okButton"));
  cancel->setObjectName(QStringLiteral("cancelButton"));
  ok->setDefault(true);
  layout->addWidget(buttons);
  connect(ok, &QPushButton::clicked, behaviour, &StandInBehaviour::OnOK);
  connect(cancel, &QPushButton::clicked, behaviour, &StandInBehaviour::OnCancel);
}

CVeltraneDlg::~CVeltraneDlg() {
  if (m_attachedProxy != nullptr) m_attachedProxy->m_ownerDialog = nullptr;
}

int CVeltraneDlg::DoModal() {
  QEventLoop loop;
  connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  show();
  loop.exec();
  return result();
}

void CVeltraneDlg::show_cancel_button() {}

void CVeltraneDlg::set_status_text(const std::string&) {}
