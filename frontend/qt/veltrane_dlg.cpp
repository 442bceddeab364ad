#include "veltrane_dlg.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>
#include <climits>

#include "about_dlg.h"
#include "app_icon.h"
#include "dialog_units.h"
#include "dropped_paths.h"
#include "failure_details_dlg.h"
#include "smooth_progress_bar.h"
#include "status_line.h"
#include "window_language.h"

namespace {

// The window's size in its template, in dialog units.
constexpr int kTemplateWidth = 431;
constexpr int kTemplateHeight = 135;

}  // namespace

CVeltraneDlg::CVeltraneDlg(AppLifetime& lifetime, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_appIcon(veltrane_icon()),
      m_okButton(new QPushButton(tr("OK"), this)),
      m_cancelButton(new QPushButton(tr("Cancel"), this)),
      m_detailsButton(new QPushButton(tr("&Details..."), this)),
      m_dropHint(new QLabel(tr("Drag and Drop Opus files here."), this)),
      m_progress(new SmoothProgressBar(this)),
      m_status(new StatusLine(this)),
      m_presenter(process_batch_source(), lifetime, *this, [this] {
        // Called on the worker's thread: only post the call into this window's thread.
        QMetaObject::invokeMethod(this, &CVeltraneDlg::run_pending_requests, Qt::QueuedConnection);
      }) {
  setObjectName(QStringLiteral("CVeltraneDlg"));
  setWindowTitle(QString());
  setWindowIcon(m_appIcon);
  setAcceptDrops(true);

  m_okButton->setObjectName(QStringLiteral("okButton"));
  m_okButton->setDefault(true);
  m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
  connect(m_okButton, &QPushButton::clicked, this, &CVeltraneDlg::accept);
  connect(m_cancelButton, &QPushButton::clicked, this, &CVeltraneDlg::reject);
  setTabOrder(m_okButton, m_cancelButton);
  m_detailsButton->setObjectName(QStringLiteral("detailsButton"));
  m_detailsButton->hide();
  connect(m_detailsButton, &QPushButton::clicked, this, &CVeltraneDlg::show_failure_details);
  setTabOrder(m_cancelButton, m_detailsButton);

  m_dropHint->setObjectName(QStringLiteral("dropHint"));
  m_dropHint->setAlignment(Qt::AlignCenter);
  m_dropHint->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  m_dropHint->setTextFormat(Qt::PlainText);
  // Narrowed on a small screen, the hint takes a second line rather than losing its ends.
  m_dropHint->setWordWrap(true);

  m_progress->setObjectName(QStringLiteral("progressBar"));
  m_progress->setRange(0, 100);
  m_progress->setValue(0);

  m_status->setObjectName(QStringLiteral("statusLine"));
  m_status->setAlignment(Qt::AlignCenter);

  m_timer.setInterval(kTickPeriod);
  connect(&m_timer, &QTimer::timeout, this, &CVeltraneDlg::OnTimer);

  describe_controls();
  place_controls();
  resize(minimumSize());
  m_okButton->setFocus();
}

CVeltraneDlg::~CVeltraneDlg() {
  // First, so that no worker request can reach a window that is going away.
  m_presenter.OnWindowGone();
  m_timer.stop();
}

int CVeltraneDlg::DoModal() {
  m_ended = false;
  OnInitDialog();
  QEventLoop loop;
  // Only done() ends the run: hiding the window (a close request while an automation object is
  // attached) must not, which is why this is not QDialog::exec().
  const QMetaObject::Connection ended = connect(this, &QDialog::finished, &loop, [this, &loop] {
    m_ended = true;
    loop.quit();
  });
  show();
  dump_state();
  if (!m_ended) loop.exec(QEventLoop::DialogExec);
  disconnect(ended);
  // The window has ended: requests from the worker now do nothing.
  m_presenter.OnWindowGone();
  m_timer.stop();
  dump_state();
  return result();
}

void CVeltraneDlg::OnInitDialog() {
  // The last lock of a program started for a client ends the window, as the application's
  // platform does it: only while the window takes input (not behind the About box).
  m_presenter.OnInitDialog([this] { carry_out(m_presenter.OnLastLock(isEnabled())); });
}

void CVeltraneDlg::accept() {
  OnOK();
}

void CVeltraneDlg::reject() {
  OnCancel();
}

void CVeltraneDlg::run_pending_requests() {
  m_presenter.run_pending_requests();
}

void CVeltraneDlg::carry_out(WindowAfterEnd end) {
  switch (end) {
    case WindowAfterEnd::kStays: return;
    case WindowAfterEnd::kHides:
      hide();
      dump_state();
      return;
    case WindowAfterEnd::kEndsAccepted: done(QDialog::Accepted); return;
    case WindowAfterEnd::kEndsRejected: done(QDialog::Rejected); return;
    case WindowAfterEnd::kBecomesCancel: OnCancel(); return;
  }
}

void CVeltraneDlg::OnOK() {
  carry_out(m_presenter.OnOK());
}

void CVeltraneDlg::OnCancel() {
  carry_out(m_presenter.OnCancel());
}

void CVeltraneDlg::EndBySignal() {
  carry_out(m_presenter.OnSignal());
}

void CVeltraneDlg::closeEvent(QCloseEvent* event) {
  // The window decides itself whether it ends (through done()) or only hides: either way the
  // close request itself is refused, so that closing the last window never ends the program.
  event->ignore();
  carry_out(m_presenter.OnClose());
}

void CVeltraneDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("windowMenu"));
  menu.addSeparator();
  QAction* about = menu.addAction(tr("&About Veltrane..."));
  about->setObjectName(QStringLiteral("aboutAction"));
  if (menu.exec(event->globalPos()) == about) OnAbout();
}

