// veltrane-decoder.exe: the confined process that decodes for the window. Started suspended by
// its parent with a restricted token at low integrity, inside a job; it inherits only its two
// pipes, the file its crash dump would go to and standard error, whose values its command line
// gives. It hardens itself further before it reads a request, then decodes one run after another
// from the file handles each request brings.
//
//   veltrane-decoder.exe --serve REQUESTS RECORDS DUMP   (DUMP 0: none)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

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

#include "decoder_main.h"
#include "decoder_pipes.h"
#include "decoder_serving.h"
#include "dither.h"
#include "sehexceptionhandler.h"
#include "shared_state.h"
#include "usable_cpus.h"

#if defined(VELTRANE_HOSTILE_DECODER)
#include "hostile_actions_win32.h"
#include "hostile_lies.h"
#endif

namespace {

HANDLE requests_pipe = INVALID_HANDLE_VALUE;
HANDLE records_pipe = INVALID_HANDLE_VALUE;

// Records come from both threads; each goes out whole.
std::mutex& send_mutex() {
  static std::mutex* const mutex = new std::mutex;
  return *mutex;
}

void send(ChannelRecord kind, const std::vector<unsigned char>& payload) {
  std::lock_guard lock(send_mutex());
  pipe_send(records_pipe, kind, payload.data(), payload.size());
}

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
};

Requests& requests() {
  static Requests* const all = new Requests;
  return *all;
}

RunStops& run_stops() {
  static RunStops* const stops = new RunStops;
  return *stops;
}

// Runs received and not yet ended: while there are none, the reader sleeps until the parent
// writes.
std::atomic<int> runs_open{0};

// The run the decoding thread serves, for its progress: under the send lock, so that nothing of
// a run is sent after its end.
struct Serving {
  bool open = false;
  uint32_t run = 0;
  ProgressSender progress;
};
Serving serving;

// The run's progress as the engine keeps it, for the parent to keep the same way. Called with
// the send lock held.
void send_progress_locked(bool even_unchanged) {
  if (!serving.open) return;
  std::vector<unsigned char> payload;
  if (serving.progress.next(serving.run, even_unchanged, &payload))
    pipe_send(records_pipe, ChannelRecord::kProgress, payload.data(), payload.size());
}

void send_progress() {
  std::lock_guard lock(send_mutex());
  send_progress_locked(false);
}

// A descriptor of the run time's for a handle the parent put into this process; -1, with the
// handle closed, when there is none to be had.
int descriptor_of(uint64_t value, int flags) {
  const auto handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
  if (handle == nullptr) return -1;
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (descriptor < 0) CloseHandle(handle);
  return descriptor;
}

// The one reader of the requests: runs go to the decoding thread, a stop ends the run it names,
// and a parent that is gone ends the process. Sends progress while a run is open, and only when
// there is some: a run that stops making progress goes silent for the watchdog.
void read_requests() {
  std::vector<unsigned char> message;
  for (;;) {
    // While a run is open, a look every 50 ms, so that its progress goes out between requests.
    while (runs_open.load() > 0) {
      DWORD waiting = 0;
      if (!PeekNamedPipe(requests_pipe, nullptr, 0, nullptr, &waiting, nullptr)) _exit(0);
      if (waiting > 0) break;
      Sleep(50);
      send_progress();
    }
    const long size = pipe_receive(requests_pipe, &message);
    if (size == 0) _exit(0);
    if (size < 0) _exit(2);
    const auto kind = static_cast<ChannelRecord>(message[0]);
    uint32_t stopped = 0;
    if (kind == ChannelRecord::kStop &&
        decode_stop(message.data() + 1, static_cast<size_t>(size) - 1, &stopped)) {
      run_stops().stop(stopped);
    } else if (kind == ChannelRecord::kRun) {
      uint64_t handles[2];
      if (static_cast<size_t>(size) < 1 + sizeof handles) _exit(2);
      std::memcpy(handles, message.data() + 1, sizeof handles);
      Pending pending;
      if (!decode_request(message.data() + 1 + sizeof handles,
                          static_cast<size_t>(size) - 1 - sizeof handles, &pending.request) ||
          pending.request.run == 0) {
        _exit(2);
      }
      pending.input = descriptor_of(handles[0], _O_RDONLY);
      pending.output = descriptor_of(handles[1], _O_WRONLY);
      runs_open.fetch_add(1);
      std::lock_guard lock(requests().mutex);
      requests().queue.push_back(std::move(pending));
      requests().arrived.notify_one();
    } else {
      _exit(2);
    }
  }
}

