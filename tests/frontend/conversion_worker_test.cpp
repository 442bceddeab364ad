// The worker converting real files: one worker for the whole program, fed through the queue and
// the event the way the window feeds it, with a stand-in window recording its requests.
#include "conversion_worker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "conversion_batch.h"
#include "conversion_event.h"
#include "conversion_files.h"
#include "conversion_queue.h"
#include "fake_window.h"
#include "process_runner.h"
#include "shared_state.h"

namespace {

using conversion_files::files_under;
using conversion_files::is_full_wav;
using conversion_files::write_opus;
using Request = FakeWindow::Request;

constexpr std::int64_t kSecond = 48000;

std::vector<Request> converted(const std::vector<std::string>& display_names) {
  std::vector<Request> requests;
  for (const std::string& name : display_names) {
    requests.push_back({Request::status_text, name, true});
    requests.push_back({Request::cancel_shown, "", true});
  }
  return requests;
}

class ConversionWorkerTest : public ::testing::Test {
 protected:
  // Started once, like the window starts it, and left running when the program ends.
  static FakeWindow& window() {
    static FakeWindow* const started = [] {
      create_conversion_event();
      auto* window = new FakeWindow();
      if (!start_conversion_worker(window->requests())) std::abort();
      // Its first act is to show Cancel; wait for it so no test sees it as its own.
      while (window->recorded().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return window;
    }();
    return *started;
  }

  void SetUp() override {
    ASSERT_EQ(window().recorded(), (std::vector<Request>{{Request::cancel_shown, "", true}}))
        << "the worker starts by showing Cancel; a test left something behind";
    ASSERT_TRUE(conversion_active.load());
  }
  void TearDown() override {
    window().on_status_text(nullptr);
    window().forget_recorded();
    // A marker in place of the worker's first request, see SetUp.
    window().requests()->show_cancel_button();
  }

  // What the window does on a drop.
  static void drop(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) ASSERT_TRUE(append_to_queue(path));
    conversion_event()->set();
  }

