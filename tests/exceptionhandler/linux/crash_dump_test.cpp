// Real faults in a child process: each run of the crash program happens in a fresh folder of its
// own (a copy of the program, so its dumps land there), then the folder is checked for the dump,
// the child's end for the signal, and lldb reads the dump back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "minidump_format.h"
#include "process_runner.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kErrorRecordCode = 0xE0000003;

time_t realtime_seconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

std::string expected_version_tag() {
  std::string tag = PROJECT_VERSION;
  for (char& c : tag) c = c == '.' ? '_' : c;
  return tag;
}

// Whether the child's state folder (XDG_STATE_HOME) can take a crash folder.
enum class StateFolder { kUsable, kNotCreatable };

// A fresh folder holding a copy of the crash program, so that its dumps land there, and a state
// folder of the test's own for the dumps the program cannot put beside itself.
class CrashFolder {
 public:
  CrashFolder() : m_program(m_folder.path() / "crash_program") {
    fs::copy_file(CRASH_PROGRAM_PATH, m_program);
    // Kept apart from the program's folder, so that each place's dumps can be told apart. An
    // unprivileged child must reach it.
    fs::permissions(m_state_base.path(),
                    fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::add);
    fs::create_directory(m_state_base.path() / "state");
    std::ofstream(m_state_base.path() / "file") << "nothing can be created beneath a file";
  }
  ~CrashFolder() {
    // A folder made read-only for a run must be writable again to be removed.
    std::error_code ignored;
    fs::permissions(m_folder.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }

  const fs::path& folder() const { return m_folder.path(); }
  const fs::path& program() const { return m_program; }
  // Where the program puts its dumps when its own folder is not writable.
  fs::path state_crash_folder() const {
    return m_state_base.path() / "state" / "veltrane" / "crashes";
  }

  // Runs the program with mode, from another working folder, and waits for its end. With
  // unwritable set, the folder is made read-only for the child (a root child runs as an
  // unprivileged user, since root writes anywhere). The child's XDG_STATE_HOME is a folder of
  // this test's own.
  test_support::RunResult run(const std::string& mode, bool unwritable = false,
                              StateFolder state = StateFolder::kUsable) {
    if (unwritable)
      fs::permissions(m_folder.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                           fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
    const bool drop_to_nobody = unwritable && geteuid() == 0;
    if (drop_to_nobody && chown((m_state_base.path() / "state").c_str(), 65534, 65534) != 0)
      throw std::runtime_error("chown failed");
    const fs::path state_home = state == StateFolder::kUsable
                                    ? m_state_base.path() / "state"
                                    : m_state_base.path() / "file" / "state";
    test_support::RunOptions options;
    options.working_directory = "/";
    options.environment = test_support::environment_with({"XDG_STATE_HOME=" + state_home.string()});
    if (drop_to_nobody) {
      return test_support::run_program(
          "setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", m_program.string(), mode},
          options);
    }
    return test_support::run_program(m_program.string(), {mode}, options);
  }

  std::vector<fs::path> state_dumps() const {
    std::vector<fs::path> found;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(state_crash_folder(), missing))
      found.push_back(entry.path());
    return found;
  }

  std::vector<fs::path> dumps() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder())) {
      if (entry.path() != m_program) found.push_back(entry.path());
    }
    return found;
  }

 private:
  test_support::TempDir m_folder;
  test_support::TempDir m_state_base;
  fs::path m_program;
};

// What lldb prints, standard output then standard error.
std::string run_lldb(const fs::path& program, const fs::path& dump,
                     const std::vector<std::string>& commands) {
  std::vector<std::string> arguments = {"--batch", program.string(), "-c", dump.string()};
  for (const std::string& command : commands) {
    arguments.push_back("-o");
    arguments.push_back(command);
  }
  const test_support::RunResult result = test_support::run_program("lldb", arguments);
  return result.out + result.err;
}