void serve(Pending pending) {
  const uint32_t run = pending.request.run;
  run_stops().begin(run);
  {
    std::lock_guard lock(send_mutex());
    serving.open = true;
    serving.run = run;
    serving.progress.begin();
  }
#if defined(VELTRANE_HOSTILE_DECODER)
  const std::vector<std::string>& arguments = pending.request.arguments;
  const char* input_name = arguments.size() >= 2 ? arguments[arguments.size() - 2].c_str() : "";
  act_hostile(input_name, pending.output);
  const HostileLie lie = hostile_lie(input_name);
  lie_before(lie, run, send);
  RecordForwarder forwarder(send, lie_number(lie, run));
#else
  RecordForwarder forwarder(send, run);
#endif
  const RunEnd end = serve_request(pending.request, pending.input, pending.output, forwarder);
  {
    std::lock_guard lock(send_mutex());
    send_progress_locked(true);
#if defined(VELTRANE_HOSTILE_DECODER)
    const std::vector<unsigned char> payload = lie_end(lie, run, end);
#else
    const std::vector<unsigned char> payload = encode_end(run, end);
#endif
    pipe_send(records_pipe, ChannelRecord::kEnd, payload.data(), payload.size());
    serving.open = false;
  }
  run_stops().end();
  runs_open.fetch_sub(1);
}

using SetMitigation = BOOL(WINAPI*)(PROCESS_MITIGATION_POLICY policy, void* value, SIZE_T size);

// What the process gives up of its own before it reads a recording: code made at run time, the
// system's extension points (hooks and injected libraries), libraries from the network or of low
// integrity. A system that refuses one is said once on standard error; the rest still holds.
void harden() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  const auto set = reinterpret_cast<SetMitigation>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetProcessMitigationPolicy")));
  if (set == nullptr) {
    std::fputs("veltrane-decoder: this system sets no mitigation policies.\n", stderr);
    return;
  }
  PROCESS_MITIGATION_DYNAMIC_CODE_POLICY dynamic_code = {};
  dynamic_code.ProhibitDynamicCode = 1;
  PROCESS_MITIGATION_EXTENSION_POINT_DISABLE_POLICY extension_points = {};
  extension_points.DisableExtensionPoints = 1;
  PROCESS_MITIGATION_IMAGE_LOAD_POLICY image_load = {};
  image_load.NoRemoteImages = 1;
  image_load.NoLowMandatoryLabelImages = 1;
  const struct {
    PROCESS_MITIGATION_POLICY policy;
    void* value;
    SIZE_T size;
    const char* name;
  } policies[] = {
      {ProcessDynamicCodePolicy, &dynamic_code, sizeof dynamic_code, "dynamic code"},
      {ProcessExtensionPointDisablePolicy, &extension_points, sizeof extension_points,
       "extension points"},
      {ProcessImageLoadPolicy, &image_load, sizeof image_load, "image load"},
  };
  for (const auto& policy : policies) {
    if (!set(policy.policy, policy.value, policy.size)) {
      std::fprintf(stderr, "veltrane-decoder: the system refused the %s policy (error %lu).\n",
                   policy.name, GetLastError());
    }
  }
}

HANDLE handle_argument(const char* text) {
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::strtoull(text, nullptr, 10)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || std::strcmp(argv[1], "--serve") != 0) {
    std::fputs("veltrane-decoder is started by Veltrane's programs, not by hand.\n", stderr);
    return 2;
  }
  requests_pipe = handle_argument(argv[2]);
  records_pipe = handle_argument(argv[3]);
  // A fault's dump goes into the file the parent gave, as this process may create none.
  const HANDLE dump = handle_argument(argv[4]);
  write_dump_to(dump != nullptr ? dump : INVALID_HANDLE_VALUE);
  harden();
  // From here on the runs' messages reach the parent's standard error through it, over the pipe:
  // what the engine also writes to standard error goes nowhere.
  std::fflush(stderr);
  const int nowhere = _open("NUL", _O_WRONLY | _O_BINARY);
  if (nowhere >= 0) {
    _dup2(nowhere, _fileno(stderr));
    _close(nowhere);
  }
  std::thread(read_requests).detach();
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
