/*
 * Runs the main dialog: window messages arrive in DialogProc, go to the presenter as events, and
 * come back as a BatchView to draw or a WindowAfterEnd to carry out. A request from the worker's
 * thread only posts a message, so the presenter's pending work runs on the window's own thread.
 * m_hWnd is set at WM_INITDIALOG and null again after WM_DESTROY, and draw does nothing outside
 * that span. What the command line gave has to be handed over before DoModal, because OnInitDialog
 * uses it up.
 */
#include "veltrane_dlg.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "about_dlg.h"
#include "failure_details_dlg.h"
#include "middle_elision.h"
#include "resource.h"
#include "wide_text.h"
#include "window_language.h"

namespace {

// Two timers share the window; OnTimer tells them apart by these numbers.
constexpr UINT_PTR kTimerId = 100;
// Ends a program started for a client that never asked for its object.
constexpr UINT_PTR kUnusedTimerId = 101;
constexpr UINT kTickMilliseconds = static_cast<UINT>(kTickPeriod.count());
// Posted by the worker's side of the requests: carry out what is waiting.
constexpr UINT kRunRequestsMessage = WM_APP + 1;

// A text's width in the font selected into `context`.
int text_width(HDC context, std::u16string_view text) {
  // Stays 0 wide if the measuring call fails. The length is passed explicitly, so the text needs
  // no terminating null.
  SIZE size{0, 0};
  GetTextExtentPoint32W(context, reinterpret_cast<const wchar_t*>(text.data()),
                        static_cast<int>(text.size()), &size);
  return static_cast<int>(size.cx);
}

// Only a view: the string must outlive it and stay unchanged meanwhile. Both character types are
// 16 bits wide on Windows.
std::u16string_view as_utf16(const std::wstring& text) {
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

// Compares the window class, not the control's identifier, so a button added to the template is
// covered without a change here. A class name too long for the buffer is cut to 15 characters and
// still cannot match.
bool is_button(HWND control) {
  wchar_t name[16] = L"";
  GetClassNameW(control, name, 16);
  return lstrcmpiW(name, L"Button") == 0;
}

// Loaded without LR_SHARED, so each icon belongs to the caller, and the dialog's destructor
// destroys it. Null when loading fails.
HICON load_icon(HINSTANCE instance, int width, int height) {
  return static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, width, height, 0));
}

}  // namespace

// The presenter gets this object and the posting callback before any window exists. Until
// OnInitDialog stores the window in m_requestTarget, the callback finds null and posts nothing.
CVeltraneDlg::CVeltraneDlg(HINSTANCE instance, AppLifetime& lifetime)
    : m_instance(instance),
      m_appIcon(load_icon(instance, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON))),
      m_smallIcon(
          load_icon(instance, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON))),
      m_presenter(process_batch_source(), lifetime, *this, [this] {
        // On the worker's thread: only post, never wait for this thread.
        if (HWND window = m_requestTarget.load()) PostMessageW(window, kRunRequestsMessage, 0, 0);
      }) {}

CVeltraneDlg::~CVeltraneDlg() {
  // First, so that no worker request can reach a window that is going away.
  m_presenter.OnWindowGone();
  // The icons are destroyed only here, after the window has ended, because WM_SETICON hands the
  // window the handles and not copies.
  if (m_appIcon != nullptr) DestroyIcon(m_appIcon);
  if (m_smallIcon != nullptr) DestroyIcon(m_smallIcon);
}

INT_PTR CVeltraneDlg::DoModal() {
  // Passes this object as the parameter that DialogProc receives with WM_INITDIALOG. The call
  // returns what EndDialog was given, IDOK or IDCANCEL, or -1 when the dialog could not be made.
  const INT_PTR result = DialogBoxParamW(m_instance, MAKEINTRESOURCEW(IDD_VELTRANE_DIALOG), nullptr,
                                         DialogProc, reinterpret_cast<LPARAM>(this));
  // The window has ended: requests from the worker now do nothing.
  m_presenter.OnWindowGone();
  return result;
}

void CVeltraneDlg::QueueCommandLineFiles(std::vector<std::string> paths) {
  m_commandLineFiles = std::move(paths);
}

void CVeltraneDlg::ShowCommandLineProblems(std::vector<Words> problems) {
  m_commandLineProblems = std::move(problems);
}

