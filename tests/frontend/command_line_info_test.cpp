#include "command_line_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "english_words.h"
#include "opus_fixtures.h"
#include "temp_dir.h"

namespace {

struct Row {
  const char* name;
  std::vector<std::string_view> arguments;
  CCommandLineInfo::ShellCommand command;
  bool embedded;
  bool automated;
  bool per_user = false;  // a "...PerUser" form: the user's own classes on Windows
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

class CommandLineTest : public ::testing::TestWithParam<Row> {};

TEST_P(CommandLineTest, ReadsTheSwitches) {
  CCommandLineInfo info;
  ParseCommandLine(GetParam().arguments, info);
  EXPECT_EQ(info.m_nShellCommand, GetParam().command);
  EXPECT_EQ(info.m_bRunEmbedded, GetParam().embedded);
  EXPECT_EQ(info.m_bRunAutomated, GetParam().automated);
  EXPECT_EQ(info.m_bRegisterPerUser, GetParam().per_user);
}

// Files and folders beside the switches, read in a folder that holds "take.opus", "-take.opus",
// "-Register" (a file), "/x" is never there, "notes/" and "Embedding" (a file, no prefix).
struct FileRow {
  const char* name;
  std::vector<std::string_view> arguments;
  std::vector<std::string> files;  // relative to the folder, or absolute when starting with '/'
  CCommandLineInfo::ShellCommand command;
  bool embedded;
};

void PrintTo(const FileRow& row, std::ostream* out) {
  *out << row.name;
}

class InAFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"take.opus", "-take.opus", "-Register", "Embedding"})
      fixtures::write_bytes(folder_.file(name), {1});
    std::filesystem::create_directory(folder_.file("notes"));
    ASSERT_EQ(getcwd(previous_, sizeof previous_), previous_);
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(previous_), 0); }

  test_support::TempDir folder_;
  char previous_[4096];
};

class CommandLineFilesTest : public InAFolder, public ::testing::WithParamInterface<FileRow> {};

TEST_P(CommandLineFilesTest, TakesEveryOtherArgumentThatNamesAFileOrFolder) {
  std::vector<std::string_view> arguments = GetParam().arguments;
  // "@/" stands for the folder's absolute path.
  std::vector<std::string> storage;
  storage.reserve(arguments.size());
  for (std::string_view& argument : arguments) {
    if (argument.substr(0, 2) != "@/") continue;
    storage.push_back(folder_.file(std::string(argument.substr(2))));
    argument = storage.back();
  }
  CCommandLineInfo info;
  ParseCommandLine(arguments, info);
  std::vector<std::string> expected;
  for (const std::string& file : GetParam().files)
    expected.push_back(file[0] == '/' ? file : folder_.file(file));
  EXPECT_EQ(info.m_files, expected);
  EXPECT_EQ(info.m_nShellCommand, GetParam().command);
  EXPECT_EQ(info.m_bRunEmbedded, GetParam().embedded);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLineFilesTest,
    ::testing::Values(
        FileRow{"Relative",
                {"take.opus", "notes"},
                {"take.opus", "notes"},
                CCommandLineInfo::FileNew,
                false},
        FileRow{"DotSlash",
                {"./take.opus", "./notes/"},
                {"take.opus", "notes/"},
                CCommandLineInfo::FileNew,
                false},
        // What a desktop passes: absolute paths, which begin like a switch.
        FileRow{"Absolute",
                {"@/take.opus", "@/notes"},
                {"take.opus", "notes"},
                CCommandLineInfo::FileNew,
                false},
        // Not there: still queued, so that the last word can say it was not converted.
        FileRow{"Missing", {"gone.opus"}, {"gone.opus"}, CCommandLineInfo::FileNew, false},
        // What a desktop passes for a file gone meanwhile: a path all the same.
        FileRow{
            "MissingInAFolder", {"@/gone.opus"}, {"gone.opus"}, CCommandLineInfo::FileNew, false},
        // Where "/" separates paths, a missing absolute path is a file not found, not a switch.
        FileRow{"MissingAbsoluteIsAFileNotFound",
                {"/gone.opus"},
                {"/gone.opus"},
                CCommandLineInfo::FileNew,
                false},
        FileRow{
            "DashFileThatExists", {"-take.opus"}, {"-take.opus"}, CCommandLineInfo::FileNew, false},
        FileRow{"DashFileThatDoesNot", {"-gone.opus"}, {}, CCommandLineInfo::FileNew, false},
        // The switches keep their meaning, even beside a file of their name.
        FileRow{"SwitchWins", {"-Register"}, {}, CCommandLineInfo::AppRegister, false},
        FileRow{"AfterDoubleDash",
                {"--", "-Register", "-Embedding", "gone.opus"},
                {"-Register", "-Embedding", "gone.opus"},
                CCommandLineInfo::FileNew,
                false},
        FileRow{"SwitchesAndFiles",
                {"take.opus", "-Embedding", "Embedding"},
                {"take.opus", "Embedding"},
                CCommandLineInfo::FileNew,
                true},
        FileRow{"EmptyArgumentIsNothing", {""}, {}, CCommandLineInfo::FileNew, false}),
    [](const ::testing::TestParamInfo<FileRow>& info) { return std::string(info.param.name); });

