// veltrane-decoder: the confined process that decodes for the window (and, later, ravelin).
// Started by its parent with its channel at descriptor 3; confines itself before it reads a
// request, then decodes one run after another from the descriptors each request brings.
//
//   veltrane-decoder --serve PARENT_PID
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "confinement.h"
#include "decoder_channel.h"
#include "decoder_main.h"
#include "dither.h"
#include "sehexceptionhandler.h"
#include "shared_state.h"
#include "usable_cpus.h"

#if defined(VELTRANE_HOSTILE_DECODER)
#include "hostile_actions.h"
#endif

namespace {

const int channel = kChannelDescriptor;

// A run's request as the reader thread hands it to the decoding thread.
struct Pending {
  RunRequest request;
  int input = -1;
  int output = -1;
};

struct Requests {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<Pending> queue;
  bool closed = false;
};

Requests& requests() {
  static Requests* const all = new Requests;
  return *all;
}

// Runs received and not yet ended: while there are none, the reader sleeps until the parent
// writes.
std::atomic<int> runs_open{0};

// The run's progress as the engine keeps it, for the parent to keep the same way.
void send_progress(int64_t* last_sent) {
  if (runs_open.load() == 0) return;
  const int64_t decoded = progress_decoded_samples.load();
  if (decoded == *last_sent) return;
  *last_sent = decoded;
  const int64_t values[2] = {decoded, progress_total_samples.load()};
  channel_send(channel, ChannelRecord::kProgress, values, sizeof values);
}

// The one reader of the channel: requests go to the decoding thread, a stop clears the flag
// the run looks at, and a parent that is gone ends the process. Sends progress while it waits,
// and only when there is some: a run that stops making progress goes silent for the watchdog.
void read_channel() {
  int64_t last_sent = -1;
  std::vector<unsigned char> payload;
  for (;;) {
    pollfd wait = {channel, POLLIN, 0};
    const int ready = poll(&wait, 1, runs_open.load() > 0 ? 50 : -1);
    send_progress(&last_sent);
    if (ready <= 0) continue;
    int descriptors[2];
    const ssize_t size = channel_receive(channel, &payload, descriptors);
    if (size == 0) _exit(0);
    if (size < 0) continue;
    const auto kind = static_cast<ChannelRecord>(payload[0]);
    if (kind == ChannelRecord::kStop) {
      conversion_active.store(false);
    } else if (kind == ChannelRecord::kRun) {
      Pending pending;
      if (!decode_request(payload.data() + 1, payload.size() - 1, &pending.request)) _exit(2);
      pending.input = descriptors[0];
      pending.output = descriptors[1];
      last_sent = -1;
      runs_open.fetch_add(1);
      std::lock_guard lock(requests().mutex);
      requests().queue.push_back(std::move(pending));
      requests().arrived.notify_one();
    } else {
      _exit(2);
    }
  }
}

// Each message, reason and damage of the run goes to the parent as it happens.
class Forwarder final : public RunMessageReceiver {
 public:
  void message(std::string_view text) override {
    while (!text.empty()) {
      const size_t part = std::min(text.size(), kRecordBytes);
      channel_send(channel, ChannelRecord::kMessage, text.data(), part);
      text.remove_prefix(part);
    }
  }
  void failed(RunFailure reason, int system_error) override {
    const int32_t values[2] = {static_cast<int32_t>(reason), system_error};
    channel_send(channel, ChannelRecord::kFailed, values, sizeof values);
  }
  void damage_passed_over() override { channel_send(channel, ChannelRecord::kDamage, nullptr, 0); }
};

void serve(Pending pending) {
  dither_noise_seed = pending.request.dither_seed;
  limit_usable_cpus(pending.request.cpus);
  runs_quiet.store(pending.request.quiet);
  std::vector<std::string>& arguments = pending.request.arguments;
  std::vector<char*> vector;
  for (std::string& argument : arguments) vector.push_back(argument.data());
  vector.push_back(nullptr);
  RunOutcome outcome;
  RunSetup setup;
  setup.output_name_made = pending.request.name_made;
  setup.input_descriptor = pending.input;
  setup.output_descriptor = pending.output;
  setup.outcome = &outcome;
  Forwarder forwarder;
#if defined(VELTRANE_HOSTILE_DECODER)
  if (arguments.size() >= 2) act_hostile(arguments[arguments.size() - 2].c_str(), pending.output);
#endif
  int status = 1;
  if (pending.input < 0 || pending.output < 0) {
    if (pending.input >= 0) close(pending.input);
    if (pending.output >= 0) close(pending.output);
    forwarder.failed(RunFailure::kOther, 0);
  } else {
    status = decoder_main(static_cast<int>(arguments.size()), vector.data(), forwarder, setup);
  }
  int64_t unsent = -2;
  send_progress(&unsent);
  RunEnd end;
  end.status = status;
  end.output_reached = outcome.output_reached;
  end.end = static_cast<int32_t>(outcome.end);
  end.dither_seed = dither_noise_seed;
  channel_send(channel, ChannelRecord::kEnd, &end, sizeof end);
  runs_open.fetch_sub(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--serve") != 0) {
    std::fputs("veltrane-decoder is started by Veltrane's programs, not by hand.\n", stderr);
    return 2;
  }
  // Dies with its parent; a parent gone before this line is seen at once.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != static_cast<pid_t>(std::strtol(argv[2], nullptr, 10))) return 0;
  // Stops come over the channel, from the parent, which finishes the file the same way.
  signal(SIGINT, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  // A file size limit fails the write (EFBIG), which the run reports as the window's would.
  signal(SIGXFSZ, SIG_IGN);
  // A fault's dump goes into the file the parent gave, as no path can be opened from here on.
  write_dump_to(fcntl(kDumpDescriptor, F_GETFD) >= 0 ? kDumpDescriptor : -1);
  if (!confine_decoder_process()) {
    std::perror("veltrane-decoder: confinement");
    return 3;
  }
  std::thread(read_channel).detach();
  Requests& all = requests();
  for (;;) {
    Pending pending;
    {
      std::unique_lock lock(all.mutex);
      all.arrived.wait(lock, [&] { return !all.queue.empty(); });
      pending = std::move(all.queue.front());
      all.queue.pop_front();
    }
    serve(std::move(pending));
  }
}
