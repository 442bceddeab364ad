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
#include "batch_progress.h"
#include "conversion_batch.h"
#include "conversion_event.h"
#include "conversion_queue.h"
#include "conversion_worker.h"
#include "failure_details_dlg.h"
#include "input_walker.h"
#include "middle_elision.h"
#include "resource.h"
#include "shared_state.h"
#include "wide_text.h"
#include "window_language.h"

namespace {

constexpr UINT_PTR kTimerId = 100;
// Ends a program started for a client that never asked for its object.
constexpr UINT_PTR kUnusedTimerId = 101;
constexpr UINT kTickMilliseconds = 125;
// Cancel waits at least this long before the window ends. The program's end itself waits for the
// run it stopped to finish its output file.
constexpr DWORD kCancelPauseMilliseconds = 500;
constexpr std::int64_t kSamplesPerSecond = 48000;
// How long the end of the session may wait for the file being written: the system ends the
// process once the message has been answered, and waits only a few seconds for the answer.
constexpr std::chrono::seconds kSessionEndStopLimit{4};
// Posted by the worker's side of the requests: carry out what is waiting.
constexpr UINT kRunRequestsMessage = WM_APP + 1;

// Whole seconds of 48 kHz audio, truncated toward zero, as the low 32 bits of the quotient.
int whole_seconds(std::int64_t samples) {
  const std::int64_t seconds = samples / kSamplesPerSecond;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds)));
}

// A text's width in the font selected into `context`.
int text_width(HDC context, std::u16string_view text) {
  SIZE size{0, 0};
  GetTextExtentPoint32W(context, reinterpret_cast<const wchar_t*>(text.data()),
                        static_cast<int>(text.size()), &size);
  return static_cast<int>(size.cx);
}

std::u16string_view as_utf16(const std::wstring& text) {
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

bool is_button(HWND control) {
  wchar_t name[16] = L"";
  GetClassNameW(control, name, 16);
  return lstrcmpiW(name, L"Button") == 0;
}

HICON load_icon(HINSTANCE instance, int width, int height) {
  return static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, width, height, 0));
}

}  // namespace

CVeltraneDlg::CVeltraneDlg(HINSTANCE instance, AppLifetime& lifetime)
    : m_instance(instance),
      m_lifetime(lifetime),
      m_appIcon(load_icon(instance, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON))),
      m_smallIcon(
          load_icon(instance, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON))),
      m_requests(std::make_shared<WindowRequests>(*this, [this] {
        // On the worker's thread: only post, never wait for this thread.
        if (HWND window = m_requestTarget.load()) PostMessageW(window, kRunRequestsMessage, 0, 0);
      })) {}

CVeltraneDlg::~CVeltraneDlg() {
  // First, so that no worker request can reach a window that is going away.
  m_requests->window_gone();
  m_lifetime.window_closed();
  if (m_appIcon != nullptr) DestroyIcon(m_appIcon);
  if (m_smallIcon != nullptr) DestroyIcon(m_smallIcon);
}

INT_PTR CVeltraneDlg::DoModal() {
  const INT_PTR result = DialogBoxParamW(m_instance, MAKEINTRESOURCEW(IDD_VELTRANE_DIALOG), nullptr,
                                         DialogProc, reinterpret_cast<LPARAM>(this));
  // The window has ended: requests from the worker now do nothing.
  m_requests->window_gone();
  return result;
}

void CVeltraneDlg::QueueCommandLineFiles(std::vector<std::string> paths) {
  m_commandLineFiles = std::move(paths);
}

void CVeltraneDlg::ShowCommandLineProblems(std::vector<Words> problems) {
  m_commandLineProblems = std::move(problems);
}

void CVeltraneDlg::EndIfUnusedAfter(std::chrono::milliseconds limit) {
  m_unusedLimitMilliseconds = static_cast<UINT>(limit.count());
}

INT_PTR CALLBACK CVeltraneDlg::DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<CVeltraneDlg*>(lparam);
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
      if ((wparam & 0xFFF0) != IDM_ABOUTBOX) return false;
      OnSysCommand(wparam);
      return true;
    case WM_CLOSE:
      // Unless a client holds an object, the dialog manager turns the close request into the
      // Cancel command.
      return hide_for_client();
    case WM_PAINT:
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
    case WM_ENDSESSION:
      // The session ends (log off, shut down): the process is ended as soon as this returns, so
      // the run in progress finishes its file now. Requests from the worker are let go first:
      // this thread carries out none from here on.
      if (wparam != FALSE) {
        m_requests->window_gone();
        stop_conversion_worker(kSessionEndStopLimit);
      }
      result = 0;
      return true;
    case kRunRequestsMessage: m_requests->run_pending(); return true;
    case WM_DESTROY: OnDestroy(); return false;
    default: (void)lparam; return false;
  }
}

