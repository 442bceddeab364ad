// The parent's side of the decoding process on Windows: starting it confined, a run's files and
// records, its death.
#include "decoder_process.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "decoder_main.h"
#include "decoder_pipes.h"
#include "dither.h"
#include "engine_messages.h"
#include "output_file.h"
#include "sehexceptionhandler.h"
#include "shared_state.h"
#include "usable_cpus.h"
#include "wide_text.h"

namespace {

// A run that says nothing for this long has stopped making progress: a decode sends its progress
// many times a second, and the stream library's longest open (a scan of a whole long file) takes
// seconds.
constexpr std::chrono::seconds kWatchdog{60};

// Room for the decoding process's two threads and its buffers, far above what a decode uses.
constexpr SIZE_T kProcessMemoryLimit = SIZE_T{1} << 30;

HANDLE handle_of(FILE* stream) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// The input, read-only and a file on disk only (a pipe put at its name would hold the run),
// opened as the engine's own open would, so that a failure gives the same reason.
FILE* open_input(const char* path) {
  const std::wstring wide = to_wide(path);
  if (wide.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  FILE* stream = _wfopen(wide.c_str(), L"rb");
  if (stream == nullptr) return nullptr;
  if (GetFileType(handle_of(stream)) != FILE_TYPE_DISK) {
    std::fclose(stream);
    errno = EINVAL;
    return nullptr;
  }
  return stream;
}

// Says once per process what the decoding process runs without.
void say_once(std::atomic<bool>& said, const char* text) {
  if (!said.exchange(true)) std::fprintf(stderr, "veltrane: %s\n", text);
}
std::atomic<bool> token_said{false};
std::atomic<bool> job_said{false};

// The caller's token, restricted: no privileges but the one to traverse folders, the powerful
// groups it may hold kept only to deny, and low integrity, so that it can write nowhere a user's
// process writes. nullptr when the system refuses it.
HANDLE restricted_token() {
  HANDLE own = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(),
                        TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT,
                        &own)) {
    return nullptr;
  }
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  const DWORD powerful[] = {
      DOMAIN_ALIAS_RID_ADMINS,      DOMAIN_ALIAS_RID_POWER_USERS,
      DOMAIN_ALIAS_RID_BACKUP_OPS,  DOMAIN_ALIAS_RID_SYSTEM_OPS,
      DOMAIN_ALIAS_RID_ACCOUNT_OPS, DOMAIN_ALIAS_RID_NETWORK_CONFIGURATION_OPS};
  SID_AND_ATTRIBUTES deny[std::size(powerful)] = {};
  DWORD denied = 0;
  for (const DWORD group : powerful) {
    PSID sid = nullptr;
    if (AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, group, 0, 0, 0, 0, 0, 0,
                                 &sid)) {
      deny[denied++].Sid = sid;
    }
  }
  HANDLE restricted = nullptr;
  const BOOL made = CreateRestrictedToken(own, DISABLE_MAX_PRIVILEGE, denied, deny, 0, nullptr, 0,
                                          nullptr, &restricted);
  for (DWORD i = 0; i < denied; ++i) FreeSid(deny[i].Sid);
  CloseHandle(own);
  if (!made) return nullptr;
  SID_IDENTIFIER_AUTHORITY label = SECURITY_MANDATORY_LABEL_AUTHORITY;
  PSID low = nullptr;
  bool lowered = false;
  if (AllocateAndInitializeSid(&label, 1, SECURITY_MANDATORY_LOW_RID, 0, 0, 0, 0, 0, 0, 0, &low)) {
    TOKEN_MANDATORY_LABEL level = {};
    level.Label.Attributes = SE_GROUP_INTEGRITY;
    level.Label.Sid = low;
    lowered = SetTokenInformation(restricted, TokenIntegrityLevel, &level,
                                  sizeof level + GetLengthSid(low)) != 0;
    FreeSid(low);
  }
  if (!lowered) {
    CloseHandle(restricted);
    return nullptr;
  }
  return restricted;
}

// A job for the decoding process: it starts no process, has a memory limit, reaches no desktop,
// and ends when the job's one handle, the parent's, closes. nullptr when the system refuses it.
HANDLE decoder_job() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_ACTIVE_PROCESS |
                                            JOB_OBJECT_LIMIT_PROCESS_MEMORY |
                                            JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  limits.BasicLimitInformation.ActiveProcessLimit = 1;
  limits.ProcessMemoryLimit = kProcessMemoryLimit;
  JOBOBJECT_BASIC_UI_RESTRICTIONS interface_limits = {};
  interface_limits.UIRestrictionsClass =
      JOB_OBJECT_UILIMIT_DESKTOP | JOB_OBJECT_UILIMIT_DISPLAYSETTINGS |
      JOB_OBJECT_UILIMIT_EXITWINDOWS | JOB_OBJECT_UILIMIT_GLOBALATOMS | JOB_OBJECT_UILIMIT_HANDLES |
      JOB_OBJECT_UILIMIT_READCLIPBOARD | JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS |
      JOB_OBJECT_UILIMIT_WRITECLIPBOARD;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return nullptr;
  }
  // What the interface limits cannot take away is still behind the token and the integrity.
  SetInformationJobObject(job, JobObjectBasicUIRestrictions, &interface_limits,
                          sizeof interface_limits);
  return job;
}

