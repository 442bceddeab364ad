// Holds a test run's Wine prefix open: while it runs, Wine's server and the system programs it
// started (with no output of any test) stay, so no test starts or ends them. wine_run.sh starts
// it before the first test; the run's last test ends the server, and with it this program.
//   wine_keeper.exe READY_FILE   (creates READY_FILE once the service manager answers)
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  // The service manager starts Wine's services; once it answers, they are this program's.
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (manager == nullptr) return 1;
  CloseServiceHandle(manager);
  HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(ready);
  Sleep(INFINITE);
  return 0;
}