std::string hex(uint64_t value) {
  char text[32];
  snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// The parts of a dump the tests look at, read straight from the file.
class Dump {
 public:
  explicit Dump(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    m_bytes.assign(std::istreambuf_iterator<char>(in), {});
  }

  template <typename Record>
  bool read(uint64_t offset, Record* record) const {
    if (offset + sizeof(Record) > m_bytes.size()) return false;
    memcpy(record, m_bytes.data() + offset, sizeof(Record));
    return true;
  }

  bool header(minidump::Header* header) const { return read(0, header); }

  // The name of the mapping that holds `address`, from the dump's copy of /proc/self/maps; empty
  // when none does or the mapping is anonymous.
  std::string mapping_of(uint64_t address,
                         const std::map<uint32_t, minidump::LocationDescriptor>& streams) const {
    const auto maps = streams.find(minidump::kLinuxMapsStream);
    if (maps == streams.end() ||
        uint64_t{maps->second.Rva} + maps->second.DataSize > m_bytes.size())
      return "";
    std::istringstream lines(std::string(m_bytes.data() + maps->second.Rva, maps->second.DataSize));
    std::string line;
    while (std::getline(lines, line)) {
      unsigned long long start = 0, end = 0;
      int name_at = 0;
      if (sscanf(line.c_str(), "%llx-%llx %*s %*s %*s %*s %n", &start, &end, &name_at) < 2)
        continue;
      if (address >= start && address < end) return line.substr(static_cast<size_t>(name_at));
    }
    return "";
  }

  // Every stream type with its location; false if a type appears twice.
  bool streams(std::map<uint32_t, minidump::LocationDescriptor>* streams) const {
    minidump::Header head;
    if (!header(&head)) return false;
    for (uint32_t i = 0; i < head.NumberOfStreams; ++i) {
      minidump::Directory entry;
      if (!read(head.StreamDirectoryRva + i * sizeof entry, &entry)) return false;
      if (!streams->emplace(entry.StreamType, entry.Location).second) return false;
    }
    return true;
  }

 private:
  std::vector<char> m_bytes;
};

// ---- one fault per row -----------------------------------------------------------------------

struct FaultRow {
  const char* mode;
  int signal_number;
  const char* faulting_function;
};

void PrintTo(const FaultRow& row, std::ostream* out) {
  *out << row.mode;
}

class CrashDumpTest : public ::testing::TestWithParam<FaultRow> {};

TEST_P(CrashDumpTest, LeavesOneNamedDumpThatLldbReads) {
  const FaultRow& row = GetParam();
  CrashFolder folder;
  // The same clock the filter stamps the dump with: time() can lag it by a tick.
  const time_t before = realtime_seconds();
  const test_support::RunResult end = folder.run(row.mode);
  const time_t after = realtime_seconds();

  ASSERT_NE(end.signal, 0) << "exit status " << end.status;
  EXPECT_EQ(end.signal, row.signal_number) << strsignal(end.signal);

  const std::vector<fs::path> dumps = folder.dumps();
  ASSERT_EQ(dumps.size(), 1u);
  const std::string name = dumps[0].filename().string();
  const std::regex pattern("except(\\d{4})(\\d{2})(\\d{2})_(\\d{2})(\\d{2})(\\d{2})_" +
                           expected_version_tag() + "\\.dmp");
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(name, parts, pattern)) << name;
  tm stamp{};
  stamp.tm_year = std::stoi(parts[1]) - 1900;
  stamp.tm_mon = std::stoi(parts[2]) - 1;
  stamp.tm_mday = std::stoi(parts[3]);
  stamp.tm_hour = std::stoi(parts[4]);
  stamp.tm_min = std::stoi(parts[5]);
  stamp.tm_sec = std::stoi(parts[6]);
  const time_t named = timegm(&stamp);
  EXPECT_GE(named, before) << name;
  EXPECT_LE(named, after) << name;
  minidump::Header header;
  ASSERT_TRUE(Dump(dumps[0]).header(&header));
  EXPECT_EQ(header.TimeDateStamp, static_cast<uint32_t>(named)) << "name and header disagree";

  const std::string backtrace = run_lldb(folder.program(), dumps[0], {"bt", "thread list"});
  EXPECT_NE(
      backtrace.find("stop reason = signal SIG" + std::string(sigabbrev_np(row.signal_number))),
      std::string::npos)
      << backtrace;
  // The faulting thread comes first and is the one the backtrace shows.
  const size_t first_frame = backtrace.find("frame #0");
  const size_t thread_list = backtrace.find("thread list");
  ASSERT_NE(first_frame, std::string::npos) << backtrace;
  EXPECT_NE(backtrace.substr(first_frame, thread_list - first_frame).find(row.faulting_function),
            std::string::npos)
      << backtrace;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CrashDumpTest,
    ::testing::Values(FaultRow{"null-write", SIGSEGV, "write_through_null_pointer"},
                      FaultRow{"worker-null-write", SIGSEGV, "worker_writes_through_null_pointer"},
                      FaultRow{"large-frame", SIGSEGV, "call_through_large_frame"},
                      FaultRow{"abort", SIGABRT, "give_up_with_abort"},
                      FaultRow{"stack-overflow", SIGSEGV, "recurse_without_end"},
                      FaultRow{"main-stack-overflow", SIGSEGV, "recurse_without_end"},
                      FaultRow{"bad-copy", SIGABRT, "copy_into_small_buffer"},
                      FaultRow{"bad-format", SIGABRT, "format_into_small_buffer"},
                      FaultRow{"two-threads", SIGSEGV, "racing_fault"}),
    [](const auto& info) {
      std::string label = info.param.mode;
      for (char& c : label) c = c == '-' ? '_' : c;
      return label;
    });