// The run time's number for why the system could not start the process.
int errno_for(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    default: return EINVAL;
  }
}

void close_handle(HANDLE* handle) {
  if (*handle != nullptr && *handle != INVALID_HANDLE_VALUE) CloseHandle(*handle);
  *handle = INVALID_HANDLE_VALUE;
}

// The value of a handle as it travels in a record or on a command line.
uint64_t value_of(HANDLE handle) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace

struct DecoderProcess::Handles {
  HANDLE process = INVALID_HANDLE_VALUE;
  HANDLE job = INVALID_HANDLE_VALUE;
  ParentPipes pipes;
  HANDLE dump = INVALID_HANDLE_VALUE;  // the file its crash dump would go to
  // The read of the child's next record, which may be pending between waits of a run.
  OVERLAPPED reading = {};
  bool read_pending = false;
  std::vector<unsigned char> record;
  OVERLAPPED writing = {};

  Handles() {
    reading.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    writing.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    record.resize(kMessageBytes);
  }
  ~Handles() {
    CloseHandle(reading.hEvent);
    CloseHandle(writing.hEvent);
  }
};

std::string decoding_program_beside_self() {
  wchar_t self[32768];
  const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
  if (length == 0 || length >= 32768) return "veltrane-decoder.exe";
  const std::wstring path(self, length);
  return to_utf8(path.substr(0, path.find_last_of(L"\\/") + 1)) + "veltrane-decoder.exe";
}

DecoderProcess::DecoderProcess(std::string program) : program_(std::move(program)) {}

DecoderProcess::~DecoderProcess() {
  end();
  delete handles_;
}

bool DecoderProcess::start() {
  if (handles_ == nullptr) handles_ = new Handles;
  Handles& own = *handles_;
  if (own.reading.hEvent == nullptr || own.writing.hEvent == nullptr) {
    errno = ENOMEM;
    return false;
  }
  ChildPipes child;
  if (!make_decoder_pipes(&own.pipes, &child)) {
    errno = errno_for(GetLastError());
    return false;
  }
  // Its dump, should it fault: it may create no file, so it writes into one of ours, which gets
  // a dump's name only if a dump is written into it.
  own.dump = make_child_dump_file();
  // Its standard error is where ours writes now, for what it says of its confinement (the runs'
  // messages come over the pipe).
  HANDLE error = INVALID_HANDLE_VALUE;
  const int error_descriptor = _fileno(stderr);
  // -2: a stream with no handle beneath (a program without a console).
  const intptr_t raw_error = error_descriptor >= 0 ? _get_osfhandle(error_descriptor) : -1;
  const HANDLE our_error =
      raw_error == -1 || raw_error == -2 ? nullptr : reinterpret_cast<HANDLE>(raw_error);
  if (our_error != nullptr && our_error != INVALID_HANDLE_VALUE) {
    DuplicateHandle(GetCurrentProcess(), our_error, GetCurrentProcess(), &error, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
  }

  // The pipes, the dump file and standard error are all it inherits.
  HANDLE inherited[4];
  DWORD count = 0;
  for (HANDLE handle : {child.requests, child.records, own.dump, error}) {
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) continue;
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    inherited[count++] = handle;
  }
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<unsigned char> list_memory(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
  const bool list_made = InitializeProcThreadAttributeList(list, 1, 0, &list_size) != 0;
  const bool listed =
      list_made && UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                             count * sizeof(HANDLE), nullptr, nullptr);

  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = nullptr;
  startup.StartupInfo.hStdOutput = nullptr;
  startup.StartupInfo.hStdError = error != INVALID_HANDLE_VALUE ? error : nullptr;
  startup.lpAttributeList = listed ? list : nullptr;
  char line[256];
  std::snprintf(
      line, sizeof line, " --serve %llu %llu %llu",
      static_cast<unsigned long long>(value_of(child.requests)),
      static_cast<unsigned long long>(value_of(child.records)),
      static_cast<unsigned long long>(own.dump != INVALID_HANDLE_VALUE ? value_of(own.dump) : 0));
  const std::wstring program = to_wide(program_);
  std::wstring command = L"\"" + program + L"\"" + to_wide(line);
  const DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT |
                      (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
  PROCESS_INFORMATION started = {};
  // Without a handle list the system would hand it every inheritable handle: no process then.
  BOOL created = FALSE;
  if (listed) {
    const HANDLE token = restricted_token();
    DWORD refused = ERROR_ACCESS_DENIED;
    if (token != nullptr) {
      created = CreateProcessAsUserW(token, program.c_str(), command.data(), nullptr, nullptr, TRUE,
                                     flags, nullptr, nullptr, &startup.StartupInfo, &started);
      refused = GetLastError();
      CloseHandle(token);
    }
    // A program that is not there or no program is no matter of the token.
    const bool program_unusable = refused == ERROR_FILE_NOT_FOUND ||
                                  refused == ERROR_PATH_NOT_FOUND ||
                                  refused == ERROR_BAD_EXE_FORMAT;
    if (!created && !program_unusable) {
      say_once(token_said,
               "the decoding process runs with this program's own rights: the system refused "
               "it a restricted token at low integrity.");
      created = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, flags,
                               nullptr, nullptr, &startup.StartupInfo, &started);
    }
    if (!created && program_unusable) SetLastError(refused);
  }
  const DWORD start_error = GetLastError();
  if (list_made) DeleteProcThreadAttributeList(list);
  for (HANDLE handle : {child.requests, child.records, error}) {
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr) CloseHandle(handle);
  }
  if (own.dump != INVALID_HANDLE_VALUE) SetHandleInformation(own.dump, HANDLE_FLAG_INHERIT, 0);
  if (!created) {
    close_handle(&own.pipes.to_child);
    close_handle(&own.pipes.from_child);
    keep_child_dump_file(own.dump);
    own.dump = INVALID_HANDLE_VALUE;
    errno = start_error == ERROR_ACCESS_DENIED                                           ? EACCES
            : start_error == ERROR_NOT_ENOUGH_MEMORY || start_error == ERROR_OUTOFMEMORY ? ENOMEM
                                                                                         : ENOENT;
    return false;
  }
  // In its job before it runs a single instruction of its own.
  own.job = decoder_job();
  if (own.job == nullptr || !AssignProcessToJobObject(own.job, started.hProcess)) {
    say_once(job_said,
             "the decoding process runs outside a job: the system refused it a job with limits.");
    close_handle(&own.job);
  }
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  own.process = started.hProcess;
  process_ = static_cast<int>(started.dwProcessId);
  own.read_pending = false;
  return true;
}

