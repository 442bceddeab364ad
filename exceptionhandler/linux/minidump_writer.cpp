// Rules of crash context, which every function here marked "crash context" keeps:
// - it runs inside a signal handler, on an alternate stack, while the process may be broken;
// - no allocation, no stdio, no locks, no C++ exceptions; only async-signal-safe system calls;
// - all storage is fixed and static, prepared at installation or zero from the start, and only
//   the one thread that won the right to dump (the crash filter's one-dump rule) touches it;
// - our own memory is read through the kernel (write(2), process_vm_readv) so that a bad address
//   gives an error instead of a second fault;
// - an optional stream that fails is left out rather than failing the dump.
#include "minidump_writer.h"

#include <cpuid.h>
#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "minidump_format.h"
#include "proc_line_reader.h"

namespace {

constexpr size_t kMaxStreams = 7;  // one per stream type written below
constexpr size_t kMaxThreads = 256;
constexpr size_t kMaxMappings = 4096;
constexpr size_t kMaxModules = 512;
constexpr size_t kPathPoolSize = 256 * 1024;
// Enough stack above the stack pointer for a debugger to walk a deep call chain; the engine's
// sample stage alone keeps some 280 KiB of working buffers in one frame.
constexpr uint64_t kStackBytesAboveSp = 1024 * 1024;
// How far below a stack mapping an overflowed stack pointer may lie.
constexpr uint64_t kOverflowReachBytes = 128 * 1024;
// Leaf functions may keep data below the stack pointer.
constexpr uint64_t kRedZoneBytes = 128;
// How long other threads get to report their registers, in all.
constexpr long kSnapshotWaitMilliseconds = 500;
constexpr size_t kMaxBuildIdBytes = 64;

struct Mapping {
  uint64_t start;
  uint64_t end;
  uint64_t offset;
  uint64_t inode;
  uint32_t device_major;
  uint32_t device_minor;
  bool readable;
  uint32_t path_offset;  // into g_pathPool; path_length 0 for anonymous memory
  uint32_t path_length;
};

struct ThreadRecord {
  pid_t thread_id;
  minidump::ContextAmd64 context;
  uint64_t stack_start;
  uint32_t stack_size;
  uint32_t stack_rva;
  uint32_t context_rva;
};

struct ModuleRecord {
  uint64_t base;
  uint64_t end;
  uint32_t name_rva;
  minidump::LocationDescriptor code_view;
};

// Registers of another thread, filled in by that thread's own signal handler.
struct ThreadSnapshot {
  std::atomic<pid_t> thread_id;
  std::atomic<int> ready;
  gregset_t registers;
  _libc_fpstate floating_point;
  bool has_floating_point;
};

// Prepared at installation (normal context).
minidump::SystemInfo g_systemInfo;
char g_systemDescription[512];
int g_snapshotSignal;

// Crash-context working storage.
Mapping g_mappings[kMaxMappings];
size_t g_mappingCount;
char g_pathPool[kPathPoolSize];
size_t g_pathPoolUsed;
ThreadRecord g_threads[kMaxThreads];
size_t g_threadCount;
ModuleRecord g_modules[kMaxModules];
size_t g_moduleCount;
ThreadSnapshot g_snapshots[kMaxThreads];
std::atomic<int> g_snapshotsWanted;
char16_t g_utf16[8192];
uint8_t g_copyBuffer[8192];

pid_t current_thread_id() {
  return static_cast<pid_t>(syscall(SYS_gettid));
}

// Crash context. Copies our own memory through the kernel; false when any of it is unreadable.
bool read_own_memory(void* destination, uint64_t address, size_t size) {
  iovec local{destination, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

void sleep_milliseconds(long milliseconds) {
  timespec delay{milliseconds / 1000, (milliseconds % 1000) * 1000000};
  while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

// Appends to the dump file and remembers where everything went. Crash context.
class DumpFile {
 public:
  explicit DumpFile(int fd) : m_fd(fd) {}

  // Returns the bytes' position in the file, or 0 (the header's place, never a stream's) on
  // failure.
  uint32_t append(const void* data, size_t size) {
    const uint32_t rva = m_position;
    if (!write_all(data, size)) return 0;
    return rva;
  }

  // Copies a range of our own address space; pages that cannot be read are written as zeros.
  uint32_t append_memory(uint64_t address, size_t size) {
    const uint32_t rva = m_position;
    const uint64_t page = 4096;
    while (size > 0) {
      const size_t chunk = static_cast<size_t>((address / page + 1) * page - address < size
                                                   ? (address / page + 1) * page - address
                                                   : size);
      ssize_t written;
      do {
        written = write(m_fd, reinterpret_cast<const void*>(address), chunk);
      } while (written < 0 && errno == EINTR);
      if (written > 0) {
        m_position += static_cast<uint32_t>(written);
        address += static_cast<uint64_t>(written);
        size -= static_cast<size_t>(written);
        continue;
      }
      if (written < 0 && errno != EFAULT) {
        m_failed = true;
        return 0;
      }
      if (!append_zeros(chunk)) return 0;
      address += chunk;
      size -= chunk;
    }
    return rva;
  }

  bool append_zeros(size_t size) {
    static const uint8_t zeros[256] = {};
    while (size > 0) {
      const size_t chunk = size < sizeof zeros ? size : sizeof zeros;
      if (!write_all(zeros, chunk)) return false;
      size -= chunk;
    }
    return true;
  }

  bool align(uint32_t alignment) {
    const uint32_t padding = (alignment - m_position % alignment) % alignment;
    return append_zeros(padding);
  }

  bool write_at(uint32_t rva, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
      const ssize_t written = pwrite(m_fd, bytes, size, rva);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes += written;
      rva += static_cast<uint32_t>(written);
      size -= static_cast<size_t>(written);
    }
    return true;
  }

  uint32_t position() const { return m_position; }
  bool failed() const { return m_failed; }

 private:
  bool write_all(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
      const ssize_t written = write(m_fd, bytes, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        m_failed = true;
        return false;
      }
      bytes += written;
      m_position += static_cast<uint32_t>(written);
      size -= static_cast<size_t>(written);
    }
    return true;
  }

  int m_fd;
  uint32_t m_position = 0;
  bool m_failed = false;
};

// ---- /proc/self/maps -------------------------------------------------------------------------

const char* parse_hex(const char* text, uint64_t* value) {
  uint64_t result = 0;
  for (;; ++text) {
    const char c = *text;
    if (c >= '0' && c <= '9')
      result = result * 16 + static_cast<uint64_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      result = result * 16 + static_cast<uint64_t>(c - 'a' + 10);
    else
      break;
  }
  *value = result;
  return text;
}

const char* parse_decimal(const char* text, uint64_t* value) {
  uint64_t result = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    result = result * 10 + static_cast<uint64_t>(*text - '0');
  *value = result;
  return text;
}

// Crash context. One maps line: "start-end perms offset major:minor inode   path".
bool parse_mapping(const char* line, Mapping* mapping) {
  uint64_t value;
  line = parse_hex(line, &mapping->start);
  if (*line++ != '-') return false;
  line = parse_hex(line, &mapping->end);
  if (*line++ != ' ') return false;
  mapping->readable = line[0] == 'r';
  while (*line != '\0' && *line != ' ') ++line;
  line = parse_hex(line + 1, &mapping->offset);
  line = parse_hex(line + 1, &value);
  mapping->device_major = static_cast<uint32_t>(value);
  if (*line != ':') return false;
  line = parse_hex(line + 1, &value);
  mapping->device_minor = static_cast<uint32_t>(value);
  line = parse_decimal(line + 1, &mapping->inode);
  while (*line == ' ') ++line;

  mapping->path_length = 0;
  mapping->path_offset = 0;
  const size_t length = strlen(line);
  if (length > 0 && g_pathPoolUsed + length + 1 <= kPathPoolSize) {
    memcpy(g_pathPool + g_pathPoolUsed, line, length + 1);
    mapping->path_offset = static_cast<uint32_t>(g_pathPoolUsed);
    mapping->path_length = static_cast<uint32_t>(length);
    g_pathPoolUsed += length + 1;
  }
  return true;
}

// The /proc files a dump reads, opened ahead by keep_process_files_open() (for a process that
// gives up the file system), else -1 and opened at crash time.
struct ProcFile {
  const char* path;
  int flags;
  int kept;
};
ProcFile g_maps = {"/proc/self/maps", O_RDONLY, -1};
ProcFile g_status = {"/proc/self/status", O_RDONLY, -1};
ProcFile g_tasks = {"/proc/self/task", O_RDONLY | O_DIRECTORY, -1};

// Crash context. The file from its start, or -1.
int open_proc(const ProcFile& file) {
  if (file.kept >= 0) return lseek(file.kept, 0, SEEK_SET) == 0 ? file.kept : -1;
  return open(file.path, file.flags | O_CLOEXEC);
}

// Crash context.
void close_proc(const ProcFile& file, int fd) {
  if (fd != file.kept) close(fd);
}

// Crash context.
void read_mappings() {
  g_mappingCount = 0;
  g_pathPoolUsed = 0;
  const int fd = open_proc(g_maps);
  if (fd < 0) return;
  ProcLineReader reader(fd);
  size_t length;
  while (const char* line = reader.next_line(&length)) {
    if (g_mappingCount < kMaxMappings && parse_mapping(line, &g_mappings[g_mappingCount]))
      ++g_mappingCount;
  }
  close_proc(g_maps, fd);
}

const char* mapping_path(const Mapping& mapping) {
  return g_pathPool + mapping.path_offset;
}

// Crash context. The part of a thread's stack worth keeping: from just below its stack pointer up
// to the end of the mapping that holds it, at most kStackBytesAboveSp.
bool stack_range(uint64_t stack_pointer, uint64_t* start, uint64_t* end) {
  const Mapping* holder = nullptr;
  for (size_t i = 0; i < g_mappingCount; ++i) {
    const Mapping& mapping = g_mappings[i];
    if (mapping.start <= stack_pointer && stack_pointer < mapping.end) {
      holder = &mapping;
      break;
    }
    // A stack pointer just past an overflowed stack lies below its mapping.
    if (mapping.start > stack_pointer && mapping.start - stack_pointer < kOverflowReachBytes &&
        (holder == nullptr || mapping.start < holder->start))
      holder = &mapping;
  }
  if (holder == nullptr) return false;
  const uint64_t low = stack_pointer > kRedZoneBytes ? stack_pointer - kRedZoneBytes : 0;
  *start = low > holder->start ? low : holder->start;
  *end = stack_pointer + kStackBytesAboveSp < holder->end ? stack_pointer + kStackBytesAboveSp
                                                          : holder->end;
  return *end > *start;
}

// ---- threads ---------------------------------------------------------------------------------

void fill_context(const gregset_t& registers, const _libc_fpstate* floating_point,
                  minidump::ContextAmd64* context) {
  memset(context, 0, sizeof *context);
  context->ContextFlags = minidump::kContextAmd64Full;
  context->Rax = static_cast<uint64_t>(registers[REG_RAX]);
  context->Rcx = static_cast<uint64_t>(registers[REG_RCX]);
  context->Rdx = static_cast<uint64_t>(registers[REG_RDX]);
  context->Rbx = static_cast<uint64_t>(registers[REG_RBX]);
  context->Rsp = static_cast<uint64_t>(registers[REG_RSP]);
  context->Rbp = static_cast<uint64_t>(registers[REG_RBP]);
  context->Rsi = static_cast<uint64_t>(registers[REG_RSI]);
  context->Rdi = static_cast<uint64_t>(registers[REG_RDI]);
  context->R8 = static_cast<uint64_t>(registers[REG_R8]);
  context->R9 = static_cast<uint64_t>(registers[REG_R9]);
  context->R10 = static_cast<uint64_t>(registers[REG_R10]);
  context->R11 = static_cast<uint64_t>(registers[REG_R11]);
  context->R12 = static_cast<uint64_t>(registers[REG_R12]);
  context->R13 = static_cast<uint64_t>(registers[REG_R13]);
  context->R14 = static_cast<uint64_t>(registers[REG_R14]);
  context->R15 = static_cast<uint64_t>(registers[REG_R15]);
  context->Rip = static_cast<uint64_t>(registers[REG_RIP]);
  context->EFlags = static_cast<uint32_t>(registers[REG_EFL]);
  // The kernel packs cs, gs, fs and ss into one word.
  const auto segments = static_cast<uint64_t>(registers[REG_CSGSFS]);
  context->SegCs = static_cast<uint16_t>(segments);
  context->SegGs = static_cast<uint16_t>(segments >> 16);
  context->SegFs = static_cast<uint16_t>(segments >> 32);
  context->SegSs = static_cast<uint16_t>(segments >> 48);
  if (floating_point != nullptr) {
    static_assert(sizeof(_libc_fpstate) == sizeof context->FltSave);
    memcpy(context->FltSave, floating_point, sizeof context->FltSave);
    context->MxCsr = floating_point->mxcsr;
  }
}

// Runs on each other thread when the writer asks for its registers: hands them over and keeps the
// thread still until the dump is written.
void snapshot_handler(int, siginfo_t*, void* raw_context) {
  // Outside a dump the signal means nothing: reserved at installation, it is ignored then.
  if (!g_snapshotsWanted.load(std::memory_order_acquire)) return;
  const pid_t self = current_thread_id();
  const auto* context = static_cast<const ucontext_t*>(raw_context);
  for (ThreadSnapshot& slot : g_snapshots) {
    if (slot.thread_id.load(std::memory_order_acquire) != self) continue;
    memcpy(slot.registers, context->uc_mcontext.gregs, sizeof slot.registers);
    slot.has_floating_point = context->uc_mcontext.fpregs != nullptr;
    if (slot.has_floating_point)
      memcpy(&slot.floating_point, context->uc_mcontext.fpregs, sizeof slot.floating_point);
    slot.ready.store(1, std::memory_order_release);
    while (g_snapshotsWanted.load(std::memory_order_acquire)) sleep_milliseconds(5);
    return;
  }
}

void add_thread(pid_t thread_id, const gregset_t& registers, const _libc_fpstate* floating_point) {
  if (g_threadCount >= kMaxThreads) return;
  ThreadRecord& record = g_threads[g_threadCount++];
  record.thread_id = thread_id;
  fill_context(registers, floating_point, &record.context);
  record.stack_start = 0;
  record.stack_size = 0;
  record.stack_rva = 0;
  record.context_rva = 0;
}

// Crash context. Asks every other thread of the process for its registers with a signal; threads
// that do not answer within the time limit (signal blocked, stuck in the kernel) are left out.
void collect_other_threads(pid_t faulting_thread) {
  const int directory = open_proc(g_tasks);
  if (directory < 0) return;

  g_snapshotsWanted.store(1, std::memory_order_release);

  size_t asked = 0;
  alignas(8) static char entries[4096];
  for (;;) {
    const long got = syscall(SYS_getdents64, directory, entries, sizeof entries);
    if (got <= 0) break;
    for (long position = 0; position < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(entries + position);
      position += entry->d_reclen;
      uint64_t thread_id;
      const char* end = parse_decimal(entry->d_name, &thread_id);
      if (end == entry->d_name || *end != '\0' || static_cast<pid_t>(thread_id) == faulting_thread)
        continue;
      if (asked + 1 >= kMaxThreads) break;
      ThreadSnapshot& slot = g_snapshots[asked++];
      slot.ready.store(0, std::memory_order_relaxed);
      slot.thread_id.store(static_cast<pid_t>(thread_id), std::memory_order_release);
    }
  }
  close_proc(g_tasks, directory);

  for (size_t i = 0; i < asked; ++i)
    syscall(SYS_tgkill, getpid(), g_snapshots[i].thread_id.load(), g_snapshotSignal);

  for (long waited = 0; waited < kSnapshotWaitMilliseconds; ++waited) {
    size_t answered = 0;
    for (size_t i = 0; i < asked; ++i)
      answered += g_snapshots[i].ready.load(std::memory_order_acquire) ? 1 : 0;
    if (answered == asked) break;
    sleep_milliseconds(1);
  }

  for (size_t i = 0; i < asked; ++i) {
    ThreadSnapshot& slot = g_snapshots[i];
    if (slot.ready.load(std::memory_order_acquire))
      add_thread(slot.thread_id.load(), slot.registers,
                 slot.has_floating_point ? &slot.floating_point : nullptr);
  }
}

// Crash context. Each thread's registers and stack go into the file before the lists that refer
// to them.
void write_thread_data(DumpFile& file) {
  for (size_t i = 0; i < g_threadCount; ++i) {
    ThreadRecord& thread = g_threads[i];
    file.align(16);
    thread.context_rva = file.append(&thread.context, sizeof thread.context);
    uint64_t start, end;
    if (stack_range(thread.context.Rsp, &start, &end)) {
      file.align(16);
      const uint32_t rva = file.append_memory(start, static_cast<size_t>(end - start));
      if (rva != 0) {
        thread.stack_start = start;
        thread.stack_size = static_cast<uint32_t>(end - start);
        thread.stack_rva = rva;
      }
    }
  }
}

// ---- streams: each returns false when it has to be left out ----------------------------------

bool write_thread_list(DumpFile& file, minidump::Directory* entry) {
  file.align(4);
  const uint32_t count = static_cast<uint32_t>(g_threadCount);
  const uint32_t rva = file.append(&count, sizeof count);
  if (rva == 0) return false;
  for (size_t i = 0; i < g_threadCount; ++i) {
    const ThreadRecord& record = g_threads[i];
    minidump::Thread thread{};
    thread.ThreadId = static_cast<uint32_t>(record.thread_id);
    thread.Stack.StartOfMemoryRange = record.stack_start;
    thread.Stack.Memory = {record.stack_size, record.stack_rva};
    thread.ThreadContext = {sizeof(minidump::ContextAmd64), record.context_rva};
    if (file.append(&thread, sizeof thread) == 0) return false;
  }
  *entry = {minidump::kThreadListStream, {file.position() - rva, rva}};
  return true;
}

// Debuggers read a dump's memory only from this list, so every stack is listed here too.
bool write_memory_list(DumpFile& file, minidump::Directory* entry) {
  file.align(4);
  uint32_t count = 0;
  for (size_t i = 0; i < g_threadCount; ++i) count += g_threads[i].stack_size != 0 ? 1 : 0;
  const uint32_t rva = file.append(&count, sizeof count);
  if (rva == 0) return false;
  for (size_t i = 0; i < g_threadCount; ++i) {
    const ThreadRecord& record = g_threads[i];
    if (record.stack_size == 0) continue;
    const minidump::MemoryDescriptor memory{record.stack_start,
                                            {record.stack_size, record.stack_rva}};
    if (file.append(&memory, sizeof memory) == 0) return false;
  }
  *entry = {minidump::kMemoryListStream, {file.position() - rva, rva}};
  return true;
}

bool write_exception(DumpFile& file, const CrashReport& report, minidump::Directory* entry) {
  minidump::ExceptionStream stream{};
  stream.ThreadId = static_cast<uint32_t>(report.thread_id);
  stream.ExceptionRecord.ExceptionCode = report.record.code;
  stream.ExceptionRecord.ExceptionFlags = report.record.flags;
  // Debuggers read a Linux dump's exception code as the signal that stopped the process. A code
  // that is no signal (an error record) therefore travels in the flags, where a signal keeps its
  // sub-code, and the signal that carried it takes its place.
  if (report.record.code != static_cast<uint32_t>(report.signal_number)) {
    stream.ExceptionRecord.ExceptionCode = static_cast<uint32_t>(report.signal_number);
    stream.ExceptionRecord.ExceptionFlags = report.record.code;
  }
  stream.ExceptionRecord.ExceptionAddress = report.record.address;
  const uint32_t parameters =
      report.record.parameter_count < 15 ? report.record.parameter_count : 15;
  stream.ExceptionRecord.NumberParameters = parameters;
  for (uint32_t i = 0; i < parameters; ++i)
    stream.ExceptionRecord.ExceptionInformation[i] = report.record.parameters[i];
  // The faulting thread is always the first record.
  stream.ThreadContext = {sizeof(minidump::ContextAmd64), g_threads[0].context_rva};
  file.align(8);
  const uint32_t rva = file.append(&stream, sizeof stream);
  if (rva == 0) return false;
  *entry = {minidump::kExceptionStream, {sizeof stream, rva}};
  return true;
}

// Crash context. UTF-8 to the format's UTF-16 string (length in bytes, then the units, then a
// terminating zero unit). Malformed bytes become U+FFFD.
uint32_t append_string(DumpFile& file, const char* text, size_t length) {
  const size_t capacity = sizeof g_utf16 / sizeof g_utf16[0];
  size_t units = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i < length && units + 3 < capacity;) {
    const unsigned char lead = bytes[i];
    const size_t extra = lead < 0x80             ? 0
                         : (lead & 0xE0) == 0xC0 ? 1
                         : (lead & 0xF0) == 0xE0 ? 2
                         : (lead & 0xF8) == 0xF0 ? 3
                                                 : 4;
    bool valid = extra < 4 && i + extra < length;
    uint32_t code = extra == 0 ? lead : lead & (0x3Fu >> extra);
    for (size_t k = 1; valid && k <= extra; ++k) {
      valid = (bytes[i + k] & 0xC0) == 0x80;
      code = code << 6 | (bytes[i + k] & 0x3Fu);
    }
    if (!valid) {
      g_utf16[units++] = 0xFFFD;
      ++i;
      continue;
    }
    i += extra + 1;
    if (code >= 0x10000) {
      code -= 0x10000;
      g_utf16[units++] = static_cast<char16_t>(0xD800 + (code >> 10));
      g_utf16[units++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      g_utf16[units++] = static_cast<char16_t>(code);
    }
  }
  g_utf16[units] = 0;
  file.align(4);
  const uint32_t byte_length = static_cast<uint32_t>(units * 2);
  const uint32_t rva = file.append(&byte_length, sizeof byte_length);
  if (rva == 0 || file.append(g_utf16, (units + 1) * 2) == 0) return 0;
  return rva;
}

bool write_system_info(DumpFile& file, minidump::Directory* entry) {
  minidump::SystemInfo info = g_systemInfo;
  info.CSDVersionRva = append_string(file, g_systemDescription, strlen(g_systemDescription));
  file.align(4);
  const uint32_t rva = file.append(&info, sizeof info);
  if (rva == 0) return false;
  *entry = {minidump::kSystemInfoStream, {sizeof info, rva}};
  return true;
}

// Crash context. The GNU build id of the ELF image mapped at base, read from memory; 0 when none.
size_t read_build_id(uint64_t base, uint8_t* id) {
  Elf64_Ehdr header;
  if (!read_own_memory(&header, base, sizeof header) ||
      memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 || header.e_phnum > 64)
    return 0;
  static Elf64_Phdr headers[64];
  if (!read_own_memory(headers, base + header.e_phoff, header.e_phnum * sizeof(Elf64_Phdr)))
    return 0;

  // The image was loaded at base minus the address its first loadable segment asks for.
  uint64_t bias = base;
  for (int i = 0; i < header.e_phnum; ++i) {
    if (headers[i].p_type == PT_LOAD && headers[i].p_offset == 0) {
      bias = base - headers[i].p_vaddr;
      break;
    }
  }

  for (int i = 0; i < header.e_phnum; ++i) {
    const Elf64_Phdr& note_segment = headers[i];
    if (note_segment.p_type != PT_NOTE || note_segment.p_memsz > sizeof g_copyBuffer) continue;
    if (!read_own_memory(g_copyBuffer, bias + note_segment.p_vaddr, note_segment.p_memsz)) continue;
    for (size_t position = 0; position + sizeof(Elf64_Nhdr) <= note_segment.p_memsz;) {
      Elf64_Nhdr note;
      memcpy(&note, g_copyBuffer + position, sizeof note);
      const size_t name_at = position + sizeof note;
      const size_t description_at = name_at + ((note.n_namesz + 3) & ~3u);
      const size_t next = description_at + ((note.n_descsz + 3) & ~3u);
      if (next > note_segment.p_memsz) break;
      if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
          memcmp(g_copyBuffer + name_at, "GNU", 4) == 0 && note.n_descsz > 0 &&
          note.n_descsz <= kMaxBuildIdBytes) {
        memcpy(id, g_copyBuffer + description_at, note.n_descsz);
        return note.n_descsz;
      }
      position = next;
    }
  }
  return 0;
}

// Crash context. An image is a file mapped from offset 0 that starts with an ELF header; it spans
// the consecutive mappings of the same file.
void find_modules() {
  g_moduleCount = 0;
  for (size_t i = 0; i < g_mappingCount && g_moduleCount < kMaxModules; ++i) {
    const Mapping& first = g_mappings[i];
    if (first.offset != 0 || first.inode == 0 || !first.readable || first.path_length == 0 ||
        mapping_path(first)[0] != '/')
      continue;
    char magic[SELFMAG];
    if (!read_own_memory(magic, first.start, sizeof magic) || memcmp(magic, ELFMAG, SELFMAG) != 0)
      continue;
    uint64_t end = first.end;
    for (size_t j = i + 1; j < g_mappingCount; ++j) {
      const Mapping& next = g_mappings[j];
      if (next.inode != first.inode || next.device_major != first.device_major ||
          next.device_minor != first.device_minor)
        break;
      end = next.end;
    }
    ModuleRecord& module = g_modules[g_moduleCount++];
    module.base = first.start;
    module.end = end;
    module.name_rva = static_cast<uint32_t>(i);  // the mapping, until the name is written
    module.code_view = {0, 0};
  }
}

bool write_module_list(DumpFile& file, minidump::Directory* entry) {
  find_modules();
  // Names and build id records first, so the list itself is one contiguous stream.
  for (size_t i = 0; i < g_moduleCount; ++i) {
    ModuleRecord& module = g_modules[i];
    const Mapping& mapping = g_mappings[module.name_rva];
    module.name_rva = append_string(file, mapping_path(mapping), mapping.path_length);

    uint8_t record[4 + kMaxBuildIdBytes];
    const uint32_t signature = minidump::kCodeViewElfSignature;
    memcpy(record, &signature, 4);
    const size_t id_length = read_build_id(module.base, record + 4);
    if (id_length > 0) {
      const uint32_t rva = file.append(record, 4 + id_length);
      if (rva != 0) module.code_view = {static_cast<uint32_t>(4 + id_length), rva};
    }
  }

  file.align(4);
  const uint32_t count = static_cast<uint32_t>(g_moduleCount);
  const uint32_t rva = file.append(&count, sizeof count);
  if (rva == 0) return false;
  for (size_t i = 0; i < g_moduleCount; ++i) {
    const ModuleRecord& module = g_modules[i];
    minidump::Module out{};
    out.BaseOfImage = module.base;
    out.SizeOfImage = static_cast<uint32_t>(module.end - module.base);
    out.ModuleNameRva = module.name_rva;
    out.CvRecord = module.code_view;
    if (file.append(&out, sizeof out) == 0) return false;
  }
  *entry = {minidump::kModuleListStream, {file.position() - rva, rva}};
  return true;
}

// Crash context. Copies a /proc text file into the dump as it stands.
bool write_proc_file(DumpFile& file, const ProcFile& source, uint32_t type,
                     minidump::Directory* entry) {
  const int fd = open_proc(source);
  if (fd < 0) return false;
  const uint32_t rva = file.position();
  bool ok = true;
  for (;;) {
    const ssize_t got = read(fd, g_copyBuffer, sizeof g_copyBuffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    if (file.append(g_copyBuffer, static_cast<size_t>(got)) == 0) {
      ok = false;
      break;
    }
  }
  close_proc(source, fd);
  if (!ok || file.position() == rva) return false;
  *entry = {type, {file.position() - rva, rva}};
  return true;
}

}  // namespace

void prepare_minidump_writer() {
  memset(&g_systemInfo, 0, sizeof g_systemInfo);
  g_systemInfo.ProcessorArchitecture = minidump::kProcessorArchitectureAmd64;
  g_systemInfo.PlatformId = minidump::kPlatformLinux;
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  g_systemInfo.NumberOfProcessors = static_cast<uint8_t>(processors < 1     ? 1
                                                         : processors > 255 ? 255
                                                                            : processors);

  unsigned int eax, ebx, ecx, edx;
  if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
    g_systemInfo.VendorId[0] = ebx;
    g_systemInfo.VendorId[1] = edx;
    g_systemInfo.VendorId[2] = ecx;
  }
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    g_systemInfo.VersionInformation = eax;
    g_systemInfo.FeatureInformation = edx;
    unsigned family = (eax >> 8) & 0xF;
    unsigned model = (eax >> 4) & 0xF;
    if (family == 0xF) family += (eax >> 20) & 0xFF;
    if (family == 0x6 || family >= 0xF) model += ((eax >> 16) & 0xF) << 4;
    g_systemInfo.ProcessorLevel = static_cast<uint16_t>(family);
    g_systemInfo.ProcessorRevision = static_cast<uint16_t>(model << 8 | (eax & 0xF));
  }

  utsname names{};
  g_systemDescription[0] = '\0';
  if (uname(&names) == 0) {
    uint64_t major = 0, minor = 0, build = 0;
    const char* release = parse_decimal(names.release, &major);
    if (*release == '.') release = parse_decimal(release + 1, &minor);
    if (*release == '.') parse_decimal(release + 1, &build);
    g_systemInfo.MajorVersion = static_cast<uint32_t>(major);
    g_systemInfo.MinorVersion = static_cast<uint32_t>(minor);
    g_systemInfo.BuildNumber = static_cast<uint32_t>(build);
    const char* parts[] = {names.sysname, " ", names.release, " ",
                           names.version, " ", names.machine};
    size_t used = 0;
    for (const char* part : parts) {
      const size_t length = strnlen(part, sizeof g_systemDescription - 1 - used);
      memcpy(g_systemDescription + used, part, length);
      used += length;
    }
    g_systemDescription[used] = '\0';
  }
  // The snapshot signal's handler goes in now rather than at crash time, so the signal is the
  // writer's for the whole life of the process and a dump never changes a disposition.
  g_snapshotSignal = SIGRTMIN + 4;
  struct sigaction action {};
  action.sa_sigaction = snapshot_handler;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigfillset(&action.sa_mask);
  sigaction(g_snapshotSignal, &action, nullptr);
}