// ---- what the dump holds ---------------------------------------------------------------------

TEST(CrashDumpContent, HasTheStreamsDebuggersNeedOnceEach) {
  CrashFolder folder;
  folder.run("worker-null-write");
  const std::vector<fs::path> dumps = folder.dumps();
  ASSERT_EQ(dumps.size(), 1u);
  const Dump dump(dumps[0]);

  minidump::Header header;
  ASSERT_TRUE(dump.header(&header));
  EXPECT_EQ(header.Signature, minidump::kSignature);
  EXPECT_EQ(header.Version & 0xFFFF, minidump::kVersion);

  std::map<uint32_t, minidump::LocationDescriptor> streams;
  ASSERT_TRUE(dump.streams(&streams)) << "a stream type appears twice";
  for (uint32_t type :
       {minidump::kThreadListStream, minidump::kMemoryListStream, minidump::kExceptionStream,
        minidump::kSystemInfoStream, minidump::kModuleListStream, minidump::kLinuxMapsStream,
        minidump::kLinuxProcStatusStream})
    EXPECT_EQ(streams.count(type), 1u) << std::hex << type;

  minidump::SystemInfo system;
  ASSERT_TRUE(dump.read(streams[minidump::kSystemInfoStream].Rva, &system));
  EXPECT_EQ(system.ProcessorArchitecture, minidump::kProcessorArchitectureAmd64);
  EXPECT_EQ(system.PlatformId, minidump::kPlatformLinux);

  minidump::ExceptionStream exception;
  ASSERT_TRUE(dump.read(streams[minidump::kExceptionStream].Rva, &exception));
  EXPECT_EQ(exception.ExceptionRecord.ExceptionCode, static_cast<uint32_t>(SIGSEGV));
  EXPECT_EQ(exception.ExceptionRecord.ExceptionAddress, 0u);  // the null pointer written through

  // Both threads are there, the faulting one among them, and every stack is in the memory list.
  uint32_t thread_count = 0;
  ASSERT_TRUE(dump.read(streams[minidump::kThreadListStream].Rva, &thread_count));
  EXPECT_EQ(thread_count, 2u);
  uint32_t memory_count = 0;
  ASSERT_TRUE(dump.read(streams[minidump::kMemoryListStream].Rva, &memory_count));
  std::set<uint64_t> listed_memory;
  for (uint32_t i = 0; i < memory_count; ++i) {
    minidump::MemoryDescriptor memory;
    ASSERT_TRUE(
        dump.read(streams[minidump::kMemoryListStream].Rva + 4 + i * sizeof memory, &memory));
    listed_memory.insert(memory.StartOfMemoryRange);
  }
  bool faulting_thread_listed = false;
  for (uint32_t i = 0; i < thread_count; ++i) {
    minidump::Thread thread;
    ASSERT_TRUE(
        dump.read(streams[minidump::kThreadListStream].Rva + 4 + i * sizeof thread, &thread));
    faulting_thread_listed |= thread.ThreadId == exception.ThreadId;
    EXPECT_GT(thread.Stack.Memory.DataSize, 0u);
    EXPECT_EQ(listed_memory.count(thread.Stack.StartOfMemoryRange), 1u);
    minidump::ContextAmd64 context;
    ASSERT_TRUE(dump.read(thread.ThreadContext.Rva, &context));
    EXPECT_EQ(context.ContextFlags, minidump::kContextAmd64Full);
    EXPECT_GE(context.Rsp, thread.Stack.StartOfMemoryRange);
    EXPECT_LT(context.Rsp, thread.Stack.StartOfMemoryRange + thread.Stack.Memory.DataSize);
  }
  EXPECT_TRUE(faulting_thread_listed);

  // The program itself is a module with its build id.
  const std::string modules = run_lldb(folder.program(), dumps[0], {"image list"});
  EXPECT_NE(modules.find(folder.program().string()), std::string::npos) << modules;
  EXPECT_NE(modules.find("libc.so.6"), std::string::npos) << modules;
}