bool DecoderProcess::end() {
  if (handles_ == nullptr) return false;
  Handles& own = *handles_;
  if (own.process != INVALID_HANDLE_VALUE) {
    TerminateProcess(own.process, 1);
    WaitForSingleObject(own.process, INFINITE);
  }
  // A read still pending ends before its buffer can go.
  if (own.read_pending) {
    CancelIoEx(own.pipes.from_child, &own.reading);
    DWORD ignored = 0;
    GetOverlappedResult(own.pipes.from_child, &own.reading, &ignored, TRUE);
    own.read_pending = false;
  }
  close_handle(&own.pipes.to_child);
  close_handle(&own.pipes.from_child);
  close_handle(&own.process);
  close_handle(&own.job);
  process_ = -1;
  leftover_ = 0;
  const bool dumped = keep_child_dump_file(own.dump);
  own.dump = INVALID_HANDLE_VALUE;
  return dumped;
}

namespace {

// One record to the child; false when it is gone or takes no record for the watchdog's time.
bool send_record(HANDLE pipe, OVERLAPPED* writing, HANDLE process, ChannelRecord kind,
                 const void* payload, size_t size) {
  std::vector<unsigned char> message(size + 1);
  message[0] = static_cast<unsigned char>(kind);
  if (size > 0) std::memcpy(message.data() + 1, payload, size);
  ResetEvent(writing->hEvent);
  DWORD written = 0;
  if (!WriteFile(pipe, message.data(), static_cast<DWORD>(message.size()), &written, writing)) {
    if (GetLastError() != ERROR_IO_PENDING) return false;
    const HANDLE waits[2] = {writing->hEvent, process};
    const DWORD waited = WaitForMultipleObjects(
        2, waits, FALSE, static_cast<DWORD>(std::chrono::milliseconds(kWatchdog).count()));
    if (waited != WAIT_OBJECT_0) {
      CancelIoEx(pipe, writing);
      GetOverlappedResult(pipe, writing, &written, TRUE);
      return false;
    }
  }
  return GetOverlappedResult(pipe, writing, &written, FALSE) && written == message.size();
}

}  // namespace

