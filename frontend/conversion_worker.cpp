#include "conversion_worker.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "checked_routines.h"
#include "conversion_batch.h"
#include "conversion_event.h"
#include "conversion_queue.h"
#include "decoder_main.h"
#include "decoder_process.h"
#include "dither.h"
#include "named_input.h"
#include "path_rules.h"
#include "run_log.h"
#include "shared_state.h"
#include "thread_crash_stack.h"

namespace {

// Whether the worker is inside a decoder run, and whether the program is ending. Never destroyed:
// the detached worker may still use it while the process ends.
struct RunState {
  std::mutex mutex;
  std::condition_variable run_ended;
  bool in_run = false;
  bool stopping = false;
};

RunState& run_state() {
  static RunState* const state = new RunState;
  return *state;
}

// False once the program is ending: then no run starts, so none can be cut off by the exit.
bool begin_run() {
  RunState& state = run_state();
  std::lock_guard lock(state.mutex);
  if (state.stopping || !conversion_active.load()) return false;
  state.in_run = true;
  return true;
}

void end_run() {
  RunState& state = run_state();
  {
    std::lock_guard lock(state.mutex);
    state.in_run = false;
  }
  state.run_ended.notify_all();
}

// Looked at again just before the run, since a file can change while it waits in the queue.
// Only a regular file is ever opened: a named pipe would hold the worker, and every file after
// it, for good. A path that cannot be looked at goes to the decoder, which says why it fails.
bool worth_a_run(const char* input_path, bool opus_name) {
  const PathKind kind = path_kind(input_path);
  if (kind == PathKind::other || kind == PathKind::folder) {
    conversion_batch().file_passed_over(input_path, kNotRegularFile);
    return false;
  }
  // Ogg audio is converted only when it holds Opus.
  if (!opus_name && ogg_opus_content(input_path) == OggOpusContent::other) {
    conversion_batch().file_passed_over(input_path, kNotOpusRecording);
    return false;
  }
  return true;
}

// Converts one Opus path (or Ogg audio holding Opus), or passes over any other. `output_path` holds
// the same path as `input_path` and becomes the output name.
// The recording's bytes are parsed in a confined process of their own, one per worker, started
// again after it dies.
struct Decoder {
  DecoderProcess process{decoding_program_beside_self()};
};

// Runs the engine on one file, whose output name the worker made: nothing but a regular file
// there is written. The run's words reach the session log and its progress the window's bar as
// they come; the dither generator goes on from where an accepted run left it, as from one run to
// the next in this process.
int decode_file(Decoder& decoder, char** arguments, int count, RunLog& log) {
  const std::vector<std::string> vector(arguments, arguments + count);
  RunEventsAsInProcess events(true);
  RelayedRun run(log, &events);
  run.start_seed = dither_noise_seed;
  const int status =
      decoder.process.run(vector, arguments[count - 2], arguments[count - 1], true, run);
  if (run.end_accepted) dither_noise_seed = run.end_seed;
  return status;
}

void deal_with_entry(WindowRequests& window, Decoder& decoder, char* input_path,
                     char* output_path) {
  const std::string_view path(output_path);
  const std::optional<size_t> dot = extension_dot(path);
  if (!dot) return;
  const bool opus_name = is_opus_extension(path, *dot);
  if (!opus_name && !is_ogg_audio_path(path)) return;
  if (!worth_a_run(input_path, opus_name)) return;

  const std::string_view name = display_name(path, *dot);
  // The window adds the file's place in the batch, in its own words.
  conversion_batch().file_started();
  window.set_status_text(std::string(name));
  make_output_name(output_path, *dot);

  char program_name[] = "Veltrane";
  char rate_option[] = "--rate";
  char rate[] = "16000";
  // Rebuilt for every run: the option scanner may reorder the vector it is given.
  char* arguments[] = {program_name, rate_option, rate, input_path, output_path, nullptr};
  if (conversion_active.load()) {
    window.show_cancel_button();
    if (!begin_run()) return;
    // A failed run is passed over like a finished one, but no longer in silence: the window's
    // last word names it, with why and with what the decoder said during this run (which also
    // reaches stderr). So does a file converted despite damage.
    RunLog log;
    const int status = decode_file(decoder, arguments, 5, log);
    end_run();
    if (status != 0) {
      conversion_batch().file_failed(input_path, log.failure_reason(), log.messages(),
                                     log.kept_older_file());
    } else if (log.damaged()) {
      conversion_batch().file_damaged(input_path, log.messages());
    }
  }
}

}  // namespace

int conversion_worker(std::shared_ptr<WindowRequests> window) {
  // A fault here, stack overflow included, must still reach the crash filter.
  install_thread_crash_stack();
  char input_path[kPathBufferBytes];
  char output_path[kPathBufferBytes];
  Decoder decoder;

  // The window shows the progress: the session log gets warnings and errors only.
  runs_quiet.store(true);
  window->show_cancel_button();
  if (!conversion_active.load()) return 0;

  for (;;) {
    ConversionEvent* event = conversion_event();
    if (event == nullptr) return 1;
    event->wait();
    event->reset();

    size_t size = queued_count();
    while (conversion_active.load() && size != 0) {
      {
        // The queue takes only paths that fit, so these copies never fail; if one ever did, the
        // bad argument ends the process with an error record rather than convert a cut path.
        std::lock_guard lock(queue_mutex());
        const std::string& front = conversion_queue().front();
        checked_copy(input_path, sizeof input_path, front.c_str());
        checked_copy(output_path, sizeof output_path, front.c_str());
      }
      deal_with_entry(*window, decoder, input_path, output_path);
      {
        std::lock_guard lock(queue_mutex());
        conversion_queue().pop_front();
      }
      size = queued_count();
    }

    size = queued_count();
    if (!conversion_active.load()) return 0;
    // Entries appended after the last look: the next wait returns at once for them.
    if (size > 0) event->set();
  }
}

bool start_conversion_worker(std::shared_ptr<WindowRequests> window) {
  try {
    std::thread(conversion_worker, std::move(window)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

bool stop_conversion_worker(std::chrono::milliseconds limit) {
  RunState& state = run_state();
  std::unique_lock lock(state.mutex);
  state.stopping = true;
  // Under the lock, so that a run cannot begin between this and the look at in_run. Nothing sets
  // the flag again.
  conversion_active.store(false);
  return state.run_ended.wait_for(lock, limit, [&] { return !state.in_run; });
}
