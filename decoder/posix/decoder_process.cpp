// The parent's side of the decoding process: starting it, a run's files and records, its death.
#include "decoder_process.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "decoder_channel.h"
#include "decoder_main.h"
#include "dither.h"
#include "engine_messages.h"
#include "output_file.h"
#include "sehexceptionhandler.h"
#include "shared_state.h"
#include "usable_cpus.h"

extern char** environ;

namespace {

// A run that says nothing for this long has stopped making progress: a decode sends its progress
// many times a second, and the stream library's longest open (a scan of a whole long file) takes
// seconds.
constexpr std::chrono::seconds kWatchdog{60};

// The input, read-only and a regular file only (a pipe put at its name would hold the run).
FILE* open_input(const char* path) {
  const int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) return nullptr;
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    close(descriptor);
    errno = error;
    return nullptr;
  }
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  FILE* stream = fdopen(descriptor, "rb");
  if (stream == nullptr) {
    const int error = errno;
    close(descriptor);
    errno = error;
  }
  return stream;
}

}  // namespace

std::string decoding_program_beside_self() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "veltrane-decoder";
  const std::string path(self, static_cast<size_t>(length));
  return path.substr(0, path.rfind('/') + 1) + "veltrane-decoder";
}

DecoderProcess::DecoderProcess(std::string program) : program_(std::move(program)) {}

DecoderProcess::~DecoderProcess() {
  end();
}

bool DecoderProcess::start() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return false;
  // Its dump, should it fault: it can open no file, so it writes into one of ours, which gets a
  // dump's name only if a dump is written into it.
  dump_ = make_child_dump_file();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The channel and the dump file are all it gets besides the standard three.
  posix_spawn_file_actions_adddup2(&actions, ends[1], kChannelDescriptor);
  if (dump_ >= 0) posix_spawn_file_actions_adddup2(&actions, dump_, kDumpDescriptor);
  posix_spawn_file_actions_addclosefrom_np(&actions, kDumpDescriptor + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Default signal handling and nothing blocked, whatever the caller's thread has.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const std::string parent = std::to_string(getpid());
  char* arguments[] = {program_.data(), const_cast<char*>("--serve"),
                       const_cast<char*>(parent.c_str()), nullptr};
  pid_t child = -1;
  const int spawned =
      posix_spawn(&child, program_.c_str(), &actions, &attributes, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[1]);
  if (spawned != 0) {
    close(ends[0]);
    if (dump_ >= 0) close(dump_);
    dump_ = -1;
    errno = spawned;
    return false;
  }
  process_ = child;
  channel_ = ends[0];
  return true;
}

bool DecoderProcess::end() {
  if (channel_ >= 0) close(channel_);
  channel_ = -1;
  if (process_ > 0) {
    kill(process_, SIGKILL);
    while (waitpid(process_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  process_ = -1;
  leftover_ = 0;
  const bool dumped = keep_child_dump_file(dump_);
  dump_ = -1;
  return dumped;
}

int DecoderProcess::run(const std::vector<std::string>& arguments, const char* input_path,
                        const char* output_path, bool name_made, RelayedRun& run) {
  const RunOutputForm form = run_output_form(arguments);
  FILE* input = nullptr;
  OutputFile* output = nullptr;
  {
    const RunMessageScope opening(&run.receiver);
    if (!open_run_files(input_path, output_path, name_made, open_input, &input, &output)) return 1;
  }
  struct stat input_info;
  const int64_t stream_bytes =
      fstat(fileno(input), &input_info) == 0 ? static_cast<int64_t>(input_info.st_size) : 0;
  const uint32_t number = ++last_run_;
  RunRelay relay(run, number, leftover_, stream_bytes);
  const RunMessageScope scope(&relay);
  const std::vector<unsigned char> payload =
      encode_request(run_request(number, run.start_seed, arguments, name_made));
  const int descriptors[2] = {fileno(input), fileno(output_file_stream(output))};
  // A process that died between runs is replaced once.
  bool sent = false;
  int start_error = 0;
  for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
    if (channel_ < 0 && !start()) {
      start_error = errno;
      break;
    }
    sent =
        channel_send(channel_, ChannelRecord::kRun, payload.data(), payload.size(), descriptors, 2);
    if (!sent) {
      start_error = errno;
      end();
    }
  }
  std::fclose(input);

  bool stop_sent = false;
  bool ended = false;
  std::vector<unsigned char> record;
  auto last_heard = std::chrono::steady_clock::now();
  while (sent && !ended) {
    if (run.abandon_requested.load()) {
      // Its end is not waited for: the next run passes over what is left of it.
      if (!stop_sent) {
        const std::vector<unsigned char> stop = encode_stop(number);
        if (!channel_send(channel_, ChannelRecord::kStop, stop.data(), stop.size())) end();
      }
      run.abandoned = true;
      leftover_ = channel_ >= 0 ? number : 0;
      break;
    }
    if (!stop_sent && (!conversion_active.load() || run.stop_requested.load())) {
      stop_sent = true;
      const std::vector<unsigned char> stop = encode_stop(number);
      channel_send(channel_, ChannelRecord::kStop, stop.data(), stop.size());
    }
    pollfd wait = {channel_, POLLIN, 0};
    const int ready = poll(&wait, 1, 100);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      if (std::chrono::steady_clock::now() - last_heard > kWatchdog) break;
      continue;
    }
    int passed[2];
    const ssize_t size = channel_receive(channel_, &record, passed);
    for (const int descriptor : passed) {
      if (descriptor >= 0) close(descriptor);
    }
    if (size <= 0) break;
    last_heard = std::chrono::steady_clock::now();
    const RunRelay::Verdict verdict = relay.take(record.data(), static_cast<size_t>(size));
    if (verdict == RunRelay::Verdict::kRefused) {
      run.process_lied = true;
      break;
    }
    ended = verdict == RunRelay::Verdict::kEnded;
  }
  return finish_run(relay, sent, ended, form, output, input_path, output_path, start_error);
}
