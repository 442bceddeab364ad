#include "sehexceptionhandler.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dump_directory.h"
#include "dump_name.h"
#include "file_version_info.h"
#include "signal_safe_text.h"

MiniDumpWriteDumpFunction g_miniDumpWriteDump;

namespace {

// The source path an error record names, whatever the build's folders are.
constexpr const char kErrorRecordSourceFile[] = "exceptionhandler/sehexceptionhandler.cpp";
constexpr uint32_t kErrorRecordLine = 77;

// A later fault waits this long for the thread writing the dump to end the process, so that the
// dump is not cut short; after that it ends the process itself.
constexpr long kOtherFaultWaitMilliseconds = 10000;

constexpr size_t kVersionTagSize = 64;
constexpr size_t kDumpNameSize = 128;

// Prepared by the installer.
char g_dumpDirectory[PATH_MAX];
char g_versionTag[kVersionTagSize];

// Set by write_dump_to(): the unnamed file the dump goes to, for a process that opens no path.
int g_dumpDescriptor = -1;

// The thread that claimed the one dump of this process, 0 until a fault arrives.
std::atomic<pid_t> g_dumpStarted{0};

// An exception raised by OnInvalidParameter, carried to the crash filter by a queued SIGABRT.
constexpr uint32_t kRaisedExceptionMarker = 0x52414953;
struct RaisedException {
  uint32_t marker;
  CrashExceptionRecord record;
};

pid_t current_thread_id() {
  return static_cast<pid_t>(syscall(SYS_gettid));
}

bool is_fault_signal(int signal_number) {
  return signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGFPE ||
         signal_number == SIGILL || signal_number == SIGTRAP;
}

// Crash context.
CrashExceptionRecord record_from_signal(int signal_number, const siginfo_t* info,
                                        const ucontext_t* context) {
  CrashExceptionRecord record{};
  record.code = static_cast<uint32_t>(signal_number);
  record.flags = static_cast<uint32_t>(info->si_code);
  // A fault has its address; a signal sent by a process (si_code <= 0) has none, so the place
  // where it arrived stands in.
  if (is_fault_signal(signal_number) && info->si_code > 0)
    record.address = reinterpret_cast<uint64_t>(info->si_addr);
  else if (context != nullptr)
    record.address = static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RIP]);
  return record;
}

// Crash context.
const RaisedException* raised_exception(int signal_number, const siginfo_t* info) {
  if (signal_number != SIGABRT || info->si_code != SI_QUEUE || info->si_pid != getpid())
    return nullptr;
  const auto* raised = static_cast<const RaisedException*>(info->si_value.sival_ptr);
  return raised != nullptr && raised->marker == kRaisedExceptionMarker ? raised : nullptr;
}

// Crash context.
void wait_for_dumping_thread() {
  for (long waited = 0; waited < kOtherFaultWaitMilliseconds; waited += 10) {
    timespec delay{0, 10 * 1000 * 1000};
    nanosleep(&delay, nullptr);
  }
}

// Crash context. Creates the dump file in the folder the installer chose, replacing one of the
// same name. `time_stamp` is the filter's one reading of the clock, in seconds since the epoch.
// A dump holds the process's memory: only its owner may read it. The name is predictable, so
// whatever already has it (a link planted there included) is removed, never followed or written
// into, and the file is made anew.
int create_dump_file(int64_t time_stamp) {
  // No folder could take a dump.
  if (g_dumpDirectory[0] == '\0') return -1;
  char name[kDumpNameSize];
  if (!format_dump_name(utc_time_from_epoch_seconds(time_stamp), g_versionTag, name, sizeof name))
    return -1;
  char path[PATH_MAX];
  SignalSafeText text(path, sizeof path);
  text.append(g_dumpDirectory).append("/").append(name);
  if (!text.complete()) return -1;
  constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  const int fd = open(path, kCreate, 0600);
  if (fd >= 0 || errno != EEXIST) return fd;
  if (unlink(path) != 0) return -1;
  return open(path, kCreate, 0600);
}

[[noreturn]] void raise_exception(uint32_t code, uint32_t flags, const uint64_t (&parameters)[4]) {
  auto* raised = new (std::nothrow) RaisedException{};
  if (raised != nullptr) {
    raised->marker = kRaisedExceptionMarker;
    raised->record.code = code;
    raised->record.flags = flags;
    raised->record.address = CurrentCodeAddress();
    raised->record.parameter_count = 4;
    for (int i = 0; i < 4; ++i) raised->record.parameters[i] = parameters[i];

    sigset_t abort_signal;
    sigemptyset(&abort_signal);
    sigaddset(&abort_signal, SIGABRT);
    pthread_sigmask(SIG_UNBLOCK, &abort_signal, nullptr);
    sigval value{};
    value.sival_ptr = raised;
    pthread_sigqueue(pthread_self(), SIGABRT, value);
  }
  // Reached only when nothing took the signal: end as an abort does.
  abort();
}

}  // namespace

