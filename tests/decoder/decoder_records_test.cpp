// The records between a program and its decoding process: each kind read back as it was written,
// and every malformed record of every kind refused by the parent before any of it is used, as a
// file's bytes would be. Also the generator's jump ahead, which checks a run's end.
#include "decoder_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "decoder_run_relay.h"
#include "dither.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes record(ChannelRecord kind, const Bytes& payload) {
  Bytes data(1 + payload.size());
  data[0] = static_cast<unsigned char>(kind);
  if (!payload.empty()) std::memcpy(data.data() + 1, payload.data(), payload.size());
  return data;
}

// What the parent heard of a run, in order.
class Heard final : public RunMessageReceiver, public RelayedRunEvents {
 public:
  std::string log;
  void message(std::string_view text) override { log += "<message " + std::string(text) + ">"; }
  void failed(RunFailure reason, int error) override {
    log +=
        "<failed " + std::to_string(static_cast<int>(reason)) + " " + std::to_string(error) + ">";
  }
  void damage_passed_over() override { log += "<damage>"; }
  void process_text(std::string_view text) override { log += "<text " + std::string(text) + ">"; }
  void progress(int64_t decoded, int64_t total) override {
    log += "<progress " + std::to_string(decoded) + " " + std::to_string(total) + ">";
  }
};

constexpr uint32_t kRun = 5;
// The input's size for the run's bounds.
constexpr int64_t kStreamBytes = 1000;

TEST(ChildRecords, EachKindReadsBackAsWritten) {
  Heard heard;
  RelayedRun run(heard, &heard);
  RunRelay relay(run, kRun, 0, kStreamBytes);
  const std::vector<Bytes> records = {
      record(ChannelRecord::kMessage, encode_message(kRun, "Warning: Hole in data.\n")),
      record(ChannelRecord::kFailed, encode_failed(kRun, RunFailure::kDamagedAudio, 22)),
      record(ChannelRecord::kDamage, encode_damage(kRun)),
      record(ChannelRecord::kProgress, encode_progress(kRun, 960, -1)),
      record(ChannelRecord::kDraws, encode_draws(kRun, 64000)),
  };
  for (const Bytes& data : records)
    EXPECT_EQ(relay.take(data.data(), data.size()), RunRelay::Verdict::kGoOn);
  EXPECT_EQ(heard.log,
            "<text Warning: Hole in data.\n><message Warning: Hole in data.\n><failed 5 22>"
            "<damage><progress 960 -1>");
  EXPECT_EQ(run.draws, 64000);

  RunEnd end;
  end.status = 0;
  end.output_reached = true;
  end.end = OutputEnd::kKeepUnlessOlder;
  end.dither_seed = 0xdeadbeef;
  const Bytes last = record(ChannelRecord::kEnd, encode_end(kRun, end));
  ASSERT_EQ(relay.take(last.data(), last.size()), RunRelay::Verdict::kEnded);
  EXPECT_EQ(relay.end().status, 0);
  EXPECT_TRUE(relay.end().output_reached);
  EXPECT_EQ(relay.end().end, OutputEnd::kKeepUnlessOlder);
  EXPECT_EQ(relay.end().dither_seed, 0xdeadbeefu);
}

TEST(ChildRecords, ARequestAndAStopReadBackAsWritten) {
  RunRequest request;
  request.run = 9;
  request.dither_seed = 22222;
  request.quiet = true;
  request.name_made = true;
  request.cpus = 3;
  request.arguments = {"ravelin", "--rate", "16000", "in put.opus", ""};
  const Bytes data = encode_request(request);
  RunRequest read;
  ASSERT_TRUE(decode_request(data.data(), data.size(), &read));
  EXPECT_EQ(read.run, 9u);
  EXPECT_EQ(read.dither_seed, 22222u);
  EXPECT_TRUE(read.quiet);
  EXPECT_TRUE(read.name_made);
  EXPECT_EQ(read.cpus, 3);
  EXPECT_EQ(read.arguments, request.arguments);
  uint32_t stopped = 0;
  const Bytes stop = encode_stop(9);
  ASSERT_TRUE(decode_stop(stop.data(), stop.size(), &stopped));
  EXPECT_EQ(stopped, 9u);
  EXPECT_FALSE(decode_stop(stop.data(), stop.size() - 1, &stopped));
}

// A record the parent must refuse, and what goes before it in the run.
struct Malformed {
  const char* name;
  std::function<Bytes()> make;
  std::vector<Bytes> before = {};
};

void PrintTo(const Malformed& row, std::ostream* out) {
  *out << row.name;
}

RunEnd good_end() {
  RunEnd end;
  end.status = 0;
  end.output_reached = true;
  end.end = OutputEnd::kKeep;
  end.dither_seed = 1;
  return end;
}