TEST(CrashDumpContent, ErrorRecordPointsAtWhereItWasRaised) {
  CrashFolder folder;
  EXPECT_EQ(folder.run("bad-copy").signal, SIGABRT);
  const std::vector<fs::path> dumps = folder.dumps();
  ASSERT_EQ(dumps.size(), 1u);
  const Dump dump(dumps[0]);
  std::map<uint32_t, minidump::LocationDescriptor> streams;
  ASSERT_TRUE(dump.streams(&streams));
  minidump::ExceptionStream exception;
  ASSERT_TRUE(dump.read(streams[minidump::kExceptionStream].Rva, &exception));

  // The signal that carried it is the code debuggers stop on; the record's own code rides along.
  EXPECT_EQ(exception.ExceptionRecord.ExceptionCode, static_cast<uint32_t>(SIGABRT));
  EXPECT_EQ(exception.ExceptionRecord.ExceptionFlags, kErrorRecordCode);
  ASSERT_EQ(exception.ExceptionRecord.NumberParameters, 4u);
  EXPECT_EQ(exception.ExceptionRecord.ExceptionAddress,
            exception.ExceptionRecord.ExceptionInformation[0]);
  EXPECT_EQ(exception.ExceptionRecord.ExceptionInformation[2], 0u);  // the reserved value

  // The address is in the code that raised the record, the text is the program's own error text
  // buffer, and the record lives on the heap.
  const std::string lookup =
      run_lldb(folder.program(), dumps[0],
               {"image lookup -a " + hex(exception.ExceptionRecord.ExceptionAddress),
                "image lookup -s g_errorText", "image list " + folder.program().string()});
  EXPECT_NE(lookup.find("OnInvalidParameter"), std::string::npos) << lookup;
  std::smatch text_offset, program_base;
  ASSERT_TRUE(std::regex_search(lookup, text_offset,
                                std::regex("crash_program\\[(0x[0-9a-f]+)\\].*\\n.*`g_errorText")))
      << lookup;
  ASSERT_TRUE(std::regex_search(lookup, program_base,
                                std::regex("(0x[0-9a-f]+) " + folder.program().string())))
      << lookup;
  EXPECT_EQ(exception.ExceptionRecord.ExceptionInformation[1],
            std::stoull(program_base[1], nullptr, 16) + std::stoull(text_offset[1], nullptr, 16))
      << lookup;
  EXPECT_EQ(dump.mapping_of(exception.ExceptionRecord.ExceptionInformation[3], streams), "[heap]");
}

// ---- no dump, same end -----------------------------------------------------------------------

struct NoDumpRow {
  const char* label;
  const char* mode;
  bool unwritable;
  int signal_number;
};

void PrintTo(const NoDumpRow& row, std::ostream* out) {
  *out << row.label;
}

class NoDumpTest : public ::testing::TestWithParam<NoDumpRow> {};

TEST_P(NoDumpTest, EndsTheSameWayWithoutADump) {
  const NoDumpRow& row = GetParam();
  CrashFolder folder;
  const test_support::RunResult end =
      folder.run(row.mode, row.unwritable, StateFolder::kNotCreatable);
  ASSERT_NE(end.signal, 0) << "exit status " << end.status << ": " << end.err;
  EXPECT_EQ(end.signal, row.signal_number);
  EXPECT_TRUE(folder.dumps().empty());
  EXPECT_TRUE(folder.state_dumps().empty());
}

