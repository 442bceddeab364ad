#include "command_line_info.h"

#include <gtest/gtest.h>

#include <string>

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
        Row{"NameWithoutPrefix", {"Register"}, C::FileNew, false, false},
        Row{"PrefixOfASwitch", {"-Reg"}, C::FileNew, false, false},
        Row{"SwitchWithValue", {"-Register=1"}, C::FileNew, false, false},
        Row{"DoubleDash", {"--Register"}, C::FileNew, false, false},
        Row{"UnknownSwitch", {"/Frobnicate"}, C::FileNew, false, false},
        Row{"LoneDash", {"-"}, C::FileNew, false, false},
        Row{"EmptyArgument", {""}, C::FileNew, false, false},
        // Letters outside ASCII never fold onto a switch name.
        Row{"NonAsciiLookalike", {"-Regıster"}, C::FileNew, false, false},
        Row{"FileThenRegister", {"song.opus", "/Register"}, C::AppRegister, false, false},
        Row{"LastCommandWins", {"-Register", "-Unregister"}, C::AppUnregister, false, false},
        Row{"EmbeddingAndRegister", {"-Embedding", "-Register"}, C::AppRegister, true, false}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