void CVeltraneDlg::EndIfUnusedAfter(std::chrono::milliseconds limit) {
  // Kept as whole milliseconds for SetTimer: a limit of 5 seconds becomes 5000. A limit of 0 sets
  // no timer.
  m_unusedLimitMilliseconds = static_cast<UINT>(limit.count());
}

INT_PTR CALLBACK CVeltraneDlg::DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<CVeltraneDlg*>(lparam);
    // The object travels with the window from here on. Messages sent before WM_INITDIALOG find a
    // null pointer below and are left to the dialog manager.
    SetWindowLongPtrW(window, DWLP_USER, lparam);
    dialog->m_hWnd = window;
  }
  auto* dialog = reinterpret_cast<CVeltraneDlg*>(GetWindowLongPtrW(window, DWLP_USER));
  if (dialog == nullptr) return FALSE;
  INT_PTR result = FALSE;
  if (!dialog->OnMessage(message, wparam, lparam, result)) return FALSE;
  return result;
}

bool CVeltraneDlg::OnMessage(UINT message, WPARAM wparam, LPARAM lparam, INT_PTR& result) {
  switch (message) {
    case WM_INITDIALOG: result = OnInitDialog(); return true;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command itself, so they are masked off before
      // comparing. IDM_ABOUTBOX must therefore have those bits clear. Other commands, such as move
      // or minimize, keep their default handling.
      if ((wparam & 0xFFF0) != IDM_ABOUTBOX) return false;
      OnSysCommand(wparam);
      return true;
    case WM_CLOSE:
      // Unless a client holds an object, the dialog manager turns the close request into the
      // Cancel command.
      return carry_out(m_presenter.OnClose());
    case WM_PAINT:
      // Only a minimized window is painted by hand; otherwise the default painting applies.
      if (!IsIconic(m_hWnd)) return false;
      OnPaintIconic();
      return true;
    case WM_QUERYDRAGICON: result = reinterpret_cast<INT_PTR>(m_appIcon); return true;
    case WM_GETMINMAXINFO:
      // Never smaller than the template: the controls sit at fixed places, and a smaller window
      // would cut off OK, Cancel and the status line. Unknown until the template has been laid
      // out (the first of these comes before WM_INITDIALOG).
      if (m_leastSize.cx == 0) return false;
      reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = {m_leastSize.cx, m_leastSize.cy};
      return true;
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wparam)); return true;
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wparam)); return true;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        OnOK();
        return true;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        OnCancel();
        return true;
      }
      if (LOWORD(wparam) == IDC_DETAILS) {
        OnDetails();
        return true;
      }
      return false;
    // A wparam of FALSE means the session goes on after all, and the presenter is not told.
    case WM_ENDSESSION:
      // The session ends (log off, shut down): the process is ended as soon as this returns.
      if (wparam != FALSE) m_presenter.OnSessionEnd();
      result = 0;
      return true;
    case kRunRequestsMessage: m_presenter.run_pending_requests(); return true;
    // Returns false so that the default processing of the destruction still follows.
    case WM_DESTROY: OnDestroy(); return false;
    default: (void)lparam; return false;
  }
}

BOOL CVeltraneDlg::OnInitDialog() {
  // Comes before the measuring, so the least size is the fitted one; the template's own size could
  // exceed the screen. While m_leastSize is still zero, the minimum set at WM_GETMINMAXINFO cannot
  // hinder the shrinking either.
  fit_to_screen();
  RECT frame;
  if (GetWindowRect(m_hWnd, &frame))
    m_leastSize = {frame.right - frame.left, frame.bottom - frame.top};
  // With FALSE, GetSystemMenu gives this window its own copy of the menu, which may be changed.
  if (HMENU menu = GetSystemMenu(m_hWnd, FALSE)) {
    wchar_t about[64];
    // The separator is added only together with the entry, so a missing string leaves the menu as
    // it was.
    if (LoadStringW(m_instance, IDS_ABOUTBOX, about, 64) > 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about);
    }
  }
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_appIcon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));

  // Stored before the presenter learns of the window and before paths are queued, so that a worker
  // request caused by either finds a window to post to.
  m_requestTarget.store(m_hWnd);
  // The last lock of a program started for a client ends the window: only while it takes input
  // (not behind the About box).
  m_presenter.OnInitDialog(
      [this] { carry_out(m_presenter.OnLastLock(m_hWnd != nullptr && IsWindowEnabled(m_hWnd))); });
  if (m_unusedLimitMilliseconds != 0)
    SetTimer(m_hWnd, kUnusedTimerId, m_unusedLimitMilliseconds, nullptr);
  // Shown before the files are queued, so that the batch's words can replace these and not the
  // reverse. Several problems are joined by single spaces into one line.
  if (!m_commandLineProblems.empty()) {
    std::wstring problems;
    for (const Words& problem : std::exchange(m_commandLineProblems, {}))
      problems += (problems.empty() ? L"" : L" ") + window_words(m_instance, problem);
    m_presenter.show_command_line_problems(to_utf8(problems));
  }
  if (!m_commandLineFiles.empty()) m_presenter.queue_paths(std::exchange(m_commandLineFiles, {}));
  // TRUE lets the dialog manager give the focus to the first control that takes it.
  return TRUE;
}

