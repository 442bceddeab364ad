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
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cstdint>

#include "about_dlg.h"
#include "app_icon.h"
#include "batch_progress.h"
#include "conversion_batch.h"
#include "conversion_event.h"
#include "conversion_queue.h"
#include "conversion_worker.h"
#include "dialog_units.h"
#include "dropped_paths.h"
#include "failure_details_dlg.h"
#include "input_walker.h"
#include "shared_state.h"
#include "smooth_progress_bar.h"
#include "status_line.h"
#include "window_language.h"

namespace {

constexpr int kTickMilliseconds = 125;
// Cancel waits at least this long before the window ends. The program's end itself waits for the
// run it stopped to finish its output file.
constexpr unsigned long kCancelPauseMilliseconds = 500;
constexpr std::int64_t kSamplesPerSecond = 48000;
// The window's size in its template, in dialog units.
constexpr int kTemplateWidth = 431;
constexpr int kTemplateHeight = 135;

// Whole seconds of 48 kHz audio, truncated toward zero, as the low 32 bits of the quotient.
int whole_seconds(std::int64_t samples) {
  const std::int64_t seconds = samples / kSamplesPerSecond;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds)));
}

}  // namespace

CVeltraneDlg::CVeltraneDlg(AppLifetime& lifetime, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_lifetime(lifetime),
      m_appIcon(veltrane_icon()),
      m_okButton(new QPushButton(tr("OK"), this)),
      m_cancelButton(new QPushButton(tr("Cancel"), this)),
      m_detailsButton(new QPushButton(tr("&Details..."), this)),
      m_dropHint(new QLabel(tr("Drag and Drop Opus files here."), this)),
      m_progress(new SmoothProgressBar(this)),
      m_status(new StatusLine(this)),
      m_requests(std::make_shared<WindowRequests>(*this, [this] {
        // Called on the worker's thread: only post the call into this window's thread.
        QMetaObject::invokeMethod(this, &CVeltraneDlg::run_pending_requests, Qt::QueuedConnection);
      })) {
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

  m_timer.setInterval(kTickMilliseconds);
  connect(&m_timer, &QTimer::timeout, this, &CVeltraneDlg::OnTimer);

  describe_controls();
  place_controls();
  resize(minimumSize());
  m_okButton->setFocus();
}

CVeltraneDlg::~CVeltraneDlg() {
  // First, so that no worker request can reach a window that is going away.
  m_requests->window_gone();
  m_timer.stop();
  m_lifetime.window_closed();
}

int CVeltraneDlg::DoModal() {
  OnInitDialog();
  m_ended = false;
  // The last lock of a program started for a client ends the window, as the application's
  // platform does it: only while the window takes input (not behind the About box).
  m_lifetime.window_opened([this] {
    if (isEnabled()) done(QDialog::Rejected);
  });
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
  m_lifetime.window_closed();
  m_timer.stop();
  // The window has ended: requests from the worker now do nothing.
  m_requests->window_gone();
  dump_state();
  return result();
}

void CVeltraneDlg::OnInitDialog() {
  if (m_initialised) return;
  m_initialised = true;
  create_conversion_event();
  // Without a worker nothing converts, but the window still works and can be closed.
  start_conversion_worker(m_requests);
}

void CVeltraneDlg::accept() {
  OnOK();
}

void CVeltraneDlg::reject() {
  OnCancel();
}

bool CVeltraneDlg::hide_for_client() {
  if (!m_lifetime.hide_for_close_request()) return false;
  hide();
  dump_state();
  return true;
}

void CVeltraneDlg::OnOK() {
  if (hide_for_client()) return;
  done(QDialog::Accepted);
}

void CVeltraneDlg::OnCancel() {
  conversion_active.store(false);
  // Blocks this thread on purpose: the worker's requests wait meanwhile, and the decoder gets
  // the time to finish the file it was writing.
  QThread::msleep(kCancelPauseMilliseconds);
  if (hide_for_client()) return;
  done(QDialog::Rejected);
}

void CVeltraneDlg::closeEvent(QCloseEvent* event) {
  // The window decides itself whether it ends (through done()) or only hides: either way the
  // close request itself is refused, so that closing the last window never ends the program.
  event->ignore();
  if (hide_for_client()) return;
  OnCancel();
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
  queue_paths(paths);
  event->setDropAction(Qt::CopyAction);
  event->accept();
  dump_state();
}

void CVeltraneDlg::OnTimer() {
  // The bar counts whole seconds of the current file.
  show_progress();
  update_status_place();
  // The walker first: once it is idle, an empty queue means every file of the batch is done.
  if (input_walker().idle() && queued_count() == 0) {
    // The worker may have finished the last file between the reads above and the look at the
    // queue: read again, now that the values are final, so the bar ends on them.
    show_progress();
    m_timer.stop();
    // A window hidden by a close request stays hidden: the user asked it to go.
    m_cancelButton->hide();
    finish_batch();
  } else {
    m_desktopReport.show_progress(current_batch_progress_reading(),
                                  conversion_batch().failures_so_far() > 0);
  }
  dump_state();
}

void CVeltraneDlg::QueueCommandLineFiles(std::vector<std::string> paths) {
  if (paths.empty()) return;
  // Queued from the window's own event loop, so the worker and its event exist by then.
  QMetaObject::invokeMethod(
      this, [this, paths = std::move(paths)] { queue_paths(paths); }, Qt::QueuedConnection);
}

void CVeltraneDlg::queue_paths(const std::vector<std::string>& paths) {
  // A new batch shows its files, not the last one's failures.
  if (!paths.empty()) m_detailsButton->hide();
  // Folders become the Opus files beneath them, found on the walker's thread: the window stays
  // answered however large the folder. A path the queue refuses (too long for the worker) is
  // passed over: cutting it would name another file.
  // The walker wakes the worker once the drop is queued.
  input_walker().add(paths);
  update_status_place();
  m_desktopReport.files_queued();
  // Restarting a running timer puts the next tick a full period after this drop.
  m_timer.start();
}

void CVeltraneDlg::finish_batch() {
  const BatchResult result = conversion_batch().finish();
  if (result.started > 0) {
    // Done shows as a full bar, also when the last file's length was unknown (range 0..0).
    if (m_progress->maximum() <= 0) m_progress->setRange(0, 1);
    m_progress->setValue(m_progress->maximum());
  }
  const QString text = window_words(completion_words(result));
  if (!batch_has_details(result)) {
    m_failureSummary.clear();
    m_failureDetails.clear();
    m_detailsOnlyDamage = false;
    m_detailsButton->hide();
  } else {
    m_failureSummary = text;
    m_failureDetails = window_details(batch_details(result));
    m_detailsOnlyDamage = batch_details_only_damage(result);
    m_detailsButton->show();
  }
  m_status->show_message(text);
  m_desktopReport.batch_ended(text);
}

void CVeltraneDlg::show_failure_details() {
  CFailureDetailsDlg details(m_failureSummary, m_failureDetails, m_detailsOnlyDamage, this);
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

void CVeltraneDlg::show_progress() {
  m_progress->setRange(0, whole_seconds(progress_total_samples.load()));
  m_progress->set_position(whole_seconds(progress_decoded_samples.load()));
}

void CVeltraneDlg::show_cancel_button() {
  m_cancelButton->show();
  dump_state();
}

void CVeltraneDlg::set_status_text(const std::string& text) {
  const QString name = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // The worker waits while this runs, so the batch's file begun last is the one named; its
  // place is the window's to word and to keep current.
  const BatchPosition started = conversion_batch().last_started();
  m_statusIndex = started.index;
  m_status->show_file(name, place_text(started));
  // Files may have joined since it began.
  update_status_place();
  dump_state();
}

QString CVeltraneDlg::place_text(BatchPosition position) {
  const std::optional<Words> place = batch_place_words(position);
  return place ? window_words(*place) : QString();
}

void CVeltraneDlg::update_status_place() {
  if (!m_status->shows_file() || m_statusIndex == 0) return;
  m_status->update_place(place_text(conversion_batch().position_of(m_statusIndex)));
}

void CVeltraneDlg::run_pending_requests() {
  m_requests->run_pending();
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
