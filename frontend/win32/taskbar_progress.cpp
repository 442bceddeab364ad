/*
 * Mirrors a batch's progress on a window's taskbar button through the shell's ITaskbarList3, which
 * is made when show first needs it. show remembers the values it last sent and passes on only a
 * change; clear takes the bar away and resets them, so the next show sends both state and value
 * again. The object owns one COM reference and releases it in its destructor, so it must be
 * destroyed before COM ends on its thread.
 */
#include "taskbar_progress.h"

#include <shobjidl.h>

#include "desktop_call_log.h"

namespace {
const wchar_t* state_name(TBPFLAG state) {
  switch (state) {
    case TBPF_NOPROGRESS: return L"NOPROGRESS";
    case TBPF_NORMAL: return L"NORMAL";
    case TBPF_ERROR: return L"ERROR";
    default: return L"OTHER";
  }
}

}  // namespace

TaskbarProgress::~TaskbarProgress() {
  if (m_taskbar != nullptr) m_taskbar->Release();
}

ITaskbarList3* TaskbarProgress::taskbar() {
  if (m_triedTaskbar) return m_taskbar;
  // Once: without a taskbar (no shell) the batch runs the same, only without the button's bar.
  m_triedTaskbar = true;
  ITaskbarList3* taskbar = nullptr;
  HRESULT result = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_ITaskbarList3, reinterpret_cast<void**>(&taskbar));
  if (SUCCEEDED(result)) {
    // The interface may be used only after HrInit succeeds, so a failure here ends like a failed
    // creation: null, kept for later calls.
    result = taskbar->HrInit();
    if (FAILED(result)) {
      taskbar->Release();
      taskbar = nullptr;
    }
  }
  log_desktop_call(L"CreateTaskbarList", result);
  m_taskbar = taskbar;
  return m_taskbar;
}

void TaskbarProgress::show(HWND window, int position, int maximum, bool failed) {
  if (m_shown && position == m_lastPosition && maximum == m_lastMaximum && failed == m_lastFailed)
    return;
  ITaskbarList3* list = taskbar();
  if (list == nullptr) return;
  const TBPFLAG state = failed ? TBPF_ERROR : TBPF_NORMAL;
  // The state is sent on the first show and when failed flips; plain progress sends only the
  // value.
  if (!m_shown || failed != m_lastFailed)
    log_desktop_call(std::wstring(L"SetProgressState ") + state_name(state),
                     list->SetProgressState(window, state));
  // The bar's own rule: no range yet is nothing done, a position above the range a full bar.
  const ULONGLONG total = maximum > 0 ? static_cast<ULONGLONG>(maximum) : 1;
  // Position 30 of 20 is sent as 20 of 20, and maximum 0 as 0 of 1.
  ULONGLONG done = maximum > 0 && position > 0 ? static_cast<ULONGLONG>(position) : 0;
  if (done > total) done = total;
  log_desktop_call(
      std::wstring(L"SetProgressValue ") + std::to_wstring(done) + L" " + std::to_wstring(total),
      list->SetProgressValue(window, done, total));
  m_shown = true;
  m_lastPosition = position;
  m_lastMaximum = maximum;
  m_lastFailed = failed;
}

void TaskbarProgress::clear(HWND window) {
  // Nothing shown means nothing to undo, and the taskbar object is not created just to clear it.
  if (!m_shown) return;
  m_shown = false;
  m_lastPosition = m_lastMaximum = -1;
  m_lastFailed = false;
  if (ITaskbarList3* list = taskbar())
    log_desktop_call(L"SetProgressState NOPROGRESS",
                     list->SetProgressState(window, TBPF_NOPROGRESS));
}