void CVeltraneDlg::OnSysCommand(WPARAM) {
  // Modal; the tick and the worker's requests go on in its message loop.
  CAboutDlg about(m_instance);
  about.DoModal(m_hWnd);
}

void CVeltraneDlg::OnPaintIconic() {
  PAINTSTRUCT paint;
  // BeginPaint and EndPaint must stay paired: they mark the area as painted, and without them
  // WM_PAINT would keep coming.
  HDC context = BeginPaint(m_hWnd, &paint);
  SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(context), 0);
  const int icon_width = GetSystemMetrics(SM_CXICON);
  const int icon_height = GetSystemMetrics(SM_CYICON);
  RECT client;
  GetClientRect(m_hWnd, &client);
  // Centres the icon, rounding an odd remainder up: a client 37 wide with an icon 32 wide gives
  // (37 - 32 + 1) / 2 = 3.
  const int x = (client.right - client.left - icon_width + 1) / 2;
  const int y = (client.bottom - client.top - icon_height + 1) / 2;
  DrawIcon(context, x, y, m_appIcon);
  EndPaint(m_hWnd, &paint);
}

void CVeltraneDlg::OnDropFiles(HDROP drop) {
  // The index 0xFFFFFFFF asks for the number of dropped items instead of a name.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::string> paths;
  std::vector<wchar_t> name;
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    // The reported length leaves out the terminating null, which the copy below writes as well,
    // hence one more character.
    name.assign(static_cast<size_t>(length) + 1, L'\0');
    // A name that was not copied whole is left out; the remaining ones are still queued.
    if (DragQueryFileW(drop, i, name.data(), length + 1) != length) continue;
    paths.push_back(to_utf8(std::wstring_view(name.data(), length)));
  }
  // Frees the memory behind the drop handle, so it follows the last query. The paths are copies by
  // then.
  DragFinish(drop);
  m_presenter.queue_paths(std::move(paths));
}

void CVeltraneDlg::OnTimer(UINT_PTR timer) {
  if (timer == kUnusedTimerId) {
    // Windows timers repeat, so this one is stopped at its first tick to make it fire once.
    KillTimer(m_hWnd, kUnusedTimerId);
    m_presenter.OnUnusedTimer();
    return;
  }
  m_presenter.OnTimer();
}

void CVeltraneDlg::draw(const BatchView& view) {
  // Leaves m_timerStarts untouched, so a timer start in a view drawn without a window is still
  // carried out by the next draw that has one.
  if (m_hWnd == nullptr) return;
  HWND progress = GetDlgItem(m_hWnd, IDC_PROGRESS);
  // The range goes first, because the control limits a position to the range it has at that
  // moment.
  SendMessageW(progress, PBM_SETRANGE32, 0, view.bar_high);
  SendMessageW(progress, PBM_SETPOS, static_cast<WPARAM>(view.bar_position), 0);
  draw_status(view.status);
  ShowWindow(GetDlgItem(m_hWnd, IDCANCEL), view.cancel_visible ? SW_SHOW : SW_HIDE);
  // In Cancel's place, which is hidden then.
  ShowWindow(GetDlgItem(m_hWnd, IDC_DETAILS), view.details_visible ? SW_SHOW : SW_HIDE);
  // A count instead of a flag, so a new start is noticed even while the timer runs: 3 turning into
  // 4 sets the timer again, while 4 staying 4 leaves it alone.
  if (view.timer_starts != m_timerStarts) {
    m_timerStarts = view.timer_starts;
    // Replaces a running timer 100: the next tick comes a full period after this drop.
    SetTimer(m_hWnd, kTimerId, kTickMilliseconds, nullptr);
  } else if (!view.timer_running) {
    KillTimer(m_hWnd, kTimerId);
  }
  switch (view.desktop) {
    case DesktopStep::kNone: break;
    case DesktopStep::kFilesQueued: m_desktopReport.files_queued(); break;
    case DesktopStep::kProgress:
      m_desktopReport.show_progress(m_hWnd, view.desktop_share, view.desktop_failed);
      break;
    case DesktopStep::kBatchEnded:
      m_desktopReport.batch_ended(
          m_hWnd, m_smallIcon,
          view.last_word ? window_words(m_instance, *view.last_word) : std::wstring());
      break;
  }
}