void keep_process_files_open() {
  for (ProcFile* file : {&g_maps, &g_status, &g_tasks}) {
    if (file->kept < 0) file->kept = open(file->path, file->flags | O_CLOEXEC);
  }
}

int minidump_snapshot_signal() {
  return g_snapshotSignal;
}

bool write_minidump(int fd, const CrashReport& report) {
  DumpFile file(fd);
  minidump::Header header{minidump::kSignature,
                          minidump::kVersion,
                          0,
                          sizeof(minidump::Header),
                          0,
                          static_cast<uint32_t>(report.time_stamp),
                          0};
  minidump::Directory directory[kMaxStreams] = {};
  // The header and the directory's room first; both are rewritten once the streams are known.
  file.append(&header, sizeof header);
  if (file.append(directory, sizeof directory) == 0) return false;

  read_mappings();
  g_threadCount = 0;
  static const gregset_t no_registers = {};
  add_thread(report.thread_id, report.context ? report.context->uc_mcontext.gregs : no_registers,
             report.context ? report.context->uc_mcontext.fpregs : nullptr);
  collect_other_threads(report.thread_id);
  write_thread_data(file);

  size_t streams = 0;
  if (write_thread_list(file, &directory[streams])) ++streams;
  if (write_memory_list(file, &directory[streams])) ++streams;
  if (write_exception(file, report, &directory[streams])) ++streams;
  if (write_system_info(file, &directory[streams])) ++streams;
  if (write_module_list(file, &directory[streams])) ++streams;
  if (write_proc_file(file, g_maps, minidump::kLinuxMapsStream, &directory[streams])) ++streams;
  if (write_proc_file(file, g_status, minidump::kLinuxProcStatusStream, &directory[streams]))
    ++streams;

  header.NumberOfStreams = static_cast<uint32_t>(streams);
  const bool written = file.write_at(sizeof header, directory, sizeof directory) &&
                       file.write_at(0, &header, sizeof header) && !file.failed();
  // The other threads may go on: the crash filter ends the process next.
  g_snapshotsWanted.store(0, std::memory_order_release);
  return written;
}
