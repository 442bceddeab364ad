// window_probe: looks at and drives veltrane.exe's main window from another process, by the
// system's own cross-process calls, for the end-to-end tests under Wine.
//
//   window_probe state                 prints status=, cancel=, details=, range=, position=,
//                                      window=, size= (the window's, WIDTHxHEIGHT in pixels)
//   window_probe resize WIDTH HEIGHT   asks the window to take that size, as a frame drag does
//   window_probe layout                prints work=, frame= (the work area of the window's screen
//                                      and the window, LEFT TOP RIGHT BOTTOM on the screen),
//                                      then for each control its name, its rectangle on the
//                                      screen and the width its text needs in its font
//                                      ("ok 10 20 85 45 60")
//   window_probe wait SECONDS LINE...  waits until every LINE is in the state (exit 1 if not)
//   window_probe gone SECONDS          waits until no main window exists any more
//   window_probe command ok|cancel|close|about|details|esc|session-end   posts what the button, the
//   close
//                                      box, the system menu's About item or the Esc key sends
//   window_probe about SECONDS [CAPTION]   waits for the About box (CAPTION: its caption in the
//                                      window's language), prints its texts, closes it with OK
//   window_probe details SECONDS [CAPTION] waits for the failures' details box, prints its
//                                      summary ("summary:...") and then its list, closes it
//   window_probe await SECONDS FILE    waits until FILE exists (for script clients, which have no
//                                      sleep of their own under Wine)
//   window_probe count                 prints how many main windows exist (in any process)
//   window_probe fault main|worker     makes the window's thread, or the thread that is
//                                      converting (caught in the program's own code), run into an
//                                      access violation; prints its id
//   window_probe dump FILE THREAD      checks that FILE is a minidump of an access violation on
//                                      THREAD that lists veltrane.exe among its modules
//
// Text is printed as UTF-8. Exit status 0 on success, 1 on a failed wait, 2 on a usage error.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <dbghelp.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kStatusId = 1001;
constexpr int kProgressId = 1000;
constexpr int kDetailsId = 1002;
constexpr int kFailureSummaryId = 1003;
constexpr int kFailureListId = 1004;
constexpr UINT kAboutCommand = 0x0010;

std::string utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), needed,
                      nullptr, nullptr);
  return out;
}