void CVeltraneDlg::OnDetails() {
  const BatchView& view = m_presenter.view();
  CFailureDetailsDlg details(m_instance);
  // The texts are made from the view before the box opens, so they show the batch as it stood at
  // the click.
  details.DoModal(m_hWnd,
                  view.last_word ? window_words(m_instance, *view.last_word) : std::wstring(),
                  window_details(m_instance, view.details), view.details_only_damage);
}

// Returns false only where the caller has to leave the message to the default handling. Hiding
// does not call EndDialog, so DoModal keeps running and the window can be shown again.
bool CVeltraneDlg::carry_out(WindowAfterEnd end) {
  switch (end) {
    case WindowAfterEnd::kStays: return true;
    case WindowAfterEnd::kHides: ShowWindow(m_hWnd, SW_HIDE); return true;
    case WindowAfterEnd::kEndsAccepted: ::EndDialog(m_hWnd, IDOK); return true;
    case WindowAfterEnd::kEndsRejected:
      // The last-lock callback calls carry_out even when there is no window and merely tells the
      // presenter so, hence the check here.
      if (m_hWnd != nullptr) ::EndDialog(m_hWnd, IDCANCEL);
      return true;
    case WindowAfterEnd::kBecomesCancel: return false;
  }
  return false;
}

void CVeltraneDlg::OnOK() {
  carry_out(m_presenter.OnOK());
}

void CVeltraneDlg::OnCancel() {
  carry_out(m_presenter.OnCancel());
}

void CVeltraneDlg::OnDestroy() {
  KillTimer(m_hWnd, kTimerId);
  KillTimer(m_hWnd, kUnusedTimerId);
  // Cleared before the presenter is told, so the worker stops posting to a window that is going
  // away. m_hWnd is cleared last because stopping the timers above needs it.
  m_requestTarget.store(nullptr);
  m_presenter.OnWindowGone();
  m_hWnd = nullptr;
}

void CVeltraneDlg::draw_status(const StatusView& status) {
  using Shows = StatusView::Shows;
  std::wstring place;
  // The place stays empty for a message, so nothing left from an earlier file is drawn beside it.
  if (status.shows == Shows::kFile && status.place) place = window_words(m_instance, *status.place);
  // The serial marks one status line. With the serial unchanged, a file going from (2 of 5) to (2
  // of 9) redraws only for its place, and a message is not drawn again. Since m_statusSerial
  // starts at 0, a view with serial 0 draws nothing.
  if (status.serial == m_statusSerial) {
    // The same file: only its place follows the files that joined.
    if (!m_statusShowsFile || place == m_statusPlace) return;
    m_statusPlace = std::move(place);
    draw_status();
    return;
  }
  m_statusSerial = status.serial;
  m_statusShowsFile = status.shows == Shows::kFile;
  if (m_statusShowsFile)
    m_statusName = to_wide(status.name);
  else
    m_statusName = status.message ? window_words(m_instance, *status.message) : std::wstring();
  m_statusPlace = std::move(place);
  draw_status();
}

// Fits the stored name and place to the line's present width. The members keep the full text, so
// each call starts from the whole and not from an already shortened text.
void CVeltraneDlg::draw_status() {
  HWND line = GetDlgItem(m_hWnd, IDC_STATUS);
  if (line == nullptr) return;
  RECT client;
  GetClientRect(line, &client);
  HDC context = GetDC(line);
  // A fresh device context holds the system font; without the line's own font the measured widths
  // would not match what is drawn. The previous font is put back before the context is released.
  const HGDIOBJ previous =
      SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageW(line, WM_GETFONT, 0, 0)));
  const auto measure = [context](std::u16string_view text) { return text_width(context, text); };
  const int width = client.right - client.left;
  // A message too wide loses letters from its middle, never a count; a file keeps its place.
  const std::u16string shown =
      m_statusShowsFile
          ? fit_name_and_place(as_utf16(m_statusName), as_utf16(m_statusPlace), width, measure)
          : fit_message(as_utf16(m_statusName), width, measure);
  SelectObject(context, previous);
  ReleaseDC(line, context);
  SetWindowTextW(
      line, std::wstring(reinterpret_cast<const wchar_t*>(shown.data()), shown.size()).c_str());
}