BOOL CVeltraneDlg::OnInitDialog() {
  fit_to_screen();
  RECT frame;
  if (GetWindowRect(m_hWnd, &frame))
    m_leastSize = {frame.right - frame.left, frame.bottom - frame.top};
  if (HMENU menu = GetSystemMenu(m_hWnd, FALSE)) {
    wchar_t about[64];
    if (LoadStringW(m_instance, IDS_ABOUTBOX, about, 64) > 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about);
    }
  }
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_appIcon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));

  m_requestTarget.store(m_hWnd);
  if (!m_initialised) {
    m_initialised = true;
    create_conversion_event();
    // Without a worker nothing converts, but the window still works and can be closed.
    start_conversion_worker(m_requests);
  }
  // The last lock of a program started for a client ends the window: only while it takes input
  // (not behind the About box).
  m_lifetime.window_opened([this] {
    if (m_hWnd != nullptr && IsWindowEnabled(m_hWnd)) ::EndDialog(m_hWnd, IDCANCEL);
  });
  if (m_unusedLimitMilliseconds != 0)
    SetTimer(m_hWnd, kUnusedTimerId, m_unusedLimitMilliseconds, nullptr);
  if (!m_commandLineProblems.empty()) {
    std::wstring problems;
    for (const Words& problem : std::exchange(m_commandLineProblems, {}))
      problems += (problems.empty() ? L"" : L" ") + window_words(m_instance, problem);
    set_status_text(to_utf8(problems));
  }
  if (!m_commandLineFiles.empty()) queue_paths(std::exchange(m_commandLineFiles, {}));
  return TRUE;
}

void CVeltraneDlg::OnSysCommand(WPARAM) {
  // Modal; the tick and the worker's requests go on in its message loop.
  CAboutDlg about(m_instance);
  about.DoModal(m_hWnd);
}

void CVeltraneDlg::OnPaintIconic() {
  PAINTSTRUCT paint;
  HDC context = BeginPaint(m_hWnd, &paint);
  SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(context), 0);
  const int icon_width = GetSystemMetrics(SM_CXICON);
  const int icon_height = GetSystemMetrics(SM_CYICON);
  RECT client;
  GetClientRect(m_hWnd, &client);
  const int x = (client.right - client.left - icon_width + 1) / 2;
  const int y = (client.bottom - client.top - icon_height + 1) / 2;
  DrawIcon(context, x, y, m_appIcon);
  EndPaint(m_hWnd, &paint);
}

void CVeltraneDlg::OnDropFiles(HDROP drop) {
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::string> paths;
  std::vector<wchar_t> name;
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    name.assign(static_cast<size_t>(length) + 1, L'\0');
    if (DragQueryFileW(drop, i, name.data(), length + 1) != length) continue;
    paths.push_back(to_utf8(std::wstring_view(name.data(), length)));
  }
  DragFinish(drop);
  queue_paths(paths);
}

void CVeltraneDlg::queue_paths(const std::vector<std::string>& paths) {
  // A new batch shows its files, not the last one's failures.
  if (!paths.empty()) ShowWindow(GetDlgItem(m_hWnd, IDC_DETAILS), SW_HIDE);
  // Folders become the Opus files beneath them, found on the walker's thread: the window stays
  // answered however large the folder. A path the queue refuses (too long for the worker) is
  // passed over: cutting it would name another file.
  // The walker wakes the worker once the drop is queued.
  input_walker().add(paths);
  update_status_place();
  m_desktopReport.files_queued();
  // Replaces a running timer 100: the next tick comes a full period after this drop.
  SetTimer(m_hWnd, kTimerId, kTickMilliseconds, nullptr);
}

void CVeltraneDlg::OnTimer(UINT_PTR timer) {
  if (timer == kUnusedTimerId) {
    KillTimer(m_hWnd, kUnusedTimerId);
    m_lifetime.end_if_unused();
    return;
  }
  show_progress();
  update_status_place();
  // The walker first: once it is idle, an empty queue means every file of the batch is done.
  if (!input_walker().idle() || queued_count() != 0) {
    m_desktopReport.show_progress(m_hWnd, current_batch_progress_reading(),
                                  conversion_batch().failures_so_far() > 0);
    return;
  }
  KillTimer(m_hWnd, kTimerId);
  // The worker may have finished the last file between the reads above and the look at the
  // queue: read again, now that the values are final, so the bar ends on them.
  show_progress();
  // A window hidden by a close request stays hidden: the user asked it to go.
  ShowWindow(GetDlgItem(m_hWnd, IDCANCEL), SW_HIDE);
  finish_batch();
}

void CVeltraneDlg::show_progress() {
  HWND progress = GetDlgItem(m_hWnd, IDC_PROGRESS);
  SendMessageW(progress, PBM_SETRANGE32, 0, whole_seconds(progress_total_samples.load()));
  SendMessageW(progress, PBM_SETPOS,
               static_cast<WPARAM>(whole_seconds(progress_decoded_samples.load())), 0);
}