void CVeltraneDlg::OnAbout() {
  // Modal; the tick and the worker's requests go on in its event loop.
  CAboutDlg about(this);
  about.exec();
}

void CVeltraneDlg::dragEnterEvent(QDragEnterEvent* event) {
  // An entering drag is answered as one moving over the window.
  dragMoveEvent(event);
}

void CVeltraneDlg::dragMoveEvent(QDragMoveEvent* event) {
  if (!carries_local_files(*event->mimeData())) {
    event->ignore();
    return;
  }
  // Always a copy: a source that offers to move would otherwise delete the user's files.
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void CVeltraneDlg::dropEvent(QDropEvent* event) {
  if (!carries_local_files(*event->mimeData())) {
    event->ignore();
    return;
  }
  std::vector<std::string> paths;
  for (const QByteArray& path : local_file_paths(*event->mimeData()))
    paths.emplace_back(path.constData(), static_cast<size_t>(path.size()));
  m_presenter.queue_paths(std::move(paths));
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void CVeltraneDlg::OnTimer() {
  m_presenter.OnTimer();
}

void CVeltraneDlg::QueueCommandLineFiles(std::vector<std::string> paths) {
  if (paths.empty()) return;
  // Queued from the window's own event loop, so the worker and its event exist by then.
  QMetaObject::invokeMethod(
      this, [this, paths = std::move(paths)] { m_presenter.queue_paths(paths); },
      Qt::QueuedConnection);
}

void CVeltraneDlg::draw(const BatchView& view) {
  m_progress->setRange(0, view.bar_high);
  m_progress->set_position(view.bar_position);
  draw_status(view.status);
  m_cancelButton->setVisible(view.cancel_visible);
  m_detailsButton->setVisible(view.details_visible);
  if (view.timer_starts != m_timerStarts) {
    m_timerStarts = view.timer_starts;
    // Restarting a running timer puts the next tick a full period after this drop.
    m_timer.start();
  } else if (!view.timer_running) {
    m_timer.stop();
  }
  switch (view.desktop) {
    case DesktopStep::kNone: break;
    case DesktopStep::kFilesQueued: m_desktopReport.files_queued(); break;
    case DesktopStep::kProgress:
      m_desktopReport.show_progress(view.desktop_share, view.desktop_failed);
      break;
    case DesktopStep::kBatchEnded:
      m_desktopReport.batch_ended(view.last_word ? window_words(*view.last_word) : QString());
      break;
  }
  dump_state();
}

void CVeltraneDlg::draw_status(const StatusView& status) {
  using Shows = StatusView::Shows;
  if (status.serial == m_statusSerial) {
    // The same file: only its place follows the files that joined, without announcement.
    if (status.shows == Shows::kFile) m_status->update_place(place_text(status.place));
    return;
  }
  m_statusSerial = status.serial;
  if (status.shows == Shows::kFile)
    m_status->show_file(
        QString::fromUtf8(status.name.data(), static_cast<qsizetype>(status.name.size())),
        place_text(status.place));
  else if (status.shows == Shows::kMessage && status.message)
    m_status->show_message(window_words(*status.message));
}

void CVeltraneDlg::show_failure_details() {
  const BatchView& view = m_presenter.view();
  CFailureDetailsDlg details(view.last_word ? window_words(*view.last_word) : QString(),
                             window_details(view.details), view.details_only_damage, this);
  details.exec();
}

void CVeltraneDlg::describe_controls() {
  setAccessibleName(QStringLiteral("Veltrane"));
  setAccessibleDescription(tr("Converts Ogg Opus files to WAV files"));
  m_dropHint->setAccessibleName(tr("Drop area"));
  m_dropHint->setAccessibleDescription(tr("Drag and Drop Opus files here."));
  m_progress->setAccessibleName(tr("Conversion progress"));
  m_progress->setAccessibleDescription(tr("Seconds of the current file converted"));
  // The status line's accessible name is its whole text, so that it is read as it changes
  // (status_line_accessible.h).
  m_okButton->setAccessibleDescription(tr("Close the window"));
  m_cancelButton->setAccessibleDescription(tr("Stop converting and close the window"));
  m_detailsButton->setAccessibleDescription(tr("Show which files could not be converted, and why"));
}

void CVeltraneDlg::set_status_text(const std::string& text) {
  m_presenter.set_status_text(text);
}

void CVeltraneDlg::ShowCommandLineProblems(const std::string& problems) {
  m_presenter.show_command_line_problems(problems);
}

QString CVeltraneDlg::place_text(const std::optional<Words>& place) {
  return place ? window_words(*place) : QString();
}

void CVeltraneDlg::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) place_controls();
  QDialog::changeEvent(event);
}

void CVeltraneDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Shown, the window knows its screen and its frame: the layout is fitted to them, and again
  // whenever they change.
  if (QWindow* window = windowHandle(); window != nullptr && !m_followsScreen) {
    m_followsScreen = true;
    connect(window, &QWindow::screenChanged, this, &CVeltraneDlg::fit_to_screen);
  }
  fit_to_screen();
}

void CVeltraneDlg::fit_to_screen() {
  if (m_screenWatch) disconnect(m_screenWatch);
  if (QScreen* where = screen())
    m_screenWatch =
        connect(where, &QScreen::availableGeometryChanged, this, &CVeltraneDlg::fit_to_screen);
  place_controls();
  // A window larger than the room it has shrinks to the template's fitted size.
  const QSize room = room_on_screen();
  if (width() > room.width() || height() > room.height()) resize(minimumSize());
  // And comes wholly onto the screen, frame and all, where a larger window may have stuck out.
  if (!isVisible() || screen() == nullptr) return;
  const QRect free = screen()->availableGeometry();
  const QRect frame = frameGeometry();
  const int left = std::max(free.left(), std::min(frame.left(), free.right() + 1 - frame.width()));
  const int top = std::max(free.top(), std::min(frame.top(), free.bottom() + 1 - frame.height()));
  if (left != frame.left() || top != frame.top()) move(left, top);
}

QSize CVeltraneDlg::room_on_screen() const {
  const QScreen* where = screen();
  if (where == nullptr) return QSize(INT_MAX, INT_MAX);
  QMargins frame;
  if (const QWindow* window = windowHandle()) frame = window->frameMargins();
  if (frame.isNull()) {
    // Not framed yet: room for a title bar and borders as window managers draw them.
    const int line = fontMetrics().height();
    frame = QMargins(line / 2, 2 * line, line / 2, line / 2);
  }
  const QSize room = where->availableGeometry().size().shrunkBy(frame);
  return room.expandedTo(QSize(1, 1));
}

void CVeltraneDlg::place_controls() {
  // Absolute places: the controls stay where they are when the window is resized. Where the
  // screen has less room than the template, the units shrink so that every control is on it; the
  // font stays as large as the user chose.
  const DialogUnits units =
      DialogUnits(font()).fitted(kTemplateWidth, kTemplateHeight, room_on_screen());
  const QSize least(units.to_pixels_x(kTemplateWidth), units.to_pixels_y(kTemplateHeight));
  place_button(m_okButton, units.to_pixels(195, 114, 50, 14), least.width());
  place_button(m_cancelButton, units.to_pixels(374, 114, 50, 14), least.width());
  place_button(m_detailsButton, units.to_pixels(374, 114, 50, 14), least.width());
  m_dropHint->setGeometry(units.to_pixels(67, 20, 300, 38));
  m_progress->setGeometry(units.to_pixels(67, 68, 299, 14));
  QRect status = units.to_pixels(70, 93, 297, 8);
  // A line of text is never flattened below the font's height.
  status.setHeight(std::max(status.height(), m_status->fontMetrics().height()));
  m_status->setGeometry(status);
  // Never smaller than that: the controls sit at fixed places, and a smaller window would cut
  // off OK, Cancel and the status line.
  setMinimumSize(least);
}

void CVeltraneDlg::place_button(QPushButton* button, QRect place, int window_width) {
  // A narrowed button still shows its whole text, and stays within the window's right edge.
  const QSize hint = button->sizeHint();
  if (place.width() < hint.width()) place.setWidth(hint.width());
  if (place.height() < hint.height()) place.setHeight(hint.height());
  if (place.right() >= window_width) place.moveRight(window_width - 1 - place.width() / 10);
  button->setGeometry(place);
}

void CVeltraneDlg::dump_state() {
  if (!m_stateDump.enabled()) return;
  m_stateDump.write({m_status->full_text(), !m_cancelButton->isHidden(), m_progress->minimum(),
                     m_progress->maximum(), m_progress->value(), m_timer.isActive(), isVisible()});
}