// `data` with byte `at` (counted from the kind) set to `value`.
Bytes with_byte(Bytes data, size_t at, unsigned char value) {
  data.at(at) = value;
  return data;
}

Bytes cut(Bytes data) {
  data.pop_back();
  return data;
}

Bytes grown(Bytes data) {
  data.push_back(0);
  return data;
}

// Offsets in a record: the kind, then the run's number.
constexpr size_t kFields = 1 + sizeof(uint32_t);

std::vector<Malformed> malformed_rows() {
  const Bytes message = record(ChannelRecord::kMessage, encode_message(kRun, "text"));
  const Bytes failed = record(ChannelRecord::kFailed, encode_failed(kRun, RunFailure::kOther, 0));
  const Bytes damage = record(ChannelRecord::kDamage, encode_damage(kRun));
  const Bytes progress = record(ChannelRecord::kProgress, encode_progress(kRun, 0, 0));
  const Bytes draws = record(ChannelRecord::kDraws, encode_draws(kRun, 2));
  const Bytes end = record(ChannelRecord::kEnd, encode_end(kRun, good_end()));
  auto value = [](const Bytes& data) { return [data] { return data; }; };
  auto number = [](ChannelRecord kind, int64_t a, int64_t b) {
    return record(kind, kind == ChannelRecord::kProgress
                            ? encode_progress(kRun, a, b)
                            : encode_draws(kRun, static_cast<uint64_t>(a)));
  };
  return {
      // Kind.
      {"Empty", value({})},
      {"UnknownKind", value(with_byte(damage, 0, 'Z'))},
      {"KindZero", value(with_byte(damage, 0, 0))},
      {"ParentsRunKind", value(with_byte(damage, 0, 'R'))},
      {"ParentsStopKind", value(with_byte(damage, 0, 'S'))},
      // The run's number: cut, another run's, an abandoned run's that was not abandoned.
      {"NumberCut", value(Bytes{static_cast<unsigned char>(ChannelRecord::kDamage), 5, 0, 0})},
      {"AnotherRunsNumber", value(record(ChannelRecord::kDamage, encode_damage(kRun + 1)))},
      {"AnEarlierRunsNumber", value(record(ChannelRecord::kDamage, encode_damage(kRun - 1)))},
      // Messages: no text, text longer than a record.
      {"MessageWithoutText", value(record(ChannelRecord::kMessage, encode_message(kRun, "")))},
      {"MessageTooLong", value(record(ChannelRecord::kMessage,
                                      encode_message(kRun, std::string(kRecordBytes + 1, 'x'))))},
      {"MessageNumberCut", value(Bytes(message.begin(), message.begin() + 3))},
      // Reasons: each field cut or grown, each enum out of range, an errno no system has, and
      // the one reason only the parent may give.
      {"FailedCut", value(cut(failed))},
      {"FailedGrown", value(grown(failed))},
      {"FailedReasonOutOfRange", value(with_byte(failed, kFields, 200))},
      {"FailedReasonJustPastTheLast",
       value(with_byte(failed, kFields, static_cast<unsigned char>(RunFailure::kOther) + 1))},
      {"FailedNegativeError",
       value(record(ChannelRecord::kFailed, encode_failed(kRun, RunFailure::kOther, -1)))},
      {"FailedErrorTooLarge",
       value(record(ChannelRecord::kFailed,
                    encode_failed(kRun, RunFailure::kOther, kLargestSystemError + 1)))},
      {"FailedClaimsTheProcessStopped",
       value(record(ChannelRecord::kFailed, encode_failed(kRun, RunFailure::kDecoderStopped, 0)))},
      // Damage carries nothing more.
      {"DamageGrown", value(grown(damage))},
      // Progress: cut, grown, counts below their least or beyond the stream.
      {"ProgressCut", value(cut(progress))},
      {"ProgressGrown", value(grown(progress))},
      {"ProgressNegative", value(number(ChannelRecord::kProgress, -1, 0))},
      {"ProgressTotalBelowMinusOne", value(number(ChannelRecord::kProgress, 0, -2))},
      {"ProgressBeyondTheStream",
       value(number(ChannelRecord::kProgress, kStreamBytes * 5760 + 1, 0))},
      // Draws: cut, odd, beyond the stream, said twice.
      {"DrawsCut", value(cut(draws))},
      {"DrawsOdd", value(number(ChannelRecord::kDraws, 3, 0))},
      {"DrawsBeyondTheStream",
       value(number(ChannelRecord::kDraws,
                    static_cast<int64_t>(most_dither_draws(kStreamBytes) + 2), 0))},
      {"DrawsSaidTwice", value(draws), {draws}},
      // The end: cut, grown, a status other than 0 or 1, a flag other than 0 or 1, an end out of
      // range.
      {"EndCut", value(cut(end))},
      {"EndGrown", value(grown(end))},
      {"EndStatusTwo", value(with_byte(end, kFields, 2))},
      {"EndStatusNegative", value([&] {
         Bytes data = end;
         std::memset(data.data() + kFields, 0xff, sizeof(int32_t));
         return data;
       }())},
      {"EndFlagTwo", value(with_byte(end, kFields + 4, 2))},
      {"EndFlagAllOnes", value(with_byte(end, kFields + 4, 0xff))},
      {"EndOutOfRange", value(with_byte(end, kFields + 5, 3))},
      {"EndFarOutOfRange", value(with_byte(end, kFields + 5, 0x80))},
  };
}

