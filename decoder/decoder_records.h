// The records between a program and its decoding process, the same on every system: requests
// and stops one way; messages, progress and each run's end the other. Each system's channel
// carries them whole, one record at a time.
//
// The decoding process is the one a hostile recording may take over, so every record it sends is
// read here field by field, each checked before it is used, as a file's bytes are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output_file.h"
#include "run_messages.h"

enum class ChannelRecord : uint8_t {
  kRun = 'R',       // parent: a run's number and arguments, with the input and output
  kStop = 'S',      // parent: stop the run of this number, as Cancel or a signal would
  kMessage = 'M',   // child: text the run wrote to standard error
  kFailed = 'F',    // child: why the run fails (reason, errno)
  kDamage = 'D',    // child: the run passed over damage
  kProgress = 'P',  // child: progress_decoded_samples and progress_total_samples
  kDraws = 'C',     // child: the dither draws the run makes if nothing goes wrong
  kEnd = 'E',       // child: the run's status, what its output must get, the dither generator
};

// A run as the parent asks for it.
struct RunRequest {
  // The run's number on its channel, in every record of the run: a stop or a record of a run
  // that is over is told from one of the run in progress.
  uint32_t run = 0;
  uint32_t dither_seed = 0;
  bool quiet = false;
  bool name_made = false;  // the output's name was made by the caller
  // The processors the caller may use for this run, which the process cannot find out itself
  // (a CPU quota is read from files); at most 255.
  uint8_t cpus = 1;
  std::vector<std::string> arguments;
};

// A run's end as the child reports it.
struct RunEnd {
  int32_t status = 1;  // 0 or 1
  bool output_reached = false;
  OutputEnd end = OutputEnd::kDiscard;
  uint32_t dither_seed = 0;
};

// Largest record; longer message text goes in several.
constexpr size_t kRecordBytes = 16 * 1024;

// Most errno values a system has; a larger one is no system's reason.
constexpr int32_t kLargestSystemError = 4095;

std::vector<unsigned char> encode_request(const RunRequest& request);
bool decode_request(const unsigned char* data, size_t size, RunRequest* request);

// A stop's payload and its reading.
std::vector<unsigned char> encode_stop(uint32_t run);
bool decode_stop(const unsigned char* data, size_t size, uint32_t* run);

// The payloads of the child's records, each after its kind byte; the run's number first.
std::vector<unsigned char> encode_message(uint32_t run, std::string_view text);
std::vector<unsigned char> encode_failed(uint32_t run, RunFailure reason, int32_t system_error);
std::vector<unsigned char> encode_damage(uint32_t run);
std::vector<unsigned char> encode_progress(uint32_t run, int64_t decoded, int64_t total);
std::vector<unsigned char> encode_draws(uint32_t run, uint64_t draws);
std::vector<unsigned char> encode_end(uint32_t run, const RunEnd& end);

// One record from the decoding process, read and checked.
struct ChildRecord {
  ChannelRecord kind = ChannelRecord::kEnd;
  uint32_t run = 0;
  std::string_view text;                   // kMessage: 1 to kRecordBytes bytes, within the record
  RunFailure reason = RunFailure::kOther;  // kFailed
  int32_t system_error = 0;                // kFailed: 0 to kLargestSystemError
  int64_t decoded = 0;                     // kProgress: 0 or more
  int64_t total = 0;                       // kProgress: -1 or more
  uint64_t draws = 0;                      // kDraws: even
  RunEnd end;                              // kEnd
};

// Reads `size` bytes (the kind first) as one of the child's records. False for anything else: an
// unknown or the parent's kind, a size other than the kind's, an enum out of its range, a flag
// other than 0 or 1, a count below its least. `record->text` points into `data`.
bool decode_child_record(const unsigned char* data, size_t size, ChildRecord* record);