void OnInvalidParameter(const char*, const char*, const char*, unsigned int, uintptr_t) {
  const int last_error = errno;
  auto* record = new (std::nothrow) CKTException();
  if (record == nullptr) abort();
  const uintptr_t address = CurrentCodeAddress();
  record->SetErrorInfo(address, kErrorRecordSourceFile, kErrorRecordLine,
                       static_cast<uint32_t>(last_error));
  const char* text = record->GetErrorMessage();
  const uintptr_t reserved = record->GetReservedValue();
  raise_exception(
      kErrorRecordExceptionCode, kExceptionNoncontinuable,
      {address, reinterpret_cast<uint64_t>(text), reserved, reinterpret_cast<uint64_t>(record)});
}

// ---- the version tag -------------------------------------------------------------------------

std::string BuildVersionTag() {
  CFileVersionInfo version;
  const int valid = version.Open("/proc/self/exe");
  char tag[kVersionTagSize];
  format_version_tag(valid != 0, version.FixedInfo().dwFileVersionMS,
                     version.FixedInfo().dwFileVersionLS, tag, sizeof tag);
  return tag;
}

// ---- the crash filter ------------------------------------------------------------------------

void CrashFilter(int signal_number, siginfo_t* info, void* raw_context) {
  const auto* context = static_cast<const ucontext_t*>(raw_context);
  const pid_t self = current_thread_id();

  CrashReport report{};
  report.thread_id = self;
  report.signal_number = signal_number;
  report.context = context;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  report.time_stamp = now.tv_sec;
  const RaisedException* raised = raised_exception(signal_number, info);
  report.record = raised ? raised->record : record_from_signal(signal_number, info, context);
  // The dump shows an error record where it was raised, not inside the raising machinery.
  if (report.record.code == kErrorRecordExceptionCode)
    report.record.address = report.record.parameters[0];

  pid_t no_thread = 0;
  if (!g_dumpStarted.compare_exchange_strong(no_thread, self)) {
    // Another thread writes the dump and will end the process; a fault inside our own
    // writing ends it at once.
    if (no_thread != self) wait_for_dumping_thread();
    end_process_with_signal(signal_number);
  }

  const MiniDumpWriteDumpFunction writer = g_miniDumpWriteDump;
  if (writer != nullptr) {
    const int fd = g_dumpDescriptor >= 0 ? g_dumpDescriptor : create_dump_file(report.time_stamp);
    if (fd >= 0) {
      writer(fd, report);
      close(fd);
    }
  }
  end_process_with_signal(signal_number);
}

// ---- the dumps of a process that opens no path ---------------------------------------------

void write_dump_to(int fd) {
  keep_process_files_open();
  g_dumpDescriptor = fd;
}

int make_child_dump_file() {
  if (g_dumpDirectory[0] == '\0') return -1;
  return open(g_dumpDirectory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

bool keep_child_dump_file(int fd) {
  if (fd < 0) return false;
  bool kept = false;
  // The writer puts its header first: a file without one holds no dump.
  uint32_t header[6] = {};
  char name[kDumpNameSize];
  if (pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
      std::memcmp(header, "MDMP", 4) == 0 &&
      format_dump_name(utc_time_from_epoch_seconds(header[5]), g_versionTag, name, sizeof name)) {
    char self[64];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    const std::string path = std::string(g_dumpDirectory) + "/" + name;
    // Never over another file: a dump of the same second keeps its name.
    kept = linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
  }
  close(fd);
  return kept;
}

// ---- installation ----------------------------------------------------------------------------

CSEHExceptionHandler::CSEHExceptionHandler() {
  // The executable's directory: its path cut at the last '/'.
  char executable[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
  executable[length > 0 ? length : 0] = '\0';
  if (char* slash = strrchr(executable, '/')) *slash = '\0';
  // An installed program's folder is the system's: its dumps go to the user's state folder.
  const std::string directory = resolve_dump_directory(executable);
  // A folder cut short would be another folder: then no dump at all.
  if (directory.size() < sizeof g_dumpDirectory)
    snprintf(g_dumpDirectory, sizeof g_dumpDirectory, "%s", directory.c_str());

  // Everything the crash filter needs is ready before a fault can use it.
  snprintf(g_versionTag, sizeof g_versionTag, "%s", BuildVersionTag().c_str());
  prepare_minidump_writer();
  g_miniDumpWriteDump = write_minidump;

  install_thread_crash_stack();
  install_crash_signal_handlers(CrashFilter);
}

CSEHExceptionHandler::~CSEHExceptionHandler() = default;