void CVeltraneDlg::finish_batch() {
  const BatchResult result = conversion_batch().finish();
  if (result.started > 0) {
    // Done shows as a full bar, also when the last file's length was unknown (range 0..0).
    HWND progress = GetDlgItem(m_hWnd, IDC_PROGRESS);
    auto high = static_cast<int>(SendMessageW(progress, PBM_GETRANGE, FALSE, 0));
    if (high <= 0) {
      high = 1;
      SendMessageW(progress, PBM_SETRANGE32, 0, high);
    }
    SendMessageW(progress, PBM_SETPOS, static_cast<WPARAM>(high), 0);
  }
  const std::wstring text = window_words(m_instance, completion_words(result));
  HWND details = GetDlgItem(m_hWnd, IDC_DETAILS);
  if (!batch_has_details(result)) {
    m_failureSummary.clear();
    m_failureDetails.clear();
    m_detailsOnlyDamage = false;
    ShowWindow(details, SW_HIDE);
  } else {
    m_failureSummary = text;
    m_failureDetails = window_details(m_instance, batch_details(result));
    m_detailsOnlyDamage = batch_details_only_damage(result);
    // In Cancel's place, which is hidden now.
    ShowWindow(details, SW_SHOW);
  }
  show_status_message(text);
  m_desktopReport.batch_ended(m_hWnd, m_smallIcon, text);
}

void CVeltraneDlg::OnDetails() {
  CFailureDetailsDlg details(m_instance);
  details.DoModal(m_hWnd, m_failureSummary, m_failureDetails, m_detailsOnlyDamage);
}

bool CVeltraneDlg::hide_for_client() {
  if (!m_lifetime.hide_for_close_request()) return false;
  ShowWindow(m_hWnd, SW_HIDE);
  return true;
}

void CVeltraneDlg::OnOK() {
  if (hide_for_client()) return;
  ::EndDialog(m_hWnd, IDOK);
}

void CVeltraneDlg::OnCancel() {
  conversion_active.store(false);
  // Blocks this thread on purpose: the worker's requests wait meanwhile, and the decoder gets
  // the time to finish the file it was writing.
  Sleep(kCancelPauseMilliseconds);
  if (hide_for_client()) return;
  ::EndDialog(m_hWnd, IDCANCEL);
}

void CVeltraneDlg::OnDestroy() {
  KillTimer(m_hWnd, kTimerId);
  KillTimer(m_hWnd, kUnusedTimerId);
  m_lifetime.window_closed();
  m_requestTarget.store(nullptr);
  m_requests->window_gone();
  m_hWnd = nullptr;
}

void CVeltraneDlg::show_cancel_button() {
  if (m_hWnd != nullptr) ShowWindow(GetDlgItem(m_hWnd, IDCANCEL), SW_SHOW);
}

void CVeltraneDlg::set_status_text(const std::string& text) {
  if (m_hWnd == nullptr) return;
  // The worker waits while this runs, so the batch's file begun last is the one named; its
  // place is the window's to word and to keep current.
  const BatchPosition started = conversion_batch().last_started();
  m_statusIndex = started.index;
  show_status_file(to_wide(text), place_text(started));
  // Files may have joined since it began.
  update_status_place();
}

std::wstring CVeltraneDlg::place_text(BatchPosition position) const {
  const std::optional<Words> place = batch_place_words(position);
  return place ? window_words(m_instance, *place) : std::wstring();
}

void CVeltraneDlg::show_status_file(std::wstring name, std::wstring place) {
  m_statusName = std::move(name);
  m_statusPlace = std::move(place);
  m_statusShowsFile = true;
  draw_status();
}

void CVeltraneDlg::show_status_message(std::wstring text) {
  m_statusName = std::move(text);
  m_statusPlace.clear();
  m_statusShowsFile = false;
  m_statusIndex = 0;
  draw_status();
}

void CVeltraneDlg::update_status_place() {
  if (!m_statusShowsFile || m_statusIndex == 0) return;
  std::wstring place = place_text(conversion_batch().position_of(m_statusIndex));
  if (place == m_statusPlace) return;
  m_statusPlace = std::move(place);
  draw_status();
}

void CVeltraneDlg::draw_status() {
  HWND line = GetDlgItem(m_hWnd, IDC_STATUS);
  if (line == nullptr) return;
  RECT client;
  GetClientRect(line, &client);
  HDC context = GetDC(line);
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
  const int border_width = frame_width - client.right;
  const int border_height = frame_height - client.bottom;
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
      const int needed = text_width(context, {reinterpret_cast<const char16_t*>(text),
                                              static_cast<size_t>(length)}) +
                         2 * padding.right;
      control_width = std::max(control_width, needed);
      control_height = std::max<int>(control_height, metrics.tmHeight + padding.bottom);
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
  const int left = std::clamp<int>(frame.left, work.left, work.right - outer_width);
  const int top = std::clamp<int>(frame.top, work.top, work.bottom - outer_height);
  SetWindowPos(m_hWnd, nullptr, left, top, outer_width, outer_height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  draw_status();
}