// Unwritable rows: neither the program's folder nor the state folder can take the dump.
INSTANTIATE_TEST_SUITE_P(
    Faults, NoDumpTest,
    ::testing::Values(NoDumpRow{"NoWriter", "no-writer", false, SIGSEGV},
                      NoDumpRow{"UnwritableFolderFault", "null-write", true, SIGSEGV},
                      NoDumpRow{"UnwritableFolderAbort", "abort", true, SIGABRT},
                      NoDumpRow{"UnwritableFolderBadArgument", "bad-copy", true, SIGABRT}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- a folder the program cannot write -------------------------------------------------------

class StateFolderDumpTest : public ::testing::TestWithParam<FaultRow> {};

TEST_P(StateFolderDumpTest, GoesToTheStateFolderUnderTheSameName) {
  const FaultRow& row = GetParam();
  CrashFolder folder;
  const test_support::RunResult end = folder.run(row.mode, /*unwritable=*/true);
  ASSERT_NE(end.signal, 0) << "exit status " << end.status << ": " << end.err;
  EXPECT_EQ(end.signal, row.signal_number);

  EXPECT_TRUE(folder.dumps().empty());
  const std::vector<fs::path> dumps = folder.state_dumps();
  ASSERT_EQ(dumps.size(), 1u);
  const std::regex pattern("except\\d{8}_\\d{6}_" + expected_version_tag() + "\\.dmp");
  EXPECT_TRUE(std::regex_match(dumps[0].filename().string(), pattern)) << dumps[0];
  struct stat info;
  ASSERT_EQ(stat(folder.state_crash_folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  const std::string backtrace = run_lldb(folder.program(), dumps[0], {"bt"});
  EXPECT_NE(backtrace.find(row.faulting_function), std::string::npos) << backtrace;
}

INSTANTIATE_TEST_SUITE_P(Faults, StateFolderDumpTest,
                         ::testing::Values(FaultRow{"null-write", SIGSEGV,
                                                    "write_through_null_pointer"},
                                           FaultRow{"bad-copy", SIGABRT, "copy_into_small_buffer"}),
                         [](const auto& info) {
                           std::string label = info.param.mode;
                           for (char& c : label) c = c == '-' ? '_' : c;
                           return label;
                         });

TEST(CrashDumpFile, ReplacesAFileOfTheSameName) {
  CrashFolder folder;
  // Stale files under every name the run can pick, from a second ago to a few seconds ahead.
  const time_t now = time(nullptr);
  std::vector<fs::path> stale;
  for (time_t second = now - 1; second <= now + 6; ++second) {
    tm utc{};
    gmtime_r(&second, &utc);
    char name[64];
    strftime(name, sizeof name, "except%Y%m%d_%H%M%S_", &utc);
    stale.push_back(folder.folder() / (name + expected_version_tag() + ".dmp"));
    std::ofstream(stale.back()) << "an older file, much longer than a minidump header ...";
  }
  ASSERT_EQ(folder.run("null-write").signal, SIGSEGV);

  int replaced = 0;
  for (const fs::path& path : stale) {
    std::ifstream in(path, std::ios::binary);
    char signature[4] = {};
    in.read(signature, sizeof signature);
    replaced += memcmp(signature, "MDMP", 4) == 0 ? 1 : 0;
  }
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(folder.dumps().size(), stale.size());
}

TEST(CrashProgram, CarriesTheProjectVersionTag) {
  CrashFolder folder;
  const test_support::RunResult result = folder.run("version-tag");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, expected_version_tag() + "\n");
}

// The writer's snapshot signal is reserved from installation: one that arrives outside a dump,
// on the main thread or another, neither ends the program nor leaves a dump.
TEST(CrashProgram, IgnoresAStraySnapshotSignal) {
  CrashFolder folder;
  const test_support::RunResult result = folder.run("stray-snapshot-signal");
  EXPECT_EQ(result.signal, 0) << strsignal(result.signal);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "still running\n");
  EXPECT_TRUE(folder.dumps().empty());
}

}  // namespace
