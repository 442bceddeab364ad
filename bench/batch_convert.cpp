// Converts the given files through the conversion worker in this one process, as the window
// does after a drop, and returns when the queue is empty. Usage: batch_convert a.opus b.opus ...
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include "conversion_event.h"
#include "conversion_queue.h"
#include "conversion_worker.h"
#include "window_requests.h"

namespace {

// Stands in for the window: carries out the worker's requests on this thread.
class HeadlessWindow : public WindowRequestTarget {
 public:
  void show_cancel_button() override {}
  void set_status_text(const std::string&) override {}
};

std::mutex wake_mutex;
std::condition_variable wake_signal;
bool wake_pending = false;

}  // namespace

int main(int argc, char** argv) {
  HeadlessWindow window;
  auto requests = std::make_shared<WindowRequests>(window, [] {
    std::lock_guard<std::mutex> lock(wake_mutex);
    wake_pending = true;
    wake_signal.notify_one();
  });
  ConversionEvent& event = create_conversion_event();
  if (!start_conversion_worker(requests)) return 1;
  for (int i = 1; i < argc; ++i) {
    if (!append_to_queue(argv[i])) std::fprintf(stderr, "not queued: %s\n", argv[i]);
  }
  event.set();
  while (queued_count() > 0) {
    std::unique_lock<std::mutex> lock(wake_mutex);
    wake_signal.wait_for(lock, std::chrono::milliseconds(5), [] { return wake_pending; });
    wake_pending = false;
    lock.unlock();
    requests->run_pending();
  }
  requests->window_gone();
  return 0;
}
