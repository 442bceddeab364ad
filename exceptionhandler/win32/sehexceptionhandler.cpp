#include "sehexceptionhandler.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "dump_name.h"
#include "file_version_info.h"

MiniDumpWriteDumpFunction g_miniDumpWriteDump = nullptr;
wchar_t g_dumpDirectory[MAX_PATH];

namespace {

// The source path an error record names, whatever the build's folders are.
constexpr const char kErrorRecordSourceFile[] = "exceptionhandler\\sehexceptionhandler.cpp";
constexpr uint32_t kErrorRecordLine = 77;

constexpr size_t kDumpNameSize = 128;

// The thread that claimed the one dump of this process, 0 until a fault arrives.
volatile LONG g_dumpStarted = 0;

// A later fault on another thread waits for the thread writing the dump, which ends the process
// once the dump is whole, for as long as that thread keeps working: on a busy machine a dump can
// take many seconds. A writer that has used no processor time for this long is stuck (on a lock
// that a faulting thread holds), and the waiting thread ends the process itself.
constexpr DWORD kStuckWriterMilliseconds = 10000;
constexpr DWORD kWriterCheckMilliseconds = 50;

using SetInvalidParameterHandler = _invalid_parameter_handler(__cdecl*)(_invalid_parameter_handler);

// The dump name's version tag, built once at installation: the filter reads no file and
// allocates nothing while the process is broken.
char g_versionTag[64];

// Set by write_dump_to(): the file the dump goes to, for a process that creates none.
HANDLE g_dumpFile = INVALID_HANDLE_VALUE;

// Creates the dump file beside the executable, replacing one of the same name. Only fixed
// buffers and system calls: the heap or a lock of the run time may be what broke.
HANDLE create_dump_file() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  const UtcTime time{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  char name[kDumpNameSize];
  if (!format_dump_name(time, g_versionTag, name, sizeof name)) return INVALID_HANDLE_VALUE;

  // The directory, a backslash, then the name, which is ASCII.
  wchar_t path[MAX_PATH];
  size_t length = 0;
  for (const wchar_t* c = g_dumpDirectory; *c != L'\0'; ++c) {
    if (length + 1 >= MAX_PATH) return INVALID_HANDLE_VALUE;
    path[length++] = *c;
  }
  if (length + 1 >= MAX_PATH) return INVALID_HANDLE_VALUE;
  path[length++] = L'\\';
  for (const char* c = name; *c != '\0'; ++c) {
    if (length + 1 >= MAX_PATH) return INVALID_HANDLE_VALUE;
    path[length++] = static_cast<wchar_t>(static_cast<unsigned char>(*c));
  }
  path[length] = L'\0';
  return CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// The processor time `thread` has used, in 100 ns units; 0 when it cannot be read.
uint64_t processor_time(HANDLE thread) {
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(thread, &created, &ended, &kernel, &user)) return 0;
  const auto value = [](const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return value(kernel) + value(user);
}

// Returns when the thread `writer_id` has worked on nothing for kStuckWriterMilliseconds.
void wait_for_dump_writer(DWORD writer_id) {
  const HANDLE writer = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, writer_id);
  if (writer == nullptr) {
    Sleep(kStuckWriterMilliseconds);
    return;
  }
  uint64_t last = processor_time(writer);
  DWORD idle = 0;
  while (idle < kStuckWriterMilliseconds) {
    Sleep(kWriterCheckMilliseconds);
    const uint64_t now = processor_time(writer);
    idle = now != last ? 0 : idle + kWriterCheckMilliseconds;
    last = now;
  }
  CloseHandle(writer);
}

}  // namespace

void __cdecl OnInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int,
                                uintptr_t) {
  auto* record = new (std::nothrow) CKTException();
  if (record == nullptr) std::abort();
  const uintptr_t address = CurrentCodeAddress();
  const DWORD last_error = GetLastError();
  record->SetErrorInfo(address, kErrorRecordSourceFile, kErrorRecordLine, last_error);
  const char* text = record->GetErrorMessage();
  const uintptr_t reserved = record->GetReservedValue();
  const ULONG_PTR parameters[4] = {address, reinterpret_cast<ULONG_PTR>(text), reserved,
                                   reinterpret_cast<ULONG_PTR>(record)};
  RaiseException(kErrorRecordExceptionCode, EXCEPTION_NONCONTINUABLE, 4, parameters);
}

std::wstring BuildVersionTag() {
  wchar_t executable[2 * MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, executable, 2 * MAX_PATH);
  if (length == 0 || length >= 2 * MAX_PATH) return std::wstring();
  CFileVersionInfo version;
  if (!version.Open(executable)) return std::wstring();
  const VS_FIXEDFILEINFO& fixed = version.FixedInfo();
  wchar_t tag[64];
  _snwprintf(tag, 64, L"%u_%u_%u_%u", HIWORD(fixed.dwFileVersionMS), LOWORD(fixed.dwFileVersionMS),
             HIWORD(fixed.dwFileVersionLS), LOWORD(fixed.dwFileVersionLS));
  tag[63] = L'\0';
  return tag;
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pointers) {
  EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  // The dump shows an error record where it was raised, not inside RaiseException.
  if (record->ExceptionCode == kErrorRecordExceptionCode && record->NumberParameters >= 1)
    record->ExceptionAddress = reinterpret_cast<void*>(record->ExceptionInformation[0]);

  const LONG self = static_cast<LONG>(GetCurrentThreadId());
  const LONG owner = InterlockedCompareExchange(&g_dumpStarted, self, 0);
  if (owner != 0 && owner != self) wait_for_dump_writer(static_cast<DWORD>(owner));
  if (owner == 0) {
    MINIDUMP_EXCEPTION_INFORMATION exception;
    exception.ThreadId = GetCurrentThreadId();
    exception.ExceptionPointers = pointers;
    exception.ClientPointers = TRUE;
    const MiniDumpWriteDumpFunction writer = g_miniDumpWriteDump;
    if (writer != nullptr) {
      HANDLE file = g_dumpFile != INVALID_HANDLE_VALUE ? g_dumpFile : create_dump_file();
      if (file != INVALID_HANDLE_VALUE) {
        writer(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &exception,
               nullptr, nullptr);
        CloseHandle(file);
      }
    }
  }
  // No exit handlers and no flush of the run time's streams: their locks may be held by the
  // thread that broke.
  TerminateProcess(GetCurrentProcess(), record->ExceptionCode);
  // TerminateProcess does not return for the current process; should it fail, end this way.
  ExitProcess(record->ExceptionCode);
}