  // The window's completion test, without its timer. Fails rather than hang for ever.
  static void wait_until_queue_empty() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (queued_count() != 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the worker stopped draining";
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  static std::vector<Request> requests_since_start() {
    std::vector<Request> requests = window().recorded();
    requests.erase(requests.begin());
    return requests;
  }

  test_support::TempDir folder_;
};

// One queued path, what the window must be asked, and what must be on disk afterwards.
struct NameCase {
  const char* label;
  const char* queued;                          // relative to the test folder
  enum What { opus_file, folder, fifo } what;  // what is made under that name
  const char* status;  // status-line text; null when the entry is passed over unannounced
  const char* output;  // file written; null when none
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.label;
}

class WorkerNameRules : public ConversionWorkerTest,
                        public ::testing::WithParamInterface<NameCase> {};

TEST_P(WorkerNameRules, ConvertOrPassOverThenGoOn) {
  const NameCase& c = GetParam();
  const std::filesystem::path queued = folder_.path() / c.queued;
  std::filesystem::create_directories(queued.parent_path());
  if (c.what == NameCase::folder) {
    std::filesystem::create_directory(queued);
  } else if (c.what == NameCase::fifo) {
    // Opened, it would hold the worker until a writer came: never.
    ASSERT_EQ(mkfifo(queued.c_str(), 0600), 0);
  } else {
    // Opus content whatever the name: only the name decides.
    write_opus(queued.string(), 1, kSecond);
  }
  write_opus(folder_.file("after.opus"), 2, kSecond);

  drop({queued.string(), folder_.file("after.opus")});
  wait_until_queue_empty();

  std::vector<std::string> announced;
  if (c.status != nullptr) announced.push_back(c.status);
  announced.push_back("after.opus");
  EXPECT_EQ(requests_since_start(), converted(announced));

  std::set<std::string> expected_files = {"after.opus", "after.wav"};
  if (c.what == NameCase::opus_file) expected_files.insert(c.queued);
  if (c.output != nullptr) expected_files.insert(c.output);
  EXPECT_EQ(files_under(folder_.path()), expected_files);
  if (c.output != nullptr) {
    EXPECT_TRUE(is_full_wav(folder_.file(c.output), 1, kSecond));
  }
  EXPECT_TRUE(is_full_wav(folder_.file("after.wav"), 2, kSecond));
}

INSTANTIATE_TEST_SUITE_P(
    Names, WorkerNameRules,
    ::testing::Values(
        NameCase{"upper_case", "Rec/Meeting.OPUS", NameCase::opus_file, "Meeting.OPUS",
                 "Rec/Meeting.wav"},
        NameCase{"two_dots", "Rec/take.2.opus", NameCase::opus_file, "take.2.opus",
                 "Rec/take.2.wav"},
        NameCase{"wav_opus", "Rec/a.wav.opus", NameCase::opus_file, "a.wav.opus", "Rec/a.wav.wav"},
        NameCase{"text", "Rec/notes.txt", NameCase::opus_file, nullptr, nullptr},
        NameCase{"no_extension", "Rec/noext", NameCase::opus_file, nullptr, nullptr},
        NameCase{"dot_in_folder_only", "Rec.d/noext", NameCase::opus_file, nullptr, nullptr},
        NameCase{"opus_not_last", "Rec/x.opus.bak", NameCase::opus_file, nullptr, nullptr},
        NameCase{"dot_starts_name", "Rec/.opus", NameCase::opus_file, ".opus", "Rec/.wav"},
        // Only regular files are opened: a folder or a pipe is passed over, and the worker goes on.
        NameCase{"folder_named_opus", "Rec/x.opus", NameCase::folder, nullptr, nullptr},
        NameCase{"pipe_named_opus", "Rec/pipe.opus", NameCase::fifo, nullptr, nullptr},
        NameCase{"pipe_named_ogg", "Rec/pipe.ogg", NameCase::fifo, nullptr, nullptr},
        // Ogg audio holding Opus is converted by its content.
        NameCase{"opus_named_ogg", "Rec/note.ogg", NameCase::opus_file, "note.ogg", "Rec/note.wav"},
        NameCase{"opus_named_oga", "Rec/NOTE.OGA", NameCase::opus_file, "NOTE.OGA", "Rec/NOTE.wav"},
        NameCase{"accented", "Aufnahmen/Besprechung M\xC3\xA4rz \xC3\xA9t\xC3\xA9.opus",
                 NameCase::opus_file, "Besprechung M\xC3\xA4rz \xC3\xA9t\xC3\xA9.opus",
                 "Aufnahmen/Besprechung M\xC3\xA4rz \xC3\xA9t\xC3\xA9.wav"},
        NameCase{"non_latin",
                 "\xE5\xBD\x95\xE9\x9F\xB3/\xE4\xBC\x9A\xE8\xAE\xAE "
                 "\xD0\xB7\xD0\xB0\xD0\xBF\xD0\xB8\xD1\x81\xD1\x8C.Opus",
                 NameCase::opus_file,
                 "\xE4\xBC\x9A\xE8\xAE\xAE \xD0\xB7\xD0\xB0\xD0\xBF\xD0\xB8\xD1\x81\xD1\x8C.Opus",
                 "\xE5\xBD\x95\xE9\x9F\xB3/\xE4\xBC\x9A\xE8\xAE\xAE "
                 "\xD0\xB7\xD0\xB0\xD0\xBF\xD0\xB8\xD1\x81\xD1\x8C.wav"},
        NameCase{"spaces_and_signs", "Rec/100% #1 [take] 'x'.opus", NameCase::opus_file,
                 "100% #1 [take] 'x'.opus", "Rec/100% #1 [take] 'x'.wav"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.label; });

TEST_F(ConversionWorkerTest, ConvertsInQueueOrderAndPicksUpEntriesAppendedMeanwhile) {
  // Channel counts, lengths and header rates differ: every run starts from its own options.
  struct Input {
    const char* name;
    int channels;
    std::int64_t frames;
    std::uint32_t header_rate;
  };
  const std::vector<Input> inputs = {
      {"1.opus", 2, kSecond, 48000},        {"2.opus", 1, kSecond / 2, 44100},
      {"3.opus", 2, 3 * kSecond / 4, 8000}, {"4.opus", 1, kSecond, 16000},
      {"5.opus", 2, kSecond / 4, 0},        {"6.opus", 1, kSecond / 3, 96000},
      {"7.opus", 2, kSecond, 22050}};
  for (const Input& input : inputs) {
    write_opus(folder_.file(input.name), input.channels, input.frames, input.header_rate);
  }

  // Appended while the second file is announced, and the event is not set again for them.
  window().on_status_text([&](const std::string& text) {
    if (text != "2.opus") return;
    EXPECT_TRUE(append_to_queue(folder_.file("6.opus")));
    EXPECT_TRUE(append_to_queue(folder_.file("7.opus")));
  });
  drop({folder_.file("1.opus"), folder_.file("2.opus"), folder_.file("3.opus"),
        folder_.file("4.opus"), folder_.file("5.opus")});
  wait_until_queue_empty();

  EXPECT_EQ(requests_since_start(),
            converted({"1.opus", "2.opus", "3.opus", "4.opus", "5.opus", "6.opus", "7.opus"}));
  for (const Input& input : inputs) {
    std::string output = folder_.file(input.name);
    output.replace(output.size() - 4, 4, "wav");
    EXPECT_TRUE(is_full_wav(output, input.channels, input.frames));
  }
}

TEST_F(ConversionWorkerTest, OnlyOtherPathsEmptyTheQueueWithoutADecoderRun) {
  for (const char* name : {"a.txt", "b.wav", "c", "d.opus.part"}) {
    write_opus(folder_.file(name), 1, kSecond / 4);
  }
  const std::set<std::string> before = files_under(folder_.path());
  // Every decoder run that opens its input publishes the input's length here.
  progress_total_samples.store(-12345);

  drop({folder_.file("a.txt"), folder_.file("b.wav"), folder_.file("c"),
        folder_.file("d.opus.part")});
  wait_until_queue_empty();

  EXPECT_TRUE(requests_since_start().empty());
  EXPECT_EQ(progress_total_samples.load(), -12345);
  EXPECT_EQ(files_under(folder_.path()), before);
}

TEST_F(ConversionWorkerTest, AnInputThatFailsIsPassedOver) {
  write_opus(folder_.file("first.opus"), 2, kSecond);
  write_opus(folder_.file("last.opus"), 1, kSecond);
  fixtures::write_bytes(folder_.file("garbage.opus"),
                        std::vector<unsigned char>(4096, static_cast<unsigned char>('g')));
  std::vector<unsigned char> truncated = fixtures::make_opus(fixtures::LinkSpec{});
  truncated.resize(30);
  fixtures::write_bytes(folder_.file("cut.opus"), truncated);

  drop({folder_.file("first.opus"), folder_.file("garbage.opus"), folder_.file("missing.opus"),
        folder_.file("cut.opus"), folder_.file("last.opus")});
  wait_until_queue_empty();

  // Each was tried; the window hears nothing of the failures.
  EXPECT_EQ(requests_since_start(),
            converted({"first.opus", "garbage.opus", "missing.opus", "cut.opus", "last.opus"}));
  EXPECT_EQ(files_under(folder_.path()),
            (std::set<std::string>{"first.opus", "first.wav", "garbage.opus", "cut.opus",
                                   "last.opus", "last.wav"}));
  EXPECT_TRUE(is_full_wav(folder_.file("first.wav"), 2, kSecond));
  EXPECT_TRUE(is_full_wav(folder_.file("last.wav"), 1, kSecond));
}

TEST_F(ConversionWorkerTest, APipeOrVorbisMadeWhileQueuedIsPassedOverAndReported) {
  conversion_batch().finish();
  ASSERT_EQ(mkfifo(folder_.file("pipe.opus").c_str(), 0600), 0);
  fixtures::write_bytes(folder_.file("music.ogg"), {'O', 'g', 'g', 'S', 0, 2});
  write_opus(folder_.file("after.opus"), 1, kSecond);

  drop({folder_.file("pipe.opus"), folder_.file("music.ogg"), folder_.file("after.opus")});
  wait_until_queue_empty();

  EXPECT_EQ(requests_since_start(), converted({"after.opus"}));
  EXPECT_TRUE(is_full_wav(folder_.file("after.wav"), 1, kSecond));
  const BatchResult result = conversion_batch().finish();
  EXPECT_EQ(result.started, 1u);
  ASSERT_EQ(result.passed_over.size(), 2u);
  EXPECT_EQ(result.passed_over[0].path, folder_.file("pipe.opus"));
  EXPECT_EQ(result.passed_over[0].reason, PassOverReason::kNotRegularFile);
  EXPECT_EQ(result.passed_over[1].path, folder_.file("music.ogg"));
  EXPECT_EQ(result.passed_over[1].reason, PassOverReason::kNotOpusRecording);
}

TEST_F(ConversionWorkerTest, ADropWhileIdleIsConvertedAndAnExistingOutputReplaced) {
  write_opus(folder_.file("again.opus"), 1, kSecond);
  fixtures::write_bytes(folder_.file("again.wav"), std::vector<unsigned char>(100000, 7));

  drop({folder_.file("again.opus")});
  wait_until_queue_empty();
  EXPECT_TRUE(is_full_wav(folder_.file("again.wav"), 1, kSecond));

  // A second drop of the same file later on wakes the worker again.
  write_opus(folder_.file("again.opus"), 2, kSecond / 2);
  drop({folder_.file("again.opus")});
  wait_until_queue_empty();
  EXPECT_TRUE(is_full_wav(folder_.file("again.wav"), 2, kSecond / 2));
  EXPECT_EQ(requests_since_start(), converted({"again.opus", "again.opus"}));
}

}  // namespace

// The WAV's name is the worker's own making, so whatever else is there is not written through:
// a pipe at it would hold the worker (and every file after it) for good, a link could lead out
// of the dropped folder (an unpacked archive's "y.wav -> ../thesis.txt"). Each fails with its
// reason, nothing outside is touched, and the batch goes on.
TEST_F(ConversionWorkerTest, APipeOrALinkAtAWavsNameFailsThatFileAlone) {
  conversion_batch().finish();
  const std::string drop_folder = folder_.file("unpacked");
  std::filesystem::create_directory(drop_folder);
  for (const char* name : {"a.opus", "b.opus", "y.opus", "z.opus"})
    write_opus(drop_folder + "/" + name, 1, kSecond / 2);
  ASSERT_EQ(mkfifo((drop_folder + "/b.wav").c_str(), 0600), 0);
  fixtures::write_bytes(folder_.file("thesis.txt"), {'m', 'y', ' ', 't', 'h', 'e', 's', 'i', 's'});
  std::filesystem::create_symlink("../thesis.txt", drop_folder + "/y.wav");

  drop({drop_folder + "/a.opus", drop_folder + "/b.opus", drop_folder + "/y.opus",
        drop_folder + "/z.opus"});
  wait_until_queue_empty();

  EXPECT_EQ(requests_since_start(), converted({"a.opus", "b.opus", "y.opus", "z.opus"}));
  EXPECT_TRUE(is_full_wav(drop_folder + "/a.wav", 1, kSecond / 2));
  EXPECT_TRUE(is_full_wav(drop_folder + "/z.wav", 1, kSecond / 2));
  EXPECT_EQ(test_support::read_bytes(folder_.file("thesis.txt")),
            (std::vector<unsigned char>{'m', 'y', ' ', 't', 'h', 'e', 's', 'i', 's'}));
  EXPECT_TRUE(std::filesystem::is_symlink(drop_folder + "/y.wav"));
  struct stat pipe_info = {};
  ASSERT_EQ(lstat((drop_folder + "/b.wav").c_str(), &pipe_info), 0);
  EXPECT_TRUE(S_ISFIFO(pipe_info.st_mode));
  const BatchResult result = conversion_batch().finish();
  ASSERT_EQ(result.failures.size(), 2u);
  EXPECT_EQ(result.failures[0].path, drop_folder + "/b.opus");
  EXPECT_EQ(result.failures[0].reason, (Words{WordId::kOutputNotRegular, {}, {}}));
  EXPECT_EQ(result.failures[1].path, drop_folder + "/y.opus");
  EXPECT_EQ(result.failures[1].reason, (Words{WordId::kOutputIsLink, {}, {}}));
  EXPECT_NE(result.failures[1].messages.head.find(drop_folder + "/y.wav"), std::string::npos);
}
