#include "input_walker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "conversion_batch.h"
#include "conversion_event.h"
#include "conversion_queue.h"
#include "folder_walk.h"
#include "named_input.h"
#include "shared_state.h"
#include "thread_crash_stack.h"

namespace {

// A walk wakes the worker after this many files, so that a large folder starts converting while
// it is still being walked. A drop's files are otherwise queued before the worker wakes for
// them, so that the first file already shows its place among them.
constexpr size_t kWakeEveryFiles = 256;

void wake_worker() {
  if (ConversionEvent* wake = conversion_event()) wake->set();
}

// Counted before it is queued: the worker may begin it at once.
bool queue_found_file(const std::string& path) {
  if (!fits_queue(path)) return false;
  conversion_batch().file_queued();
  return append_to_queue(path);
}

// queue_input_path() without its last wake-up.
size_t queue_path(std::string_view path) {
  const std::string named(path);
  const NamedPathVerdict verdict = judge_named_path(named);
  if (verdict.action == NamedPathVerdict::pass_over) {
    conversion_batch().file_passed_over(named, verdict.reason);
    return 0;
  }
  if (verdict.action == NamedPathVerdict::queue) {
    if (queue_found_file(named)) return 1;
    conversion_batch().file_passed_over(named, kNameTooLong);
    return 0;
  }
  size_t queued = 0;
  walk_opus_files(named, [&](std::string found) {
    // A file found in a folder whose name is too long is passed over in silence, like the
    // folder's other files that are not converted.
    if (queue_found_file(found) && ++queued % kWakeEveryFiles == 0) wake_worker();
    return conversion_active.load();
  });
  return queued;
}

}  // namespace

size_t queue_input_path(std::string_view path) {
  const size_t queued = queue_path(path);
  if (queued > 0) wake_worker();
  return queued;
}

struct InputWalker::State {
  std::mutex mutex;
  std::condition_variable added;
  std::deque<std::vector<std::string>> drops;
  bool walking = false;
  bool started = false;
};

InputWalker::State& InputWalker::state() {
  // Leaked on purpose: the detached thread may still walk while the process ends.
  static State* const state = new State;
  return *state;
}

void InputWalker::add(std::vector<std::string> paths) {
  State& walker = state();
  {
    std::lock_guard lock(walker.mutex);
    walker.drops.push_back(std::move(paths));
    if (!walker.started) {
      try {
        std::thread([&walker] {
          install_thread_crash_stack();
          std::unique_lock lock(walker.mutex);
          for (;;) {
            walker.added.wait(lock, [&] { return !walker.drops.empty(); });
            std::vector<std::string> drop = std::move(walker.drops.front());
            walker.drops.pop_front();
            walker.walking = true;
            lock.unlock();
            size_t queued = 0;
            for (const std::string& path : drop) {
              // After a Cancel nothing more is queued; the drop is still dealt with, so the
              // walker goes idle.
              if (!conversion_active.load()) break;
              queued += queue_path(path);
            }
            if (queued > 0) wake_worker();
            lock.lock();
            walker.walking = false;
          }
        }).detach();
        walker.started = true;
      } catch (const std::system_error&) {
        // No thread to be had: walk here, on the caller's thread, rather than not at all.
        std::vector<std::string> drop = std::move(walker.drops.back());
        walker.drops.pop_back();
        for (const std::string& path : drop) queue_input_path(path);
        return;
      }
    }
  }
  walker.added.notify_one();
}

bool InputWalker::idle() {
  State& walker = state();
  std::lock_guard lock(walker.mutex);
  return walker.drops.empty() && !walker.walking;
}

InputWalker& input_walker() {
  static InputWalker walker;
  return walker;
}