void write_dump_to(HANDLE file) {
  g_dumpFile = file;
}

namespace {

bool delete_when_closed(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) !=
         0;
}

}  // namespace

HANDLE make_child_dump_file() {
  if (g_dumpDirectory[0] == L'\0') return INVALID_HANDLE_VALUE;
  static volatile LONG made = 0;
  for (int attempt = 0; attempt < 16; ++attempt) {
    wchar_t name[MAX_PATH + 64];
    _snwprintf(name, MAX_PATH + 64, L"%ls\\~decoder-dump-%lu-%ld.tmp", g_dumpDirectory,
               GetCurrentProcessId(), InterlockedIncrement(&made));
    name[MAX_PATH + 63] = L'\0';
    // New, never a file that was there before; gone with its last handle unless kept.
    const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      if (delete_when_closed(file, true)) return file;
      CloseHandle(file);
      DeleteFileW(name);
      return INVALID_HANDLE_VALUE;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}

bool keep_child_dump_file(HANDLE file) {
  if (file == INVALID_HANDLE_VALUE) return false;
  bool kept = false;
  // The writer puts its header first: a file without one holds no dump.
  uint32_t header[6] = {};
  DWORD got = 0;
  OVERLAPPED at_start = {};
  char name[kDumpNameSize];
  // The header's time stamp, in seconds since 1970, dates the dump as its own filter would.
  if (ReadFile(file, header, sizeof header, &got, &at_start) && got == sizeof header &&
      std::memcmp(header, "MDMP", 4) == 0 &&
      format_dump_name(utc_time_from_epoch_seconds(header[5]), g_versionTag, name, sizeof name)) {
    wchar_t target[MAX_PATH + kDumpNameSize];
    const int length =
        _snwprintf(target, MAX_PATH + kDumpNameSize, L"%ls\\%hs", g_dumpDirectory, name);
    if (length > 0 && length < static_cast<int>(MAX_PATH + kDumpNameSize)) {
      std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + length * sizeof(wchar_t));
      auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
      // Never over another file: a dump of the same second keeps its name.
      rename->ReplaceIfExists = FALSE;
      rename->RootDirectory = nullptr;
      rename->FileNameLength = static_cast<DWORD>(length * sizeof(wchar_t));
      std::memcpy(rename->FileName, target, length * sizeof(wchar_t));
      if (delete_when_closed(file, false)) {
        if (SetFileInformationByHandle(file, FileRenameInfo, rename,
                                       static_cast<DWORD>(buffer.size()))) {
          kept = true;
          FILE_BASIC_INFO basic = {};
          basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
          SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
        } else {
          delete_when_closed(file, true);
        }
      }
    }
  }
  CloseHandle(file);
  return kept;
}

CSEHExceptionHandler::CSEHExceptionHandler() {
  SetUnhandledExceptionFilter(CrashFilter);
  _set_invalid_parameter_handler(OnInvalidParameter);
  // mingw-w64's import library for msvcrt.dll keeps a handler of its own, which the DLL's
  // checked routines never call: register with the DLL itself too, where it has the entry.
  if (HMODULE crt = GetModuleHandleW(L"msvcrt.dll")) {
    const auto set_handler = reinterpret_cast<SetInvalidParameterHandler>(
        reinterpret_cast<void*>(GetProcAddress(crt, "_set_invalid_parameter_handler")));
    if (set_handler != nullptr) set_handler(OnInvalidParameter);
  }

  // The executable's directory: its path cut at the last backslash.
  wchar_t executable[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, executable, MAX_PATH);
  executable[length < MAX_PATH ? length : MAX_PATH - 1] = L'\0';
  if (wchar_t* backslash = wcsrchr(executable, L'\\')) *backslash = L'\0';
  wcsncpy(g_dumpDirectory, executable, MAX_PATH - 1);
  g_dumpDirectory[MAX_PATH - 1] = L'\0';

  // DbgHelp beside the executable first, then by the system's search order.
  wchar_t beside[MAX_PATH + 16];
  _snwprintf(beside, MAX_PATH + 16, L"%ls\\DbgHelp.dll", g_dumpDirectory);
  beside[MAX_PATH + 15] = L'\0';
  HMODULE dbghelp = LoadLibraryW(beside);
  if (dbghelp == nullptr) dbghelp = LoadLibraryW(L"DbgHelp.dll");
  if (dbghelp != nullptr) {
    g_miniDumpWriteDump = reinterpret_cast<MiniDumpWriteDumpFunction>(
        reinterpret_cast<void*>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
  }

  // The tag is digits and underscores only; one too long for its buffer is left empty.
  const std::wstring tag = BuildVersionTag();
  if (tag.size() < sizeof g_versionTag) {
    for (size_t i = 0; i < tag.size(); ++i) g_versionTag[i] = static_cast<char>(tag[i]);
    g_versionTag[tag.size()] = '\0';
  }
}

CSEHExceptionHandler::~CSEHExceptionHandler() = default;
