// The bad-input table through ravelin: each row's status and message, no crash, the input never
// modified, and any WAV left behind with header sizes that match its data.
#include "bad_input_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bad_input_checks.h"
#include "opus_fixtures.h"
#include "process_runner.h"
#include "wav_reader.h"

namespace bad_input_table {
// Found beside Row, in its namespace: the row's name, not its bytes, in the test's name.
static void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}
}  // namespace bad_input_table

namespace {

using bad_input_table::bytes_of;
using bad_input_table::expect_output;
using bad_input_table::kEitherStatus;
using bad_input_table::Output;
using bad_input_table::output_for;
using bad_input_table::Row;
using test_support::parse_wav;
using test_support::read_bytes;
using test_support::run_program;
using test_support::TempDir;

// One test per row of the table; a row brings a function that makes its input file and what the
// run should leave behind.
class BadInputs : public ::testing::TestWithParam<Row> {};

TEST_P(BadInputs, ThroughRavelin) {
  const Row row = GetParam();
  TempDir dir;
  const std::string input = row.make(dir.path().string());
  // Taken before the run, so that the comparison at the end catches a program that writes to its
  // own input.
  const std::vector<unsigned char> before = bytes_of(input);
  const std::string output = output_for(input);
  const auto result = run_program(RAVELIN_PATH, {"--rate", "16000", input, output});
  // Checked apart from the status, so that a crash is reported as one even in rows that accept
  // either status.
  EXPECT_EQ(result.signal, 0) << "killed by signal " << result.signal;
  // For such rows both 0 and 1 pass, but a 1 must come with one of the two messages below; any
  // other status fails.
  if (row.status == kEitherStatus) {
    EXPECT_TRUE(result.status == 0 || result.status == 1) << result.status;
    // Damage that ends a run is named, never a silent failure.
    if (result.status == 1) {
      EXPECT_TRUE(result.err.find("Failed to open") != std::string::npos ||
                  result.err.find("Decoding error.") != std::string::npos)
          << result.err;
    }
  } else {
    EXPECT_EQ(result.status, row.status) << result.err;
  }
  // A row without a message leaves the error text unchecked, apart from the either-status rule
  // above.
  if (row.message != nullptr) {
    EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
  }
  EXPECT_EQ(bytes_of(input), before);
  // Channel counts: chains are forced to stereo, the rest are mono fixtures.
  expect_output(output, row.output, row.frames48, row.name == "ChainedChannelCountChanges" ? 2 : 1);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Table, BadInputs, ::testing::ValuesIn(bad_input_table::rows()),
                         [](const auto& info) { return info.param.name; });

// ---- Rows that only the command line can take ---------------------------------------------

struct CommandRow {
  const char* name;
  // "IN", "OUT" (the .wav beside IN) and "RANGE" (a range log beside IN) are replaced.
  std::vector<std::string> args;
  // How the program is started: by itself, with the input fed through a pipe on stdin, under a
  // limit on file size, or with the folder of its files made read-only.
  enum Runner { direct, piped, size_limited, read_only_folder } runner;
  int status;
  // Searched for without a null check, so each row here must give one.
  const char* message;
  Output output;
};

void PrintTo(const CommandRow& row, std::ostream* out) {
  *out << row.name;
}

class CommandLineOnly : public ::testing::TestWithParam<CommandRow> {};

TEST_P(CommandLineOnly, ThroughRavelin) {
  const CommandRow row = GetParam();
  TempDir dir;
  // A folder of its own inside the temporary one, so that it can be made read-only without
  // touching its parent.
  const std::string folder = dir.file("in");
  std::filesystem::create_directory(folder);
  const std::string input = folder + "/in.opus";
  // The piped row needs a chain whose channel count changes, here from 1 to 2. The other rows
  // share one stereo stream, which has to be long enough for its WAV to outgrow the size limit of
  // 50000 bytes.
  if (row.runner == CommandRow::piped) {
    fixtures::write_opus_file(input,
                              {bad_input_table::short_link(1), bad_input_table::short_link(2)});
  } else {
    fixtures::write_opus_file(input, bad_input_table::short_link(2, 48000 * 3));
  }
  const std::vector<unsigned char> before = read_bytes(input);
  const std::string output = folder + "/in.wav";
  std::vector<std::string> args;
  for (const std::string& a : row.args) {
    // A placeholder is replaced only when it is the whole argument, so switches and numbers pass
    // through as they are.
    args.push_back(a == "IN" ? input : a == "OUT" ? output : a == "RANGE" ? folder + "/r.txt" : a);
  }
  test_support::RunResult result;
  switch (row.runner) {
    case CommandRow::direct: result = run_program(RAVELIN_PATH, args); break;
    case CommandRow::piped:
      result = run_program(RAVELIN_PATH, args, {.stdin_path = input, .stdin_as_pipe = true});
      break;
    case CommandRow::size_limited:
      // prlimit takes its own option first, then the program to run and that program's arguments.
      // Writing past the limit raises SIGXFSZ, which kills a process by default, so the signal
      // check below also requires the program to get past that and report a write error.
      args.insert(args.begin(), {"--fsize=50000", RAVELIN_PATH});
      result = run_program("/usr/bin/prlimit", args);
      break;
    case CommandRow::read_only_folder: {
      // Permission bits do not stop root, so chmod serves for ordinary users alone.
      if (geteuid() != 0) {
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        result = run_program(RAVELIN_PATH, args);
        // Writable again before the checks, since the files inside could not be deleted from a
        // read-only folder.
        chmod(folder.c_str(), 0755);
        break;
      }
      // Root writes anywhere: make the folder read-only in a mount namespace of its own.
      std::vector<std::string> wrapped = {
          "-m",
          "sh",
          "-c",
          "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit 77\n"
          "shift; exec \"$@\"",
          "sh",
          folder,
          RAVELIN_PATH};
      // After `sh -c` and the script, the second "sh" is $0 and the folder $1; `shift` drops the
      // folder and `exec "$@"` becomes the program with its arguments, so status and signal are
      // the program's own. The mount lives in the namespace that unshare made and ends with it, so
      // nothing has to be undone.
      wrapped.insert(wrapped.end(), args.begin(), args.end());
      result = run_program("/usr/bin/unshare", wrapped);
      // 77 is the script's own code for a failed mount, while a message naming unshare means that
      // the namespace itself was refused. Either way the program never ran, so the row is skipped
      // instead of failed.
      if (result.status == 77 || result.err.find("unshare") != std::string::npos) {
        GTEST_SKIP() << "no read-only bind mount here (needs mount namespaces): " << result.err;
      }
      break;
    }
  }
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, row.status) << result.err;
  EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
  EXPECT_EQ(read_bytes(input), before);
  // Two channels fit both kinds of input: the chain is forced to stereo though its first link is
  // mono, and the single stream is stereo already.
  expect_output(output, row.output, 0, 2);
  // The size is asked for only once the log is known to exist, because file_size() throws for a
  // missing file. A log with content passes, as does an empty one in a row that expects success.
  EXPECT_FALSE(std::filesystem::exists(folder + "/r.txt") &&
               std::filesystem::file_size(folder + "/r.txt") == 0 && row.status != 0)
      << "an empty range log was left behind";
}