class MalformedRecord : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedRecord, IsRefusedBeforeAnyOfItIsUsed) {
  const Malformed& row = GetParam();
  Heard heard;
  RelayedRun run(heard, &heard);
  RunRelay relay(run, kRun, 0, kStreamBytes);
  for (const Bytes& data : row.before)
    ASSERT_EQ(relay.take(data.data(), data.size()), RunRelay::Verdict::kGoOn);
  const std::string before = heard.log;
  const Bytes data = row.make();
  EXPECT_EQ(relay.take(data.data(), data.size()), RunRelay::Verdict::kRefused);
  EXPECT_EQ(heard.log, before);
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedRecord, ::testing::ValuesIn(malformed_rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// An abandoned run's records that come after it are passed over, its end included; once its end
// is in, its number is refused like any other run's.
TEST(ChildRecords, AnAbandonedRunsLastRecordsArePassedOver) {
  Heard heard;
  RelayedRun run(heard, &heard);
  RunRelay relay(run, kRun, kRun - 1, kStreamBytes);
  const Bytes old_message = record(ChannelRecord::kMessage, encode_message(kRun - 1, "old"));
  const Bytes old_end = record(ChannelRecord::kEnd, encode_end(kRun - 1, good_end()));
  EXPECT_EQ(relay.take(old_message.data(), old_message.size()), RunRelay::Verdict::kGoOn);
  EXPECT_FALSE(relay.leftover_done());
  EXPECT_EQ(relay.take(old_end.data(), old_end.size()), RunRelay::Verdict::kGoOn);
  EXPECT_TRUE(relay.leftover_done());
  EXPECT_EQ(heard.log, "");
  EXPECT_EQ(relay.take(old_message.data(), old_message.size()), RunRelay::Verdict::kRefused);
}

uint32_t step_by_step(uint32_t seed, uint64_t draws) {
  for (uint64_t i = 0; i < draws; ++i) seed = seed * 96314165u + 907633515u;
  return seed;
}

TEST(DitherSeedAfter, IsTheGeneratorStepByStep) {
  for (const uint32_t seed : {0u, 1u, 22222u, 0xffffffffu, 0x80000000u}) {
    for (const uint64_t draws : {0ull, 1ull, 2ull, 3ull, 64ull, 1000ull, 123457ull, 1048576ull}) {
      EXPECT_EQ(dither_seed_after(seed, draws), step_by_step(seed, draws))
          << seed << " after " << draws;
    }
  }
}

TEST(DitherSeedAfter, JumpsAddUpAndTheCycleIsWhole) {
  const uint64_t a = (uint64_t{1} << 40) + 12345;
  const uint64_t b = (uint64_t{1} << 33) - 7;
  EXPECT_EQ(dither_seed_after(dither_seed_after(22222, a), b), dither_seed_after(22222, a + b));
  // The generator's period is all of 2^32: back where it began after 2^32 draws, not before.
  EXPECT_EQ(dither_seed_after(22222, uint64_t{1} << 32), 22222u);
  EXPECT_NE(dither_seed_after(22222, uint64_t{1} << 31), 22222u);
  EXPECT_EQ(dither_seed_after(22222, std::numeric_limits<uint64_t>::max()),
            dither_seed_after(22222, (uint64_t{1} << 32) - 1));
}

// Two draws for every sample the dither converts, whatever the audio: the seed after a call is
// the jump by twice its samples.
TEST(DitherSeedAfter, MatchesTheDitherOfSamples) {
  for (const int channels : {1, 2, 3}) {
    std::vector<float> input(static_cast<size_t>(channels) * 1000);
    for (size_t i = 0; i < input.size(); ++i) input[i] = i % 7 == 0 ? 0.0f : 0.25f;
    std::vector<int16_t> output(input.size());
    std::vector<float> error(4 * channels);
    std::vector<float> shaping(4 * channels);
    DitherState state = {error.data(), shaping.data(), 16000, 960};
    dither_noise_seed = 4242;
    dither_to_int16(&state, output.data(), input.data(), 1000, channels);
    EXPECT_EQ(dither_noise_seed, dither_seed_after(4242, 2 * 1000 * channels)) << channels;
  }
}

}  // namespace
