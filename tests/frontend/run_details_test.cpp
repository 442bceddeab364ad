// The Details of a batch through the real worker and decoder: each file's entry holds why it
// failed and what the engine said during that file's run, and nothing else - not what another
// thread printed meanwhile, and not a cut that loses the run's final error. Standard error still
// gets everything. Built for Linux and for Windows (run under Wine).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "conversion_batch.h"
#include "conversion_event.h"
#include "conversion_queue.h"
#include "conversion_worker.h"
#include "english_words.h"
#include "fake_window.h"
#include "opus_fixtures.h"
#include "shared_state.h"

namespace {

constexpr int kHoles = 10000;
constexpr char kNoise[] = "another thread speaks";

// A folder of its own under the system's temporary folder, removed with what is in it.
class Folder {
 public:
  Folder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("veltrane-details-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directory(path_);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::string& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
  }
  return text;
}

// The stream's pages, each as its bytes (27-byte header, segment table, body).
std::vector<std::vector<unsigned char>> pages_of(const std::vector<unsigned char>& stream) {
  std::vector<std::vector<unsigned char>> pages;
  size_t at = 0;
  while (at + 27 <= stream.size()) {
    const size_t segments = stream[at + 26];
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += stream[at + 27 + i];
    pages.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                       stream.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  return pages;
}

// One packet a page, a damaged packet halfway, and every other page before it left out: the
// decoder passes over kHoles gaps, each with a warning, then stops at the damaged packet.
std::vector<unsigned char> holes_then_damage() {
  fixtures::LinkSpec link;
  link.channels = 1;
  link.frame_ms = 2.5;
  link.packets_per_page = 1;
  link.complexity = 0;
  link.bitrate = 6000;
  link.signal.kind = fixtures::SignalKind::silence;
  // Packet p is on page p + 2, after the two header pages; the damaged one is the middle packet.
  const int64_t packets = 4 * kHoles + 10;
  link.frames = packets * 120;
  link.damage = fixtures::Damage::corrupt_packet;
  const std::vector<std::vector<unsigned char>> pages = pages_of(fixtures::make_opus(link));
  std::vector<unsigned char> damaged;
  int left_out = 0;
  for (size_t page = 0; page < pages.size(); ++page) {
    // Pages 3, 5, ...: each gap lies between two pages that are there.
    if (page >= 3 && page % 2 == 1 && left_out < kHoles) {
      ++left_out;
      continue;
    }
    damaged.insert(damaged.end(), pages[page].begin(), pages[page].end());
  }
  return damaged;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(RunDetails, HoldEachFilesOwnMessagesAndItsErrorWhileAnotherThreadWritesToStandardError) {
  Folder folder;
  const std::string damaged = folder.file("damaged.opus");
  const std::string gone = folder.file("gone.opus");
  const std::string text = folder.file("notes.opus");
  const std::string clean = folder.file("clean.opus");
  fixtures::write_bytes(damaged, holes_then_damage());
  fixtures::write_bytes(text, std::vector<unsigned char>{'n', 'o', 't', 'e', 's', '\n'});
  fixtures::LinkSpec short_link;
  short_link.channels = 1;
  short_link.frames = 9600;
  short_link.complexity = 0;
  fixtures::write_opus_file(clean, short_link);

  // Standard error goes to a file for the rest of this program: the test reads it back.
  const std::string log_path = folder.file("stderr.txt");
  ASSERT_NE(std::freopen(log_path.c_str(), "wb", stderr), nullptr);

  // The other thread speaks all along, the runs' time included.
  std::atomic<bool> speaking{true};
  std::atomic<int> spoken{0};
  std::thread other([&] {
    while (speaking.load()) {
      std::fprintf(stderr, "%s %d\n", kNoise, spoken.fetch_add(1));
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });

  create_conversion_event();
  FakeWindow window;
  // The damaged file runs first: what the other thread said between its name and the next
  // file's, it said while that run went on.
  std::atomic<int> spoken_before_first_run{-1};
  std::atomic<int> spoken_after_first_run{-1};
  window.on_status_text([&](const std::string& status) {
    if (status.starts_with("damaged.opus")) spoken_before_first_run.store(spoken.load());
    if (status.starts_with("gone.opus")) spoken_after_first_run.store(spoken.load());
  });
  ASSERT_TRUE(start_conversion_worker(window.requests()));
  for (const std::string& path : {damaged, gone, text, clean}) {
    conversion_batch().file_queued();
    ASSERT_TRUE(append_to_queue(path));
  }
  conversion_event()->set();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  while (queued_count() != 0 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  speaking.store(false);
  other.join();
  std::fflush(stderr);
  ASSERT_EQ(queued_count(), 0u) << "the worker did not finish";
  ASSERT_GT(spoken_after_first_run.load(), spoken_before_first_run.load());

  const BatchResult result = conversion_batch().finish();
  EXPECT_EQ(result.started, 4u);
  EXPECT_EQ(test_words::english(completion_words(result)), "3 of 4 files could not be converted.");
  const std::string details = test_words::english_details(result);
  EXPECT_EQ(details.find(kNoise), std::string::npos) << details.substr(0, 2000);

  // Per file: its path, then indented lines.
  std::vector<std::string> lines = lines_of(details);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], damaged);
  EXPECT_EQ(lines[1], "    Damaged audio data: decoding stopped at the damage.");
  // The damaged file's messages: its warnings, one line saying how many are not shown, and its
  // error last of all.
  size_t line = 2;
  size_t warnings_shown = 0;
  size_t left_out = 0;
  for (; line < lines.size() && lines[line] != "    Decoding error."; ++line) {
    if (lines[line] == "    Warning: Hole in data.") {
      ++warnings_shown;
    } else {
      ASSERT_EQ(left_out, 0u) << lines[line];
      ASSERT_TRUE(lines[line].starts_with("    [lines left out here: ") &&
                  lines[line].ends_with("]"))
          << lines[line];
      left_out = std::stoul(lines[line].substr(std::string("    [lines left out here: ").size()));
    }
  }
  ASSERT_LT(line, lines.size()) << "the run's final error is missing";
  EXPECT_EQ(warnings_shown + left_out, static_cast<size_t>(kHoles));
  EXPECT_GT(warnings_shown, 100u);
  ASSERT_LT(line + 1, lines.size());
  EXPECT_EQ(lines[line + 1], "");
  const std::string rest =
      details.substr(details.find("\n\n", details.find("Decoding error.")) + 2);
  EXPECT_EQ(rest, gone + "\n    No such file: it was moved or deleted.\n    Failed to open '" +
                      gone + "'.\n\n" + text +
                      "\n    Not an Ogg Opus stream.\n    Failed to open '" + text + "'.\n");

  // Standard error got it all, the other thread's lines among it.
  const std::string logged = read_file(log_path);
  EXPECT_EQ(count_of(logged, "Warning: Hole in data.\n"), static_cast<size_t>(kHoles));
  EXPECT_EQ(count_of(logged, "Decoding error.\n"), 1u);
  EXPECT_EQ(count_of(logged, "Failed to open '"), 2u);
  // (Not each of them whole: a C library may let two threads' writes cut into each other.)
  EXPECT_GT(count_of(logged, kNoise), 0u);
}

}  // namespace
