// The records between a program and its decoding process, the same on every system: requests
// and stops one way; messages, progress and each run's end the other. Each system's channel
// carries them whole, one record at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class ChannelRecord : uint8_t {
  kRun = 'R',       // parent: a run's arguments, with the input and output descriptors
  kStop = 'S',      // parent: stop the run in progress, as Cancel or a signal would
  kMessage = 'M',   // child: text the run wrote to standard error
  kFailed = 'F',    // child: why the run fails (reason, errno)
  kDamage = 'D',    // child: the run passed over damage
  kProgress = 'P',  // child: progress_decoded_samples and progress_total_samples
  kEnd = 'E',       // child: the run's status, what its output must get, the dither generator
};

// A run as the parent asks for it.
struct RunRequest {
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
  int32_t status = 1;
  bool output_reached = false;
  int32_t end = 0;  // OutputEnd
  uint32_t dither_seed = 0;
};

// Largest record; longer message text goes in several.
constexpr size_t kRecordBytes = 16 * 1024;

std::vector<unsigned char> encode_request(const RunRequest& request);
bool decode_request(const unsigned char* data, size_t size, RunRequest* request);