// What the user is told of: switches not known that name nothing, and files not found.
struct ProblemRow {
  const char* name;
  std::vector<std::string_view> arguments;
  std::vector<std::string> problems;
};

void PrintTo(const ProblemRow& row, std::ostream* out) {
  *out << row.name;
}

class CommandLineProblemsTest : public InAFolder,
                                public ::testing::WithParamInterface<ProblemRow> {};

TEST_P(CommandLineProblemsTest, NamesWhatItCannotActOn) {
  CCommandLineInfo info;
  ParseCommandLine(GetParam().arguments, info);
  std::vector<std::string> said;
  for (const Words& problem : command_line_problems(info))
    said.push_back(test_words::english(problem));
  EXPECT_EQ(said, GetParam().problems);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLineProblemsTest,
    ::testing::Values(
        ProblemRow{"None", {"take.opus", "notes", "-Embedding", "-take.opus"}, {}},
        ProblemRow{"UnknownSwitch",
                   {"--frobnicate"},
                   {"\"--frobnicate\" is neither a switch nor an existing file or folder."}},
        ProblemRow{"MissingFile", {"gone.opus"}, {"\"gone.opus\" was not found."}},
        // After "--" an argument like a switch is a file, and named as one when missing.
        ProblemRow{"VersionAfterDoubleDash", {"--", "--version"}, {"\"--version\" was not found."}},
        // Switches first, then files, each in command-line order.
        ProblemRow{"Several",
                   {"gone.opus", "/Frobnicate", "take.opus", "-x"},
                   {"\"-x\" is neither a switch nor an existing file or folder.",
                    "\"gone.opus\" was not found.", "\"/Frobnicate\" was not found."}}),
    [](const ::testing::TestParamInfo<ProblemRow>& info) { return std::string(info.param.name); });

using C = CCommandLineInfo;
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLineTest,
    ::testing::Values(
        Row{"Nothing", {}, C::FileNew, false, false},
        Row{"Embedding", {"-Embedding"}, C::FileNew, true, false},
        Row{"EmbeddingAnyCase", {"/eMBEDDING"}, C::FileNew, true, false},
        Row{"Automation", {"/Automation"}, C::FileNew, false, true},
        Row{"Register", {"-Register"}, C::AppRegister, false, false},
        Row{"Regserver", {"/regserver"}, C::AppRegister, false, false},
        Row{"RegisterPerUser", {"/RegisterPerUser"}, C::AppRegister, false, false, true},
        Row{"RegserverPerUser", {"-REGSERVERPERUSER"}, C::AppRegister, false, false, true},
        Row{"Unregister", {"-Unregister"}, C::AppUnregister, false, false},
        Row{"Unregserver", {"/unregserver"}, C::AppUnregister, false, false},
        Row{"UnregisterPerUser", {"/UnregisterPerUser"}, C::AppUnregister, false, false, true},
        Row{"UnregserverPerUser", {"-unregserverperuser"}, C::AppUnregister, false, false, true},
        // A name is a switch only with its "/" or "-", and only when it matches whole.
        Row{"NameWithoutPrefix", {"Register"}, CCommandLineInfo::FileNew, false, false},
        Row{"PrefixOfASwitch", {"-Reg"}, CCommandLineInfo::FileNew, false, false},
        Row{"SwitchWithValue", {"-Register=1"}, CCommandLineInfo::FileNew, false, false},
        Row{"DoubleDash", {"--Register"}, CCommandLineInfo::FileNew, false, false},
        Row{"UnknownSwitch", {"/Frobnicate"}, CCommandLineInfo::FileNew, false, false},
        Row{"LoneDash", {"-"}, CCommandLineInfo::FileNew, false, false},
        Row{"EmptyArgument", {""}, CCommandLineInfo::FileNew, false, false},
        // Letters outside ASCII never fold onto a switch name.
        Row{"NonAsciiLookalike", {"-Regıster"}, CCommandLineInfo::FileNew, false, false},
        Row{"FileThenRegister",
            {"song.opus", "/Register"},
            CCommandLineInfo::AppRegister,
            false,
            false},
        Row{"LastCommandWins", {"-Register", "-Unregister"}, C::AppUnregister, false, false},
        Row{"EmbeddingAndRegister",
            {"-Embedding", "-Register"},
            CCommandLineInfo::AppRegister,
            true,
            false}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
