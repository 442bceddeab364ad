// The playback layer: its queue, its waiting and its draining close over a PCM that the test
// holds back, and over ALSA's real default PCM pointed at a file or at a card that is absent.
#include "audio_device.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "audio_device_platform.h"
#include "process_runner.h"
#include "wav_reader.h"

namespace {

// A PCM whose writes wait until the test lets them through.
struct FakePcm {
  // Guards the fields below while the device's thread may be writing; the fake's functions take it
  // themselves, so a caller must not hold it.
  std::mutex lock;
  // Signalled after a write, a sleep or a change of writes_allowed, so one condition serves both
  // the held writer and the waiting test.
  std::condition_variable changed;
  bool refuse_open = false;
  int failing_write = -1;        // this write (counted from 0) reports the PCM failed
  int writes_allowed = INT_MAX;  // writes past this many wait
  DeviceFormat format{};
  std::vector<std::string> written;  // each block's bytes, in the order they were written
  int drains = 0;
  int closes = 0;
  // How many blocks had been written when the drain came; -1 until then. It shows the order of the
  // two, which the counts alone would not.
  int written_at_drain = -1;
  std::vector<int> sleeps;              // the decoder's waits, in milliseconds
  bool writer_has_crash_stack = false;  // the writing thread runs with an alternate signal stack
};

// The platform's functions are plain function pointers, so they reach the current test's PCM
// through this global. It is set for the length of one DeviceLayer test and null otherwise.
FakePcm* fake = nullptr;

// The fake itself serves as the PCM's handle; null is the refusal that device_open() has to turn
// into -1.
void* fake_open(const DeviceFormat& format) {
  std::lock_guard<std::mutex> hold(fake->lock);
  fake->format = format;
  return fake->refuse_open ? nullptr : fake;
}

int fake_write(void*, const void* data, int64_t frames) {
  std::unique_lock<std::mutex> hold(fake->lock);
  // The wait gives up the lock, so the test can look at the fake or raise the limit while a write
  // is held. With writes_allowed at 1 the first write passes (0 < 1) and the second waits (1 < 1
  // is false).
  fake->changed.wait(hold,
                     [] { return static_cast<int>(fake->written.size()) < fake->writes_allowed; });
  // Taken before the block is appended, so that the first write is number 0, as failing_write
  // counts.
  const int number = static_cast<int>(fake->written.size());
  // A null first argument makes sigaltstack() report the calling thread's alternate stack without
  // changing it; this has to run here because the setting belongs to each thread.
  stack_t crash_stack{};
  fake->writer_has_crash_stack = sigaltstack(nullptr, &crash_stack) == 0 &&
                                 (crash_stack.ss_flags & SS_DISABLE) == 0 &&
                                 crash_stack.ss_size > 0;
  // The block is recorded even when this write is about to report failure, so a failed write still
  // counts in written.size().
  fake->written.emplace_back(static_cast<const char*>(data),
                             static_cast<size_t>(frames * fake->format.block_align));
  fake->changed.notify_all();
  return number == fake->failing_write ? -1 : 0;
}

void fake_drain(void*) {
  std::lock_guard<std::mutex> hold(fake->lock);
  ++fake->drains;
  fake->written_at_drain = static_cast<int>(fake->written.size());
}

void fake_close(void*) {
  std::lock_guard<std::mutex> hold(fake->lock);
  ++fake->closes;
}

// The wait is noted and signalled before it is slept through, and the lock is released first:
// holding it would keep the writer from finishing the very block the layer is waiting for.
void fake_sleep(int milliseconds) {
  {
    std::lock_guard<std::mutex> hold(fake->lock);
    fake->sleeps.push_back(milliseconds);
    fake->changed.notify_all();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

constexpr DevicePlatform kFakePlatform = {fake_open, fake_write, fake_drain, fake_close,
                                          fake_sleep};

// A deadline only so that a broken layer fails the test instead of hanging it.
template <typename Condition>
bool wait_for_fake(Condition condition) {
  // `condition` runs with fake->lock held. It may read the fake's fields directly, but must not
  // call helpers such as sleep_count(), which would lock the same mutex again.
  std::unique_lock<std::mutex> hold(fake->lock);
  return fake->changed.wait_for(hold, std::chrono::seconds(30), condition);
}

// For the layer's own globals, which signal nothing the test could wait on, hence a look every
// millisecond. `condition` runs under g_device_lock and so must not call queued_now() or
// done_now().
template <typename Condition>
bool poll_layer(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard<std::mutex> hold(g_device_lock);
      if (condition()) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

int32_t queued_now() {
  std::lock_guard<std::mutex> hold(g_device_lock);
  return g_queued_blocks;
}

int32_t done_now() {
  std::lock_guard<std::mutex> hold(g_device_lock);
  return g_done_count;
}

// 480 stereo 16-bit frames (10 ms at 48 kHz), different for every block number.
std::vector<int16_t> block_samples(int number) {
  std::vector<int16_t> samples(960);
  for (size_t i = 0; i < samples.size(); ++i) {
    // Neighbouring samples differ by 31 and the same sample of neighbouring blocks by 997, so a
    // shifted, swapped or repeated block shows. Block 0 runs from -16000 to 13729; high block
    // numbers pass 32767 and wrap in the cast, which does no harm, as both sides of a comparison
    // come from here.
    samples[i] = static_cast<int16_t>(number * 997 + static_cast<int>(i) * 31 - 16000);
  }
  return samples;
}

// 960 samples of two bytes, 1920 in all, whatever channel count the device was opened with.
int block_bytes() {
  return 960 * 2;
}

std::string block_string(int number) {
  const std::vector<int16_t> samples = block_samples(number);
  return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

// The samples are a temporary that dies when this returns, so each call also relies on
// device_play() copying them.
int play_block(int number) {
  return device_play(block_samples(number).data(), block_bytes());
}

// Gives each test a fresh fake behind the layer. The layer's state is global, so a test may leave
// its device open and TearDown() closes it.
class DeviceLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = new FakePcm;
    device_use_platform(&kFakePlatform);
  }
  void TearDown() override {
    // The order matters: a test that stopped early may have left writes held, and device_close()
    // would wait for them without end. The fake is deleted last, because the device's thread uses
    // it until the close is over.
    let_through(INT_MAX);
    device_close();
    device_use_platform(nullptr);
    delete fake;
    fake = nullptr;
  }
  static void let_through(int writes) {
    std::lock_guard<std::mutex> hold(fake->lock);
    fake->writes_allowed = writes;
    fake->changed.notify_all();
  }
  static int sleep_count() {
    std::lock_guard<std::mutex> hold(fake->lock);
    return static_cast<int>(fake->sleeps.size());
  }
};

TEST_F(DeviceLayer, BlocksAreCopiedAndPlayedInOrder) {
  // No write gets through while the buffer is being overwritten, so a layer that kept the caller's
  // pointer would later play the 0x5555 filling.
  let_through(0);
  ASSERT_EQ(device_open(nullptr, 48000.0, 16, 2), 0);
  std::vector<int16_t> reused;
  for (int number = 0; number < 5; ++number) {
    reused = block_samples(number);
    ASSERT_EQ(device_play(reused.data(), block_bytes()), block_bytes());
    // The caller may reuse its buffer at once.
    std::fill(reused.begin(), reused.end(), int16_t{0x5555});
  }
  let_through(INT_MAX);
  EXPECT_EQ(device_close(), 0);

  // Read without the lock, which relies on no write being under way once device_close() has
  // returned.
  ASSERT_EQ(fake->written.size(), 5u);
  for (int number = 0; number < 5; ++number) {
    EXPECT_EQ(fake->written[number], block_string(number)) << "block " << number;
  }
}

// A fault on the device's thread, stack overflow included, reaches the crash filter as on every
// other thread of ours.
TEST_F(DeviceLayer, DeviceThreadHasTheCrashStack) {
  ASSERT_EQ(device_open(nullptr, 48000.0, 16, 2), 0);
  ASSERT_EQ(play_block(0), block_bytes());
  EXPECT_EQ(device_close(), 0);
  ASSERT_EQ(fake->written.size(), 1u);
  EXPECT_TRUE(fake->writer_has_crash_stack);
}

TEST_F(DeviceLayer, TheThirtyThirdBlockWaitsUntilTheDeviceFinishesOne) {
  let_through(0);
  ASSERT_EQ(device_open(nullptr, 48000.0, 16, 2), 0);
  // With the PCM held none of these can finish, so all 32 stay queued and the queue is exactly
  // full.
  for (int number = 0; number < 32; ++number) {
    ASSERT_EQ(play_block(number), block_bytes()) << "block " << number;
  }
  EXPECT_EQ(sleep_count(), 0) << "no wait below the limit";
  EXPECT_EQ(queued_now(), 32);

  bool returned = false;
  int finished_when_returned = -1;
  int result = 0;
  std::thread player([&] {
    result = play_block(32);
    std::lock_guard<std::mutex> hold(fake->lock);
    // Noted in the player's thread as soon as the play returns, to show how many blocks the device
    // had taken by then.
    finished_when_returned = static_cast<int>(fake->written.size());
    returned = true;
    fake->changed.notify_all();
  });

  // Several waits in a row while the device holds every block.
  EXPECT_TRUE(wait_for_fake([&] { return fake->sleeps.size() >= 3 || returned; }));
  {
    std::lock_guard<std::mutex> hold(fake->lock);
    EXPECT_FALSE(returned) << "the 33rd block went in while 32 were queued";
  }
  EXPECT_EQ(queued_now(), 32);

  // One write is let through and the next is held again, so the count noted above can be 1 and no
  // more.
  let_through(1);
  player.join();
  EXPECT_EQ(result, block_bytes());
  EXPECT_EQ(finished_when_returned, 1);
  // Checked before device_close(), whose own waits go into the same list with lengths that follow
  // the queue.
  for (int milliseconds : fake->sleeps) EXPECT_EQ(milliseconds, 26);

  let_through(INT_MAX);
  EXPECT_EQ(device_close(), 0);
  ASSERT_EQ(fake->written.size(), 33u);
  EXPECT_EQ(fake->written[32], block_string(32));
}

TEST_F(DeviceLayer, CloseWaitsUntilEveryQueuedBlockIsPlayed) {
  let_through(0);
  ASSERT_EQ(device_open(nullptr, 48000.0, 16, 2), 0);
  for (int number = 0; number < 10; ++number) ASSERT_EQ(play_block(number), block_bytes());

  bool closed = false;
  std::thread closer([&] {
    device_close();
    std::lock_guard<std::mutex> hold(fake->lock);
    closed = true;
    fake->changed.notify_all();
  });
  EXPECT_TRUE(wait_for_fake([&] { return fake->sleeps.size() >= 3 || closed; }));
  {
    std::lock_guard<std::mutex> hold(fake->lock);
    EXPECT_FALSE(closed) << "closed with blocks still queued";
    // Ten blocks are queued, so the first wait is 10 ms. The test for an empty list keeps front()
    // from being called on nothing if the wait above ran into its deadline.
    EXPECT_EQ(fake->sleeps.empty() ? -1 : fake->sleeps.front(), 10)
        << "one millisecond per queued block";
    EXPECT_EQ(fake->drains, 0);
    EXPECT_EQ(fake->closes, 0);
  }

  let_through(INT_MAX);
  closer.join();
  ASSERT_EQ(fake->written.size(), 10u);
  for (int number = 0; number < 10; ++number)
    EXPECT_EQ(fake->written[number], block_string(number));
  EXPECT_EQ(fake->drains, 1);
  EXPECT_EQ(fake->written_at_drain, 10) << "the PCM is drained after the last block";
  EXPECT_EQ(fake->closes, 1);
  EXPECT_EQ(queued_now(), 0);
  EXPECT_EQ(done_now(), 0);
  EXPECT_EQ(device_play(block_samples(0).data(), block_bytes()), -1) << "closed";
}

TEST_F(DeviceLayer, CloseWithNothingQueuedClosesAtOnce) {
  ASSERT_EQ(device_open(nullptr, 16000.0, 16, 1), 0);
  EXPECT_EQ(device_close(), 0);
  EXPECT_EQ(sleep_count(), 0);
  // The PCM is drained even though no block was ever played.
  EXPECT_EQ(fake->drains, 1);
  EXPECT_EQ(fake->closes, 1);
  EXPECT_EQ(device_close(), 0) << "closing twice is harmless";
  EXPECT_EQ(fake->closes, 1);
}

TEST_F(DeviceLayer, FinishedBlocksWaitOnTheDoneStackUntilTheNextPlay) {
  let_through(0);  // so that no play reclaims a block before all three are queued
  ASSERT_EQ(device_open(nullptr, 48000.0, 16, 2), 0);
  for (int number = 0; number < 3; ++number) ASSERT_EQ(play_block(number), block_bytes());
  let_through(INT_MAX);
  // Read directly, since poll_layer() already holds g_device_lock here.
  ASSERT_TRUE(poll_layer([] { return g_done_count == 3; }));
  EXPECT_EQ(queued_now(), 3) << "nothing is reclaimed on the device's thread";

  ASSERT_EQ(play_block(3), block_bytes());
  std::lock_guard<std::mutex> hold(g_device_lock);
  // The play takes back the three finished blocks and adds its own: 3 - 3 + 1 = 1. That one may or
  // may not have finished by now, so the done count can be 0 or 1.
  EXPECT_EQ(g_queued_blocks, 1);
  EXPECT_LE(g_done_count, 1);
}

TEST_F(DeviceLayer, AFailedPcmRefusesLaterBlocksAndStillCloses) {
  fake->failing_write = 0;
  ASSERT_EQ(device_open(nullptr, 48000.0, 16, 2), 0);
  // Accepted all the same: the failure happens later, on the device's thread, and shows in the
  // next play. Hence the wait below for the block to count as done.
  ASSERT_EQ(play_block(0), block_bytes());
  ASSERT_TRUE(poll_layer([] { return g_done_count == 1; }));
  EXPECT_EQ(play_block(1), -1);
  EXPECT_EQ(device_close(), 0);
  EXPECT_EQ(fake->written.size(), 1u);
  EXPECT_EQ(fake->closes, 1);
  EXPECT_EQ(queued_now(), 0);
}

TEST_F(DeviceLayer, ARefusedOpenLeavesNoDevice) {
  fake->refuse_open = true;
  EXPECT_EQ(device_open(nullptr, 48000.0, 16, 2), -1);
  EXPECT_EQ(play_block(0), -1);
  EXPECT_EQ(device_close(), 0);
  // A refused open gave no handle, so there is nothing to drain or close.
  EXPECT_EQ(fake->drains, 0);
  EXPECT_EQ(fake->closes, 0);

  fake->refuse_open = false;
  EXPECT_EQ(device_open(nullptr, 48000.0, 16, 2), 0);
}

TEST_F(DeviceLayer, OneDeviceAtATime) {
  ASSERT_EQ(device_open(nullptr, 48000.0, 16, 2), 0);
  // The refusal must leave the first device working, as the play after it shows.
  EXPECT_EQ(device_open(nullptr, 48000.0, 16, 2), -1);
  EXPECT_EQ(play_block(0), block_bytes());
}

struct FormatCase {
  const char* name;
  double rate;
  int bits;
  int channels;
  int samples_per_second;
  int block_align;
  int average_bytes_per_second;
};

void PrintTo(const FormatCase& row, std::ostream* out) {
  *out << row.name;
}

// Takes the fake PCM from DeviceLayer and adds only the parameter, so each row opens against a
// fresh fake.
class DeviceFormatFromRequest : public DeviceLayer,
                                public ::testing::WithParamInterface<FormatCase> {};

TEST_P(DeviceFormatFromRequest, RoundsTheRateAndSizesTheFrame) {
  const FormatCase& row = GetParam();
  ASSERT_EQ(device_open(nullptr, row.rate, row.bits, row.channels), 0);
  EXPECT_EQ(fake->format.samples_per_second, row.samples_per_second);
  EXPECT_EQ(fake->format.channels, row.channels);
  EXPECT_EQ(fake->format.bits_per_sample, row.bits);
  EXPECT_EQ(fake->format.block_align, row.block_align);
  EXPECT_EQ(fake->format.average_bytes_per_second, row.average_bytes_per_second);
}

// block_align is channels times bytes per sample, and the byte rate is that times the rounded
// rate: 22049.5 Hz mono at 16 bits becomes 22050 * 2 = 44100, and 24-bit stereo at 8000 Hz gives 6
// * 8000 = 48000.
INSTANTIATE_TEST_SUITE_P(
    Rows, DeviceFormatFromRequest,
    ::testing::Values(FormatCase{"just_below_48000", 47999.6, 16, 2, 48000, 4, 192000},
                      FormatCase{"just_above_44100", 44100.4, 16, 2, 44100, 4, 176400},
                      FormatCase{"half_rounds_up", 22049.5, 16, 1, 22050, 2, 44100},
                      FormatCase{"six_channels_at_16000", 16000.0, 16, 6, 16000, 12, 192000},
                      FormatCase{"three_byte_samples", 8000.0, 24, 2, 8000, 6, 48000}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// ----- ALSA's default PCM from a test configuration -----

void use_alsa_configuration(const char* file_name) {
  // ALSA reads the files of this colon-separated list in turn, so the system's definitions come
  // first and the test's file can override them.
  const std::string path =
      std::string("/usr/share/alsa/alsa.conf:") + TEST_SOURCE_DIR + "/alsa/" + file_name;
  setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
}

TEST(AlsaDevice, NoDefaultDeviceCannotOpen) {
  use_alsa_configuration("no_device.conf");
  EXPECT_EQ(device_open(nullptr, 48000.0, 16, 2), -1);
  EXPECT_EQ(device_play(block_samples(0).data(), block_bytes()), -1);
  EXPECT_EQ(device_close(), 0);
}

struct AlsaFormatCase {
  const char* name;
  double rate;
  int channels;
  uint32_t samples_per_second;
};

void PrintTo(const AlsaFormatCase& row, std::ostream* out) {
  *out << row.name;
}

// Not built on DeviceLayer: these tests need the real platform, which its TearDown() puts back by
// passing null.
class AlsaFileDevice : public ::testing::TestWithParam<AlsaFormatCase> {};

// The file plugin's WAV header shows the format the device was opened with; its data is every
// byte played, more than a full queue of blocks.
TEST_P(AlsaFileDevice, ReceivesEveryByteInTheOpenedFormat) {
  const AlsaFormatCase& row = GetParam();
  test_support::TempDir folder;
  const std::string played = folder.file("played.wav");
  use_alsa_configuration("play_to_file.conf");
  setenv("VELTRANE_PLAYBACK_FILE", played.c_str(), 1);
  setenv("VELTRANE_PLAYBACK_FORMAT", "wav", 1);

  ASSERT_EQ(device_open(nullptr, row.rate, 16, row.channels), 0);
  std::string expected;
  // Forty blocks are eight more than the queue's 32, so the later plays need earlier blocks to
  // have finished. That makes 40 * 1920 = 76800 bytes in each row.
  for (int number = 0; number < 40; ++number) {
    ASSERT_EQ(play_block(number), block_bytes());
    expected += block_string(number);
  }
  EXPECT_EQ(device_close(), 0);
  // The environment outlives the test, so the format is cleared for whatever runs next in this
  // process.
  unsetenv("VELTRANE_PLAYBACK_FORMAT");
  EXPECT_EQ(queued_now(), 0);

  const std::vector<unsigned char> bytes = test_support::read_bytes(played);
  const test_support::WavInfo wav = test_support::parse_wav(bytes);
  ASSERT_TRUE(wav.valid);
  EXPECT_EQ(wav.format_tag, 1) << "PCM";
  EXPECT_EQ(wav.channels, row.channels);
  EXPECT_EQ(wav.rate, row.samples_per_second);
  EXPECT_EQ(wav.byte_rate, row.samples_per_second * 2 * row.channels);
  EXPECT_EQ(wav.block_align, 2 * row.channels);
  EXPECT_EQ(wav.bits, 16);
  // Everything from the data's start to the end of the file, so stray bytes after the samples
  // would fail the size check.
  const std::string data(bytes.begin() + static_cast<std::ptrdiff_t>(wav.data_offset), bytes.end());
  EXPECT_EQ(data.size(), expected.size());
  // Compared as a bool so that a mismatch does not print the whole binary data.
  EXPECT_TRUE(data == expected) << "the played bytes differ from the blocks";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AlsaFileDevice,
    ::testing::Values(AlsaFormatCase{"stereo_just_above_44100", 44100.4, 2, 44100},
                      AlsaFormatCase{"mono_just_below_48000", 47999.6, 1, 48000},
                      AlsaFormatCase{"four_channels_at_16000", 16000.0, 4, 16000}),
    [](const ::testing::TestParamInfo<AlsaFormatCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