void CVeltraneDlg::fit_to_screen() {
  RECT frame;
  RECT client;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  // If one of these sizes cannot be read, the window keeps its template layout.
  if (!GetWindowRect(m_hWnd, &frame) || !GetClientRect(m_hWnd, &client) ||
      !GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor))
    return;
  const RECT work = monitor.rcWork;
  const int frame_width = frame.right - frame.left;
  const int frame_height = frame.bottom - frame.top;
  const int work_width = work.right - work.left;
  const int work_height = work.bottom - work.top;
  // The template's size holds wherever it fits.
  if (frame_width <= work_width && frame_height <= work_height) return;
  // The frame and title bar do not shrink, so only the client area is scaled. A client rectangle
  // starts at 0, so its right and bottom are its width and height.
  const int border_width = frame_width - client.right;
  const int border_height = frame_height - client.bottom;
  // A client 1600 wide in a frame of 1616, on a work area of 816, gives (816 - 16) / 1600 = 0.5,
  // so the client becomes 800 wide. The limit of 1.0 keeps a direction that already fits from
  // growing, and the 1L avoids dividing by zero.
  const double across =
      std::min(1.0, static_cast<double>(work_width - border_width) / std::max(1L, client.right));
  const double down =
      std::min(1.0, static_cast<double>(work_height - border_height) / std::max(1L, client.bottom));
  const int width = static_cast<int>(client.right * across);
  const int height = static_cast<int>(client.bottom * down);

  // Room around a button's text, and a line's height, in the dialog's own units.
  RECT padding{0, 0, 8, 6};
  MapDialogRect(m_hWnd, &padding);
  HDC context = GetDC(m_hWnd);
  const HGDIOBJ previous =
      SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(context, &metrics);
  for (HWND control = GetWindow(m_hWnd, GW_CHILD); control != nullptr;
       control = GetWindow(control, GW_HWNDNEXT)) {
    RECT place;
    GetWindowRect(control, &place);
    // GetWindowRect answers in screen coordinates, while a child is placed in its parent's client
    // coordinates. The rectangle is converted as two points.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    int x = static_cast<int>(std::lround(place.left * across));
    const int y = static_cast<int>(std::lround(place.top * down));
    int control_width = static_cast<int>(std::lround((place.right - place.left) * across));
    int control_height = static_cast<int>(std::lround((place.bottom - place.top) * down));
    // A line of text is never flattened below the font's height.
    control_height = std::max<int>(control_height, metrics.tmHeight);
    if (is_button(control)) {
      // A narrowed button still shows its whole text, and stays within the window.
      wchar_t text[64] = L"";
      const int length = GetWindowTextW(control, text, 64);
      // Text width plus the padding on both sides; the button takes this width if scaling made it
      // narrower.
      const int needed = text_width(context, {reinterpret_cast<const char16_t*>(text),
                                              static_cast<size_t>(length)}) +
                         2 * padding.right;
      control_width = std::max(control_width, needed);
      control_height = std::max<int>(control_height, metrics.tmHeight + padding.bottom);
      // A widened button may pass the right edge and is then moved left, half a padding from it.
      // With a client of 800, x 760, width 90 and padding 14, x becomes 800 - 90 - 7 = 703. It
      // never goes below 0.
      if (x + control_width > width)
        x = std::max<int>(0, width - control_width - padding.right / 2);
    }
    SetWindowPos(control, nullptr, x, y, control_width, control_height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SelectObject(context, previous);
  ReleaseDC(m_hWnd, context);

  const int outer_width = width + border_width;
  const int outer_height = height + border_height;
  // Moves the window no further than needed to lie inside the work area. The size was fitted
  // first, since std::clamp needs its lower bound not above its upper one. A window 816 wide at
  // left 300 on a work area from 0 to 816 goes to 0.
  const int left = std::clamp<int>(frame.left, work.left, work.right - outer_width);
  const int top = std::clamp<int>(frame.top, work.top, work.bottom - outer_height);
  SetWindowPos(m_hWnd, nullptr, left, top, outer_width, outer_height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The status line may have a new width now, so its text is fitted again.
  draw_status();
}