// In the last three rows two of the paths name the same file. The comparison of the input's bytes
// shows that the refusal came before anything was overwritten, and Output::none goes with no WAV
// being expected.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineOnly,
    ::testing::Values(CommandRow{"ChainedChannelCountChangesThroughAPipe",
                                 {"--rate", "16000", "-", "OUT"},
                                 CommandRow::piped,
                                 1,
                                 "Error: channel count changed in a chained stream: aborting.",
                                 Output::valid},
                      CommandRow{"FullDiskMidFile",
                                 {"--quiet", "--rate", "48000", "IN", "OUT"},
                                 CommandRow::size_limited,
                                 1,
                                 "Error writing to the output file.",
                                 Output::valid},
                      CommandRow{"UnwritableFolder",
                                 {"--save-range", "RANGE", "IN", "OUT"},
                                 CommandRow::read_only_folder,
                                 1,
                                 "Must provide a writable file name.",
                                 Output::none},
                      CommandRow{"OutputIsTheInput",
                                 {"IN", "IN"},
                                 CommandRow::direct,
                                 1,
                                 "Refusing to overwrite the input file",
                                 Output::none},
                      CommandRow{"RangeLogIsTheInput",
                                 {"--save-range", "IN", "IN", "OUT"},
                                 CommandRow::direct,
                                 1,
                                 "Refusing to overwrite the input file",
                                 Output::none},
                      CommandRow{"RangeLogIsTheOutput",
                                 {"--save-range", "OUT", "IN", "OUT"},
                                 CommandRow::direct,
                                 1,
                                 "The range log and the output are the same file",
                                 Output::none}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
