// The crash filter on Windows: a fault in a program that carries the handler leaves one dump
// beside the executable, named from the UTC time and the version resource, which DbgHelp wrote
// as a valid minidump of the fault. (Without DbgHelp: no_dbghelp.sh, since Wine takes its DLL
// overrides from the environment it starts with.)
#include <windows.h>
// After windows.h, which it needs.
#include <dbghelp.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "windows_test_support.h"

namespace {

using windows_test::TempDir;

constexpr DWORD kAccessViolation = 0xC0000005;
constexpr DWORD kErrorRecord = 0xE0000003;

struct CrashCase {
  const char* name;
  const char* mode;
  DWORD code;
};

// The instruction pointer and architecture flag of this build's own register record: the
// x86_64 and i686 dumps differ exactly here.
#if defined(_M_X64) || defined(__x86_64__)
constexpr DWORD kContextArchitecture = CONTEXT_AMD64;
uint64_t instruction_pointer(const CONTEXT& context) {
  return context.Rip;
}
#else
constexpr DWORD kContextArchitecture = CONTEXT_i386;
uint64_t instruction_pointer(const CONTEXT& context) {
  return context.Eip;
}
#endif

std::ostream& operator<<(std::ostream& out, const CrashCase& row) {
  return out << row.name;
}

std::vector<std::filesystem::path> dumps_in(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".dmp") found.push_back(entry.path());
  }
  return found;
}

// Seconds since 1601 in UTC, by the clock the filter reads.
int64_t utc_seconds(const SYSTEMTIME& time) {
  FILETIME file_time;
  SystemTimeToFileTime(&time, &file_time);
  ULARGE_INTEGER ticks;
  ticks.LowPart = file_time.dwLowDateTime;
  ticks.HighPart = file_time.dwHighDateTime;
  return static_cast<int64_t>(ticks.QuadPart / 10000000);
}

int64_t now_seconds() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  return utc_seconds(now);
}

// A minidump read back by its own directory.
class Minidump {
 public:
  explicit Minidump(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const MINIDUMP_HEADER* header() const {
    if (bytes_.size() < sizeof(MINIDUMP_HEADER)) return nullptr;
    return reinterpret_cast<const MINIDUMP_HEADER*>(bytes_.data());
  }
  // The stream's bytes, or nullptr when absent or outside the file.
  template <typename T>
  const T* stream(MINIDUMP_STREAM_TYPE type) const {
    const MINIDUMP_HEADER* head = header();
    if (head == nullptr) return nullptr;
    for (ULONG32 i = 0; i < head->NumberOfStreams; ++i) {
      const auto* entry =
          at<MINIDUMP_DIRECTORY>(head->StreamDirectoryRva + i * sizeof(MINIDUMP_DIRECTORY));
      if (entry == nullptr) return nullptr;
      if (entry->StreamType == static_cast<ULONG32>(type) && entry->Location.DataSize >= sizeof(T))
        return at<T>(entry->Location.Rva);
    }
    return nullptr;
  }
  // The register record at a location, copied out: CONTEXT wants an alignment the file's
  // offsets do not promise.
  bool context_at(const MINIDUMP_LOCATION_DESCRIPTOR& where, CONTEXT* context) const {
    if (where.DataSize < sizeof(CONTEXT) || where.Rva + sizeof(CONTEXT) > bytes_.size())
      return false;
    std::memcpy(context, bytes_.data() + where.Rva, sizeof(CONTEXT));
    return true;
  }
  std::wstring string_at(RVA rva) const {
    const auto* text = at<MINIDUMP_STRING>(rva);
    if (text == nullptr || rva + 4 + text->Length > bytes_.size()) return std::wstring();
    return std::wstring(text->Buffer, text->Length / 2);
  }

 private:
  template <typename T>
  const T* at(size_t offset) const {
    if (offset + sizeof(T) > bytes_.size()) return nullptr;
    return reinterpret_cast<const T*>(bytes_.data() + offset);
  }
  std::vector<char> bytes_;
};

class CrashDumpTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashDumpTest, LeavesOneNamedDumpOfTheFault) {
  const CrashCase& row = GetParam();
  TempDir dir;
  const std::filesystem::path program = dir.path() / "crash_program.exe";
  std::filesystem::copy_file(CRASH_PROGRAM_PATH, program);

  const int64_t before = now_seconds();
  const DWORD code = windows_test::run_process(
      L"\"" + program.wstring() + L"\" " + std::wstring(row.mode, row.mode + strlen(row.mode)), {});
  const int64_t after = now_seconds();
  EXPECT_EQ(code, row.code) << std::hex << code;

  const std::vector<std::filesystem::path> dumps = dumps_in(dir.path());
  ASSERT_EQ(dumps.size(), 1u);
  const std::string name = dumps[0].filename().string();
  std::smatch parts;
  const std::string version_tag = std::regex_replace(PROJECT_VERSION, std::regex("\\."), "_");
  ASSERT_TRUE(
      std::regex_match(name, parts,
                       std::regex("except(\\d{4})(\\d\\d)(\\d\\d)_(\\d\\d)(\\d\\d)(\\d\\d)_" +
                                  version_tag + "\\.dmp")))
      << name;
  SYSTEMTIME named{};
  named.wYear = static_cast<WORD>(std::stoi(parts[1]));
  named.wMonth = static_cast<WORD>(std::stoi(parts[2]));
  named.wDay = static_cast<WORD>(std::stoi(parts[3]));
  named.wHour = static_cast<WORD>(std::stoi(parts[4]));
  named.wMinute = static_cast<WORD>(std::stoi(parts[5]));
  named.wSecond = static_cast<WORD>(std::stoi(parts[6]));
  EXPECT_LE(before, utc_seconds(named));
  EXPECT_LE(utc_seconds(named), after);