void print(const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

std::wstring class_of(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring text_of(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A control's text as it answers WM_GETTEXT itself (an edit control keeps its text apart from the
// window's own, which GetWindowTextW reads across processes).
std::wstring asked_text_of(HWND control) {
  const auto length = static_cast<size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  text.resize(static_cast<size_t>(
      SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

bool is_main_window(HWND window) {
  if (class_of(window) != L"#32770") return false;
  HWND progress = GetDlgItem(window, kProgressId);
  return progress != nullptr && class_of(progress) == PROGRESS_CLASSW &&
         GetDlgItem(window, kStatusId) != nullptr;
}

BOOL CALLBACK find_main(HWND window, LPARAM found) {
  if (!is_main_window(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// Hidden ones too: a window hidden by a close request is still the program's window.
HWND main_window() {
  HWND found = nullptr;
  EnumWindows(find_main, reinterpret_cast<LPARAM>(&found));
  return found;
}

BOOL CALLBACK count_main(HWND window, LPARAM count) {
  if (is_main_window(window)) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

bool visible_style(HWND window) {
  return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

std::string size_of(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  return std::to_string(frame.right - frame.left) + "x" + std::to_string(frame.bottom - frame.top);
}

std::vector<std::string> state_lines(HWND window) {
  HWND progress = GetDlgItem(window, kProgressId);
  const auto low = static_cast<int>(SendMessageW(progress, PBM_GETRANGE, TRUE, 0));
  const auto high = static_cast<int>(SendMessageW(progress, PBM_GETRANGE, FALSE, 0));
  const auto position = static_cast<int>(SendMessageW(progress, PBM_GETPOS, 0, 0));
  return {
      "status=" + utf8(text_of(GetDlgItem(window, kStatusId))),
      std::string("cancel=") + (visible_style(GetDlgItem(window, IDCANCEL)) ? "visible" : "hidden"),
      std::string("details=") +
          (visible_style(GetDlgItem(window, kDetailsId)) ? "visible" : "hidden"),
      "range=" + std::to_string(low) + ".." + std::to_string(high),
      "position=" + std::to_string(position),
      std::string("window=") + (visible_style(window) ? "visible" : "hidden"),
      "size=" + size_of(window),
  };
}

std::string corners(const RECT& rect) {
  return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
         std::to_string(rect.right) + " " + std::to_string(rect.bottom);
}

// The window's screen and frame, and where each control lies, as `layout` prints them.
void print_layout(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  RECT frame{};
  GetWindowRect(window, &frame);
  print("work=" + corners(monitor.rcWork) + "\n");
  print("frame=" + corners(frame) + "\n");
  const struct {
    const char* name;
    int id;
  } controls[] = {{"ok", IDOK},
                  {"cancel", IDCANCEL},
                  {"details", kDetailsId},
                  {"status", kStatusId},
                  {"progress", kProgressId}};
  for (const auto& control : controls) {
    HWND item = GetDlgItem(window, control.id);
    RECT place{};
    GetWindowRect(item, &place);
    // The text's width in the control's own font, measured here from the text it holds.
    const std::wstring text = text_of(item);
    HDC context = GetDC(item);
    const HGDIOBJ previous =
        SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageW(item, WM_GETFONT, 0, 0)));
    SIZE size{0, 0};
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(context, previous);
    ReleaseDC(item, context);
    print(std::string(control.name) + " " + corners(place) + " " + std::to_string(size.cx) + "\n");
  }
}

bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& line : lines)
    if (line == wanted) return true;
  return false;
}

// Polls every 50 ms until `done` or the time is up.
template <typename Condition>
bool wait_until(double seconds, Condition done) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  for (;;) {
    if (done()) return true;
    if (GetTickCount64() > end) return false;
    Sleep(50);
  }
}

struct BoxSearch {
  DWORD process;
  const wchar_t* caption;
  HWND found;
};

BOOL CALLBACK find_box(HWND window, LPARAM search_pointer) {
  auto* search = reinterpret_cast<BoxSearch*>(search_pointer);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search->process || class_of(window) != L"#32770" ||
      text_of(window) != search->caption || !visible_style(window)) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

// The program's argument `index` as the system holds it, UTF-16 (argv is in the ANSI code page).
std::wstring wide_argument(int index) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::wstring argument;
  if (arguments != nullptr && index < count) argument = arguments[index];
  LocalFree(arguments);
  return argument;
}

// The visible dialog box of the main window's process with this caption, waited for.
HWND wait_for_box(HWND main, const wchar_t* caption, double seconds) {
  BoxSearch search{0, caption, nullptr};
  GetWindowThreadProcessId(main, &search.process);
  wait_until(seconds, [&] {
    search.found = nullptr;
    EnumWindows(find_box, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  });
  return search.found;
}

void press(HWND box, int id) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

BOOL CALLBACK print_child(HWND child, LPARAM) {
  print(utf8(class_of(child)) + ":" + utf8(text_of(child)) + "\n");
  return TRUE;
}

// The thread of `process` other than `excluded` that has run longest in user mode.
DWORD busiest_thread(DWORD process, DWORD excluded) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  DWORD best = 0;
  ULONGLONG best_time = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != process || entry.th32ThreadID == excluded) continue;
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
    if (thread == nullptr) continue;
    FILETIME created, exited, kernel, user;
    if (GetThreadTimes(thread, &created, &exited, &kernel, &user)) {
      const ULONGLONG time =
          (static_cast<ULONGLONG>(user.dwHighDateTime) << 32) | user.dwLowDateTime;
      if (best == 0 || time > best_time) {
        best = entry.th32ThreadID;
        best_time = time;
      }
    }
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
  return best;
}

// The address range of the process's executable image.
bool executable_range(DWORD process, ULONG_PTR& begin, ULONG_PTR& end) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  MODULEENTRY32W module{};
  module.dwSize = sizeof module;
  const bool found = Module32FirstW(snapshot, &module) != 0;
  if (found) {
    begin = reinterpret_cast<ULONG_PTR>(module.modBaseAddr);
    end = begin + module.modBaseSize;
  }
  CloseHandle(snapshot);
  return found;
}

// Points the thread's next instruction at an address where nothing is mapped. With
// `only_in_program`, waits (about two seconds) for a moment when the thread runs the program's own
// code rather than the system's, so that the fault is one of the program's; a thread that waits
// nearly all the time (the worker, while its decoding process converts) is then taken wherever it
// is, and faults when its wait returns.
bool make_thread_fault(DWORD process, DWORD thread_id, bool only_in_program) {
  ULONG_PTR begin = 0;
  ULONG_PTR end = 0;
  if (only_in_program && !executable_range(process, begin, end)) return false;
  HANDLE thread =
      OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, thread_id);
  if (thread == nullptr) return false;
  bool done = false;
  for (int attempt = 0; attempt < 10000 && !done; ++attempt) {
    if (SuspendThread(thread) == static_cast<DWORD>(-1)) break;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    if (GetThreadContext(thread, &context)) {
#if defined(_M_X64) || defined(__x86_64__)
      ULONG_PTR& instruction = context.Rip;
#else
      ULONG_PTR& instruction = context.Eip;
#endif
      const bool anywhere = !only_in_program || attempt >= 2000;
      if (anywhere || (instruction >= begin && instruction < end)) {
#if defined(_M_X64) || defined(__x86_64__)
        // In the middle of a function the stack holds no return address where the system's
        // unwinder looks for one: push the interrupted instruction as if it had made a call, so
        // the fault unwinds through the program's own frames to the crash filter.
        if (only_in_program) {
          HANDLE target = OpenProcess(PROCESS_VM_WRITE | PROCESS_VM_OPERATION, FALSE, process);
          const DWORD64 return_address = context.Rip;
          SIZE_T written = 0;
          const bool pushed =
              target != nullptr &&
              WriteProcessMemory(target, reinterpret_cast<void*>(context.Rsp - 8), &return_address,
                                 sizeof return_address, &written) &&
              written == sizeof return_address;
          if (target != nullptr) CloseHandle(target);
          if (pushed) context.Rsp -= 8;
        }
#endif
        instruction = 0x10;
        done = SetThreadContext(thread, &context) != 0;
      }
    }
    ResumeThread(thread);
    if (!done) Sleep(1);
  }
  CloseHandle(thread);
  return done;
}

// The minidump's checks; prints what is wrong and returns false.
bool check_dump(const char* file, DWORD thread_id) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  auto at = [&](ULONG64 offset, size_t size) -> const char* {
    return offset + size <= bytes.size() ? bytes.data() + offset : nullptr;
  };
  const auto* header = reinterpret_cast<const MINIDUMP_HEADER*>(at(0, sizeof(MINIDUMP_HEADER)));
  if (header == nullptr || header->Signature != 0x504D444Du) {
    std::fputs("dump: no MDMP header\n", stderr);
    return false;
  }
  bool exception_ok = false;
  bool module_ok = false;
  for (ULONG32 i = 0; i < header->NumberOfStreams; ++i) {
    const auto* entry = reinterpret_cast<const MINIDUMP_DIRECTORY*>(at(
        header->StreamDirectoryRva + i * sizeof(MINIDUMP_DIRECTORY), sizeof(MINIDUMP_DIRECTORY)));
    if (entry == nullptr) return false;
    if (entry->StreamType == ExceptionStream) {
      const auto* exception = reinterpret_cast<const MINIDUMP_EXCEPTION_STREAM*>(
          at(entry->Location.Rva, sizeof(MINIDUMP_EXCEPTION_STREAM)));
      exception_ok = exception != nullptr && exception->ThreadId == thread_id &&
                     exception->ExceptionRecord.ExceptionCode == EXCEPTION_ACCESS_VIOLATION;
      if (exception != nullptr)
        std::fprintf(stderr, "dump: exception 0x%lx on thread %lu\n",
                     static_cast<unsigned long>(exception->ExceptionRecord.ExceptionCode),
                     static_cast<unsigned long>(exception->ThreadId));
    } else if (entry->StreamType == ModuleListStream) {
      const auto* list = reinterpret_cast<const MINIDUMP_MODULE_LIST*>(
          at(entry->Location.Rva, sizeof(MINIDUMP_MODULE_LIST)));
      for (ULONG32 m = 0; list != nullptr && m < list->NumberOfModules; ++m) {
        const auto* name = reinterpret_cast<const MINIDUMP_STRING*>(
            at(list->Modules[m].ModuleNameRva, sizeof(MINIDUMP_STRING)));
        if (name == nullptr || at(list->Modules[m].ModuleNameRva + 4, name->Length) == nullptr)
          continue;
        const std::wstring module(name->Buffer, name->Length / sizeof(wchar_t));
        if (module.size() >= 12 &&
            _wcsicmp(module.c_str() + module.size() - 12, L"veltrane.exe") == 0)
          module_ok = true;
      }
    }
  }
  if (!exception_ok) std::fputs("dump: no access violation on that thread\n", stderr);
  if (!module_ok) std::fputs("dump: veltrane.exe is not among the modules\n", stderr);
  return exception_ok && module_ok;
}

int usage() {
  std::fputs("usage: window_probe state|wait|gone|count|command|about|fault|dump ...\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string verb = argv[1];

  if (verb == "gone" && argc == 3)
    return wait_until(std::atof(argv[2]), [] { return main_window() == nullptr; }) ? 0 : 1;

  if (verb == "wait" && argc >= 3) {
    const bool seen = wait_until(std::atof(argv[2]), [&] {
      HWND window = main_window();
      if (window == nullptr) return false;
      const std::vector<std::string> lines = state_lines(window);
      // In UTF-8, as the lines are: a German "ä" is not in every ANSI code page.
      for (int i = 3; i < argc; ++i)
        if (!has_line(lines, utf8(wide_argument(i)))) return false;
      return true;
    });
    if (!seen) {
      std::fputs("window_probe: the awaited state was not seen; last state:\n", stderr);
      if (HWND window = main_window()) {
        for (const std::string& line : state_lines(window))
          std::fprintf(stderr, "%s\n", line.c_str());
      } else {
        std::fputs("(no window)\n", stderr);
      }
    }
    return seen ? 0 : 1;
  }

  if (verb == "await" && argc == 4) {
    const std::string file = argv[3];
    return wait_until(std::atof(argv[2]),
                      [&] { return GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES; })
               ? 0
               : 1;
  }
  if (verb == "dump" && argc == 4)
    return check_dump(argv[2], static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10))) ? 0 : 1;
  if (verb == "count" && argc == 2) {
    int count = 0;
    EnumWindows(count_main, reinterpret_cast<LPARAM>(&count));
    print(std::to_string(count) + "\n");
    return 0;
  }

  HWND window = main_window();
  if (window == nullptr) {
    std::fputs("window_probe: no veltrane window\n", stderr);
    return 1;
  }

  if (verb == "resize" && argc == 4) {
    // Sent, so that it is done on return; the window's own limits apply as to a frame drag.
    SetWindowPos(window, nullptr, 0, 0, std::atoi(argv[2]), std::atoi(argv[3]),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    print("size=" + size_of(window) + "\n");
    return 0;
  }
  if (verb == "state" && argc == 2) {
    for (const std::string& line : state_lines(window)) print(line + "\n");
    return 0;
  }
  if (verb == "layout" && argc == 2) {
    print_layout(window);
    return 0;
  }
  if (verb == "command" && argc == 3) {
    const std::string what = argv[2];
    if (what == "ok") {
      press(window, IDOK);
    } else if (what == "cancel") {
      press(window, IDCANCEL);
    } else if (what == "details") {
      press(window, kDetailsId);
    } else if (what == "esc") {
      // To a control of the window, as a key press arrives: the dialog manager of its message
      // loop makes it the Cancel command.
      PostMessageW(GetDlgItem(window, IDOK), WM_KEYDOWN, VK_ESCAPE, 1);
      PostMessageW(GetDlgItem(window, IDOK), WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001u));
    } else if (what == "close") {
      PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (what == "session-end") {
      // As the system ends a session: asks, tells, waits for each answer, then ends the process.
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 30000,
                          &answer);
      if (SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 30000,
                              &answer) == 0)
        return 1;
      DWORD process_id = 0;
      GetWindowThreadProcessId(window, &process_id);
      HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, process_id);
      if (process == nullptr || !TerminateProcess(process, 0)) return 1;
      CloseHandle(process);
    } else if (what == "about") {
      PostMessageW(window, WM_SYSCOMMAND, kAboutCommand, 0);
    } else {
      return usage();
    }
    return 0;
  }
  if (verb == "about" && (argc == 3 || argc == 4)) {
    // The caption in the window's language, when it is not English.
    const std::wstring caption = argc == 4 ? wide_argument(3) : L"About Veltrane";
    HWND about = wait_for_box(window, caption.c_str(), std::atof(argv[2]));
    if (about == nullptr) {
      std::fputs("window_probe: no About box\n", stderr);
      return 1;
    }
    print("caption:" + utf8(text_of(about)) + "\n");
    print(std::string("main window enabled:") + (IsWindowEnabled(window) ? "yes" : "no") + "\n");
    EnumChildWindows(about, print_child, 0);
    press(about, IDOK);
    return 0;
  }
  if (verb == "details" && (argc == 3 || argc == 4)) {
    const std::wstring caption = argc == 4 ? wide_argument(3) : L"Files Not Converted";
    HWND details = wait_for_box(window, caption.c_str(), std::atof(argv[2]));
    if (details == nullptr) {
      std::fputs("window_probe: no details box\n", stderr);
      return 1;
    }
    print("summary:" + utf8(text_of(GetDlgItem(details, kFailureSummaryId))) + "\n");
    std::string list = utf8(asked_text_of(GetDlgItem(details, kFailureListId)));
    // The list's own line ends are the edit control's; one "\n" each here.
    std::string lines;
    for (char c : list)
      if (c != '\r') lines += c;
    print(lines);
    press(details, IDCANCEL);
    return 0;
  }
  if (verb == "fault" && argc == 3) {
    DWORD process = 0;
    const DWORD window_thread = GetWindowThreadProcessId(window, &process);
    const std::string which = argv[2];
    DWORD target = 0;
    if (which == "main") {
      target = window_thread;
    } else if (which == "worker") {
      target = busiest_thread(process, window_thread);
    } else {
      return usage();
    }
    if (target == 0 || !make_thread_fault(process, target, which == "worker")) {
      std::fputs("window_probe: could not reach the thread\n", stderr);
      return 1;
    }
    // A thread waiting for messages takes its new context when the wait returns: give it one.
    if (target == window_thread) PostMessageW(window, WM_NULL, 0, 0);
    print(std::to_string(target) + "\n");
    return 0;
  }
  return usage();
}
