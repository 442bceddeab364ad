// A playing run stopped by clearing conversion_active: the blocks already handed to the device
// are all played, the device is drained and closed, and the run succeeds. ALSA's file plugin is
// the device; the test holds its writes back so that the stop falls in the middle of the file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio_device.h"
#include "audio_device_platform.h"
#include "decoder_main.h"
#include "opus_fixtures.h"
#include "process_runner.h"
#include "shared_state.h"

namespace {

// ALSA's own operations, with writes that wait for the test and a record of what happened.
struct HeldBackAlsa {
  std::mutex lock;
  std::condition_variable changed;
  bool writes_allowed = false;
  int64_t bytes_written = 0;
  int writes = 0;
  int writes_at_drain = -1;
  int drains = 0;
  int closes = 0;
  int full_queue_waits = 0;
  int block_align = 0;
};

HeldBackAlsa* held = nullptr;

void* held_open(const DeviceFormat& format) {
  {
    std::lock_guard<std::mutex> hold(held->lock);
    held->block_align = format.block_align;
  }
  return system_device_platform().open(format);
}

int held_write(void* pcm, const void* data, int64_t frames) {
  {
    std::unique_lock<std::mutex> hold(held->lock);
    held->changed.wait(hold, [] { return held->writes_allowed; });
  }
  const int result = system_device_platform().write(pcm, data, frames);
  std::lock_guard<std::mutex> hold(held->lock);
  ++held->writes;
  held->bytes_written += frames * held->block_align;
  return result;
}

void held_drain(void* pcm) {
  {
    std::lock_guard<std::mutex> hold(held->lock);
    ++held->drains;
    held->writes_at_drain = held->writes;
  }
  system_device_platform().drain(pcm);
}

void held_close(void* pcm) {
  {
    std::lock_guard<std::mutex> hold(held->lock);
    ++held->closes;
  }
  system_device_platform().close(pcm);
}

void held_sleep(int milliseconds) {
  {
    std::lock_guard<std::mutex> hold(held->lock);
    if (milliseconds == kDevicePlayPollMilliseconds) ++held->full_queue_waits;
    held->changed.notify_all();
  }
  system_device_platform().sleep_ms(milliseconds);
}

constexpr DevicePlatform kHeldBackAlsa = {held_open, held_write, held_drain, held_close,
                                          held_sleep};

class StoppedPlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    held = new HeldBackAlsa;
    device_use_platform(&kHeldBackAlsa);
  }
  void TearDown() override {
    device_use_platform(nullptr);
    conversion_active = true;
    delete held;
    held = nullptr;
  }
};

TEST_F(StoppedPlayback, DrainsClosesAndSucceeds) {
  test_support::TempDir folder;
  const std::string input = folder.file("long.opus");
  fixtures::LinkSpec link;
  link.channels = 2;
  link.frames = 48000 * 10;
  link.signal.kind = fixtures::SignalKind::music;
  fixtures::write_opus_file(input, link);
  const std::string played = folder.file("played.raw");
  const std::string configuration =
      std::string("/usr/share/alsa/alsa.conf:") + TEST_SOURCE_DIR + "/alsa/play_to_file.conf";
  setenv("ALSA_CONFIG_PATH", configuration.c_str(), 1);
  setenv("VELTRANE_PLAYBACK_FILE", played.c_str(), 1);

  int status = -1;
  std::thread run([&] {
    std::vector<std::string> arguments = {"ravelin", "--quiet", "--no-dither", input};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    status = decoder_main(static_cast<int>(arguments.size()), argv.data());
  });

  // The decoder is waiting on a full queue: stop it there, then let the device play.
  bool waiting;
  {
    std::unique_lock<std::mutex> hold(held->lock);
    waiting = held->changed.wait_for(hold, std::chrono::seconds(60),
                                     [] { return held->full_queue_waits >= 2; });
    conversion_active = false;
    held->writes_allowed = true;
    held->changed.notify_all();
  }
  run.join();
  ASSERT_TRUE(waiting) << "the decoder never waited on a full queue";

  EXPECT_EQ(status, 0);
  EXPECT_EQ(held->drains, 1);
  EXPECT_EQ(held->writes_at_drain, held->writes) << "drained after the last block";
  EXPECT_EQ(held->closes, 1);
  EXPECT_GE(held->writes, 32);
  EXPECT_EQ(device_play(played.data(), 4), -1) << "the device is closed";

  // Every block handed over reached the device, and they are the start of the whole decode.
  const std::string whole = folder.file("whole.raw");
  const test_support::RunResult decode = test_support::run_program(
      RAVELIN_PATH, {"--quiet", "--no-dither", "--rate", "48000", input, whole});
  ASSERT_EQ(decode.status, 0) << decode.err;
  const std::vector<unsigned char> played_bytes = test_support::read_bytes(played);
  const std::vector<unsigned char> whole_bytes = test_support::read_bytes(whole);
  EXPECT_EQ(static_cast<int64_t>(played_bytes.size()), held->bytes_written);
  ASSERT_LT(played_bytes.size(), whole_bytes.size()) << "the run was not stopped mid-file";
  EXPECT_TRUE(std::equal(played_bytes.begin(), played_bytes.end(), whole_bytes.begin()))
      << "the played bytes are not the start of the decode";
}

}  // namespace