  const Minidump dump(dumps[0]);
  ASSERT_NE(dump.header(), nullptr);
  EXPECT_EQ(dump.header()->Signature, 0x504D444Du) << "\"MDMP\"";
  EXPECT_EQ(dump.header()->Version & 0xFFFF, static_cast<ULONG32>(MINIDUMP_VERSION));

  const auto* exception = dump.stream<MINIDUMP_EXCEPTION_STREAM>(ExceptionStream);
  ASSERT_NE(exception, nullptr);
  EXPECT_EQ(exception->ExceptionRecord.ExceptionCode, row.code);
  if (row.code == kErrorRecord) {
    // The dump shows the fault where the record was raised.
    ASSERT_EQ(exception->ExceptionRecord.NumberParameters, 4u);
    EXPECT_EQ(exception->ExceptionRecord.ExceptionAddress,
              exception->ExceptionRecord.ExceptionInformation[0]);
    EXPECT_EQ(exception->ExceptionRecord.ExceptionFlags,
              static_cast<ULONG32>(EXCEPTION_NONCONTINUABLE));
  }

  const auto* threads = dump.stream<MINIDUMP_THREAD_LIST>(ThreadListStream);
  ASSERT_NE(threads, nullptr);
  bool faulting_thread_listed = false;
  for (ULONG32 i = 0; i < threads->NumberOfThreads; ++i)
    faulting_thread_listed |= threads->Threads[i].ThreadId == exception->ThreadId;
  EXPECT_TRUE(faulting_thread_listed);

  const auto* modules = dump.stream<MINIDUMP_MODULE_LIST>(ModuleListStream);
  ASSERT_NE(modules, nullptr);
  const MINIDUMP_MODULE* program_module = nullptr;
  for (ULONG32 i = 0; i < modules->NumberOfModules; ++i) {
    const std::wstring module = dump.string_at(modules->Modules[i].ModuleNameRva);
    if (module.size() >= 17 && module.substr(module.size() - 17) == L"crash_program.exe")
      program_module = &modules->Modules[i];
  }
  ASSERT_NE(program_module, nullptr);

  // The faulting thread's registers, read as this target's CONTEXT: a plain fault stopped in
  // the program's own code, where the exception record says.
  CONTEXT context;
  ASSERT_TRUE(dump.context_at(exception->ThreadContext, &context));
  EXPECT_EQ(context.ContextFlags & kContextArchitecture, kContextArchitecture)
      << std::hex << context.ContextFlags;
  if (row.code == kAccessViolation) {
    const uint64_t ip = instruction_pointer(context);
    EXPECT_EQ(ip, exception->ExceptionRecord.ExceptionAddress);
    EXPECT_GE(ip, program_module->BaseOfImage);
    EXPECT_LT(ip, program_module->BaseOfImage + program_module->SizeOfImage);
  }

  const auto* system = dump.stream<MINIDUMP_SYSTEM_INFO>(SystemInfoStream);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->ProcessorArchitecture,
            sizeof(void*) == 4 ? PROCESSOR_ARCHITECTURE_INTEL : PROCESSOR_ARCHITECTURE_AMD64);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CrashDumpTest,
    ::testing::Values(CrashCase{"null_write", "null-write", kAccessViolation},
                      CrashCase{"worker_null_write", "worker-null-write", kAccessViolation},
                      CrashCase{"bad_copy", "bad-copy", kErrorRecord},
                      CrashCase{"two_threads", "two-threads", kAccessViolation},
                      // The thread that faults second waits for a dump that takes long.
                      CrashCase{"two_threads_slow_writer", "two-threads-slow-writer",
                                kAccessViolation}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

// A dump writer that never finishes (stuck on a lock that the other faulting thread holds) does
// not keep the process alive: the thread that faulted second ends it with its fault's code.
TEST(CrashDumpWriter, StuckIsNotWaitedForForever) {
  TempDir dir;
  const std::filesystem::path program = dir.path() / "crash_program.exe";
  std::filesystem::copy_file(CRASH_PROGRAM_PATH, program);
  const DWORD code =
      windows_test::run_process(L"\"" + program.wstring() + L"\" two-threads-stuck-writer", {});
  EXPECT_EQ(code, kAccessViolation) << std::hex << code;
}

TEST(VersionTag, ComesFromTheVersionResource) {
  TempDir dir;
  const std::filesystem::path output = dir.path() / "tag.txt";
  const std::wstring command = L"cmd /c \"\"" +
                               std::filesystem::path(CRASH_PROGRAM_PATH).wstring() +
                               L"\" version-tag > \"" + output.wstring() + L"\"\"";
  ASSERT_EQ(windows_test::run_process(command, {}), 0u);
  std::ifstream in(output);
  std::string tag;
  std::getline(in, tag);
  if (!tag.empty() && tag.back() == '\r') tag.pop_back();
  EXPECT_EQ(tag, std::regex_replace(PROJECT_VERSION, std::regex("\\."), "_"));
}

}  // namespace
