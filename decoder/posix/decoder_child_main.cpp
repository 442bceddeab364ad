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
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "confinement.h"
#include "decoder_channel.h"
#include "decoder_main.h"
#include "decoder_serving.h"
#include "dither.h"
#include "sehexceptionhandler.h"
#include "shared_state.h"
#include "usable_cpus.h"

#if defined(VELTRANE_HOSTILE_DECODER)
#include "hostile_actions.h"
#include "hostile_lies.h"
#endif

namespace {

const int channel = kChannelDescriptor;

// A run's request, as the serving thread received it.
struct Pending {
  RunRequest request;
  int input = -1;
  int output = -1;
};

// The run the serving thread decodes, as the watcher sees it. The serving thread reads the
// channel between runs and the watcher during one, so a request reaches the decode with no
// hand-over between threads; the lock keeps the two apart at a run's end.
struct RunWatch {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  uint32_t run = 0;  // the open run's number, so that the watcher tells one run from the next
  ProgressSender progress;
#if defined(VELTRANE_HOSTILE_DECODER)
  HostileLie lie = HostileLie::kNone;
#endif
};

RunWatch& run_watch() {
  static RunWatch* const watch = new RunWatch;
  return *watch;
}

RunStops& run_stops() {
  static RunStops* const stops = new RunStops;
  return *stops;
}

// The run's progress as the engine keeps it, for the parent to keep the same way. Under the
// watch's lock: nothing of a run is sent after its end.
void send_progress(RunWatch& watch, bool even_unchanged) {
  std::vector<unsigned char> payload;
  if (watch.progress.next(watch.run, even_unchanged, &payload))
    channel_send(channel, ChannelRecord::kProgress, payload.data(), payload.size());
}

// A record that is not a request: a stop ends the run it names; anything else is not ours to
// read.
void take_other_record(const std::vector<unsigned char>& payload) {
  uint32_t run = 0;
  if (static_cast<ChannelRecord>(payload[0]) == ChannelRecord::kStop &&
      decode_stop(payload.data() + 1, payload.size() - 1, &run)) {
    run_stops().stop(run);
  } else {
    _exit(2);
  }
}

// While a run is open: a stop from the parent, and progress when there is some. A run that
// stops making progress goes silent for the watchdog. Between runs it sleeps; the parent's next
// request is read by the serving thread once this run has ended.
void watch_runs() {
  RunWatch& watch = run_watch();
  uint32_t watched = 0;
  std::vector<unsigned char> payload;
  for (;;) {
    {
      std::unique_lock lock(watch.mutex);
      watch.opened.wait(lock, [&] { return watch.open && watch.run != watched; });
      watched = watch.run;
    }
    for (;;) {
      pollfd wait = {channel, POLLIN, 0};
      const int ready = poll(&wait, 1, 50);
      std::lock_guard lock(watch.mutex);
      // Ended: what is readable now is the next request, the serving thread's.
      if (!watch.open || watch.run != watched) break;
      send_progress(watch, false);
      if (ready <= 0) continue;
      int descriptors[2];
      const ssize_t size = channel_receive(channel, &payload, descriptors);
      for (const int descriptor : descriptors) {
        if (descriptor >= 0) close(descriptor);
      }
      if (size == 0) _exit(0);
      if (size > 0) take_other_record(payload);
    }
  }
}

// The next request, read by the serving thread while no run is open.
bool receive_request(std::vector<unsigned char>& payload, Pending* pending) {
  int descriptors[2];
  const ssize_t size = channel_receive(channel, &payload, descriptors);
  if (size == 0) _exit(0);
  if (size < 0) return false;
  const auto kind = static_cast<ChannelRecord>(payload[0]);
  if (kind != ChannelRecord::kRun) {
    for (const int descriptor : descriptors) {
      if (descriptor >= 0) close(descriptor);
    }
    take_other_record(payload);
    return false;
  }
  if (!decode_request(payload.data() + 1, payload.size() - 1, &pending->request) ||
      pending->request.run == 0) {
    _exit(2);
  }
  pending->input = descriptors[0];
  pending->output = descriptors[1];
  return true;
}

// The run begins for both threads: its stop, should one come, is for it.
void open_run(uint32_t run) {
  RunWatch& watch = run_watch();
  {
    std::lock_guard lock(watch.mutex);
    run_stops().begin(run);
    watch.open = true;
    watch.run = run;
    watch.progress.begin();
  }
  watch.opened.notify_one();
}

// The run's last progress and its end, then the channel is the serving thread's again.
void close_run(const RunEnd& end) {
  RunWatch& watch = run_watch();
  std::lock_guard lock(watch.mutex);
  send_progress(watch, true);
#if defined(VELTRANE_HOSTILE_DECODER)
  const std::vector<unsigned char> payload = lie_end(watch.lie, watch.run, end);
#else
  const std::vector<unsigned char> payload = encode_end(watch.run, end);
#endif
  channel_send(channel, ChannelRecord::kEnd, payload.data(), payload.size());
  run_stops().end();
  watch.open = false;
}

// A record of the run to the parent.
void send_record(ChannelRecord kind, const std::vector<unsigned char>& payload) {
  channel_send(channel, kind, payload.data(), payload.size());
}

void serve(Pending pending) {
#if defined(VELTRANE_HOSTILE_DECODER)
  const std::vector<std::string>& arguments = pending.request.arguments;
  const char* input_name = arguments.size() >= 2 ? arguments[arguments.size() - 2].c_str() : "";
  act_hostile(input_name, pending.output);
  const HostileLie lie = hostile_lie(input_name);
  {
    std::lock_guard lock(run_watch().mutex);
    run_watch().lie = lie;
  }
  lie_before(lie, pending.request.run, send_record);
  RecordForwarder forwarder(send_record, lie_number(lie, pending.request.run));
#else
  RecordForwarder forwarder(send_record, pending.request.run);
#endif
  close_run(serve_request(pending.request, pending.input, pending.output, forwarder));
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
  // Stops come over the channel, from the parent, which finishes the file the same way. A
  // terminal's Ctrl-C or hang-up reaches every process of its group, this one too.
  signal(SIGINT, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  // A file size limit fails the write (EFBIG), which the run reports as the window's would.
  signal(SIGXFSZ, SIG_IGN);
  // The runs' messages reach the parent's standard error through the parent, in their order with
  // what it says itself: once confined, what the engine also writes to standard error here goes
  // nowhere. What the confinement says still reaches the parent's.
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  // A fault's dump goes into the file the parent gave, as no path can be opened from here on.
  write_dump_to(fcntl(kDumpDescriptor, F_GETFD) >= 0 ? kDumpDescriptor : -1);
  if (!confine_decoder_process()) {
    std::perror("veltrane-decoder: confinement");
    return 3;
  }
  // With the filter in place: a copy at the lowest free number, which is 2 once it is closed.
  std::fflush(stderr);
  if (nowhere >= 0) {
    close(STDERR_FILENO);
    fcntl(nowhere, F_DUPFD, STDERR_FILENO);
    close(nowhere);
  }
  std::thread(watch_runs).detach();
  std::vector<unsigned char> payload;
  for (;;) {
    Pending pending;
    if (!receive_request(payload, &pending)) continue;
    open_run(pending.request.run);
    serve(std::move(pending));
  }
}