int DecoderProcess::run(const std::vector<std::string>& arguments, const char* input_path,
                        const char* output_path, bool name_made, RelayedRun& run) {
  const RunOutputForm form = run_output_form(arguments);
  FILE* input = nullptr;
  OutputFile* output = nullptr;
  {
    const RunMessageScope opening(&run.receiver);
    if (!open_run_files(input_path, output_path, name_made, open_input, &input, &output)) return 1;
  }
  LARGE_INTEGER input_size = {};
  const int64_t stream_bytes =
      GetFileSizeEx(handle_of(input), &input_size) ? static_cast<int64_t>(input_size.QuadPart) : 0;
  const uint32_t number = ++last_run_;
  RunRelay relay(run, number, leftover_, stream_bytes);
  const RunMessageScope scope(&relay);
  const std::vector<unsigned char> encoded =
      encode_request(run_request(number, run.start_seed, arguments, name_made));
  // A process that died between runs is replaced once.
  bool sent = false;
  int start_error = 0;
  for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
    if ((handles_ == nullptr || handles_->process == INVALID_HANDLE_VALUE) && !start()) {
      start_error = errno;
      break;
    }
    Handles& own = *handles_;
    // The run's two files reach it as handles of its own, with no more rights than the run
    // needs; their values lead the request.
    HANDLE given[2] = {nullptr, nullptr};
    const bool duplicated =
        DuplicateHandle(GetCurrentProcess(), handle_of(input), own.process, &given[0],
                        FILE_GENERIC_READ, FALSE, 0) &&
        DuplicateHandle(GetCurrentProcess(), handle_of(output_file_stream(output)), own.process,
                        &given[1], FILE_GENERIC_WRITE, FALSE, 0);
    std::vector<unsigned char> payload(2 * sizeof(uint64_t));
    const uint64_t values[2] = {value_of(given[0]), value_of(given[1])};
    std::memcpy(payload.data(), values, sizeof values);
    payload.insert(payload.end(), encoded.begin(), encoded.end());
    sent = duplicated && send_record(own.pipes.to_child, &own.writing, own.process,
                                     ChannelRecord::kRun, payload.data(), payload.size());
    if (!sent) {
      start_error = EPIPE;
      end();
    }
  }
  std::fclose(input);

  bool stop_sent = false;
  bool ended = false;
  bool process_gone = false;
  auto last_heard = std::chrono::steady_clock::now();
  while (sent && !ended) {
    Handles& own = *handles_;
    if (run.abandon_requested.load()) {
      // Its end is not waited for: the next run passes over what is left of it.
      const std::vector<unsigned char> stop = encode_stop(number);
      if (!stop_sent && !send_record(own.pipes.to_child, &own.writing, own.process,
                                     ChannelRecord::kStop, stop.data(), stop.size())) {
        end();
      }
      run.abandoned = true;
      leftover_ = handles_->process != INVALID_HANDLE_VALUE ? number : 0;
      break;
    }
    if (!stop_sent && (!conversion_active.load() || run.stop_requested.load())) {
      stop_sent = true;
      const std::vector<unsigned char> stop = encode_stop(number);
      send_record(own.pipes.to_child, &own.writing, own.process, ChannelRecord::kStop, stop.data(),
                  stop.size());
    }
    if (!own.read_pending) {
      ResetEvent(own.reading.hEvent);
      own.record.resize(kMessageBytes);
      if (!ReadFile(own.pipes.from_child, own.record.data(), static_cast<DWORD>(kMessageBytes),
                    nullptr, &own.reading) &&
          GetLastError() != ERROR_IO_PENDING) {
        break;
      }
      own.read_pending = true;
    }
    // A process that has ended has closed its end: what it sent is still read, then the pipe
    // reports its end.
    const HANDLE waits[2] = {own.reading.hEvent, own.process};
    const DWORD waited = WaitForMultipleObjects(process_gone ? 1 : 2, waits, FALSE, 100);
    if (waited == WAIT_OBJECT_0 + 1) {
      process_gone = true;
      continue;
    }
    if (waited == WAIT_TIMEOUT) {
      if (std::chrono::steady_clock::now() - last_heard > kWatchdog) break;
      continue;
    }
    if (waited != WAIT_OBJECT_0) break;
    DWORD size = 0;
    const bool read = GetOverlappedResult(own.pipes.from_child, &own.reading, &size, FALSE);
    own.read_pending = false;
    if (!read || size == 0) break;
    last_heard = std::chrono::steady_clock::now();
    const RunRelay::Verdict verdict = relay.take(own.record.data(), size);
    if (verdict == RunRelay::Verdict::kRefused) {
      run.process_lied = true;
      break;
    }
    ended = verdict == RunRelay::Verdict::kEnded;
  }
  return finish_run(relay, sent, ended, form, output, input_path, output_path, start_error);
}
