#include "veltrane_app.h"

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <chrono>
#include <string_view>

#include "class_factory.h"
#include "command_line_info.h"
#include "conversion_worker.h"
#include "program_type_library.h"
#include "resource.h"
#include "veltrane_dlg.h"
#include "wide_text.h"

namespace {

CVeltraneApp* g_application = nullptr;

// How long a program started for a client waits for the client's first object before it ends: a
// client that went away between starting the server and asking for the object would otherwise
// leave a window that nobody ends.
constexpr std::chrono::seconds kUnusedStartLimit{5};

std::wstring file_name_of(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

}  // namespace

CVeltraneApp::CVeltraneApp() {
  g_application = this;
}

CVeltraneApp::~CVeltraneApp() {
  if (g_application == this) g_application = nullptr;
}

CVeltraneApp* CVeltraneApp::Current() {
  return g_application;
}

int CVeltraneApp::Run(HINSTANCE instance) {
  m_instance = instance;
  m_appName = file_name_of(program_path());
  int count = 0;
  if (wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) m_arguments.push_back(to_utf8(arguments[i]));
    LocalFree(arguments);
  }
  InitInstance();
  return ExitInstance();
}

bool CVeltraneApp::InitInstance() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  if (FAILED(OleInitialize(nullptr))) {
    wchar_t text[256] = L"";
    LoadStringW(m_instance, IDP_OLE_INIT_FAILED, text, 256);
    MessageBoxW(nullptr, text, m_appName.c_str(), MB_OK);
    m_exitCode = 1;
    return false;
  }
  m_oleStarted = true;

  const std::vector<std::string_view> arguments(m_arguments.begin(), m_arguments.end());
  CCommandLineInfo cmdInfo;
  ParseCommandLine(arguments, cmdInfo);

  // Registration results are not reported: the program goes on either way.
  const bool for_client = cmdInfo.m_bRunEmbedded || cmdInfo.m_bRunAutomated;
  if (for_client) {
    m_lifetime.set_user_in_control(false);
    // Only before the window exists or after it has gone: otherwise the last lock ends the
    // window, and the program with it.
    m_lifetime.set_quit([] { PostQuitMessage(0); });
    CVeltraneClassFactory::RegisterAll(m_lifetime);
  } else if (cmdInfo.m_nShellCommand == CCommandLineInfo::AppUnregister) {
    CVeltraneClassFactory::UpdateRegistryAll(false, cmdInfo.m_bRegisterPerUser);
    return false;
  } else if (cmdInfo.m_nShellCommand == CCommandLineInfo::AppRegister) {
    CVeltraneClassFactory::UpdateRegistryAll(true, cmdInfo.m_bRegisterPerUser);
    return false;
  } else {
    // A plain start mends a missing or stale registration for this user, and changes no other.
    CVeltraneClassFactory::RepairRegistration();
  }

  CVeltraneDlg dialog(m_instance, m_lifetime);
  m_pMainWnd = &dialog;
  dialog.ShowCommandLineProblems(command_line_problems(cmdInfo));
  dialog.QueueCommandLineFiles(std::move(cmdInfo.m_files));
  if (for_client) dialog.EndIfUnusedAfter(kUnusedStartLimit);
  dialog.DoModal();
  // Every way the window ends leads here (OK, Cancel, Esc, the close box, the last lock): the
  // file being written is finished before the program goes on to end.
  stop_conversion_worker(kConversionStopLimit);
  m_pMainWnd = nullptr;
  return false;
}

int CVeltraneApp::ExitInstance() {
  // Objects still alive when the window has gone are withdrawn with the factory.
  CVeltraneClassFactory::RevokeAll();
  if (m_oleStarted) OleUninitialize();
  return m_exitCode;
}
