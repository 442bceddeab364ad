// worker_scenarios: runs the worker in a process of its own for the cases that end it (Cancel)
// or end the process under it, since conversion_active stays cleared for the rest of a process.
//
//   worker_scenarios cancel-during-third F1 F2 F3 F4 F5   F3 long enough to be caught mid-file
//   worker_scenarios cancel-while-idle F1 F2 F3           F1 converted, Cancel, F2 F3 dropped
//   worker_scenarios cancelled-at-start F1                Cancel before the worker starts
//   worker_scenarios no-event F1                          the worker finds no event to wait on
//   worker_scenarios exit-mid-file F1                     main returns while F1 converts
//   worker_scenarios path-too-long F1                     a queued path one byte too long, which
//                                                         cut to fit would name F1
//   worker_scenarios batch P...                           files and folders queued as the window
//                                                         queues them, converted as one batch;
//                                                         also prints the batch's last word
//                                                         ("last TEXT") and its details
//                                                         ("details LINE" each)
//
// Prints, on stdout, each window request ("status TEXT", "cancel"), then what is left in the
// queue ("queued PATH") and the worker's result ("returned N"), and exits 0.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "conversion_batch.h"
#include "conversion_event.h"
#include "conversion_queue.h"
#include "conversion_worker.h"
#include "english_words.h"
#include "fake_window.h"
#include "input_walker.h"
#include "shared_state.h"

namespace {

void pause_briefly() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void drop(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (!append_to_queue(path)) std::exit(3);
  }
  conversion_event()->set();
}

void wait_until_queue_empty() {
  while (queued_count() != 0) pause_briefly();
}

// Waits until the decoder run now starting is inside its decode loop (it has set
// conversion_active again and read a block), so that clearing the flag stops it mid-file.
void wait_until_mid_file(const std::atomic<bool>& run_announced) {
  while (!run_announced.load()) pause_briefly();
  while (progress_decoded_samples.load() <= 0) pause_briefly();
}

void report(const FakeWindow& window, int returned) {
  for (const FakeWindow::Request& request : window.recorded()) {
    if (!request.on_window_thread) std::printf("off-thread ");
    if (request.kind == FakeWindow::Request::cancel_shown) {
      std::printf("cancel\n");
    } else {
      std::printf("status %s\n", request.text.c_str());
    }
  }
  std::lock_guard lock(queue_mutex());
  for (const std::string& path : conversion_queue()) std::printf("queued %s\n", path.c_str());
  std::printf("returned %d\n", returned);
}

}  // namespace

int main(int argc, char** argv) {
  // A hang must end this process rather than the test run.
  alarm(240);
  if (argc < 3) return 2;
  const std::string scenario = argv[1];
  const std::vector<std::string> files(argv + 2, argv + argc);

  FakeWindow window;
  if (scenario != "no-event") create_conversion_event();

  if (scenario == "exit-mid-file") {
    std::atomic<bool> announced{false};
    window.on_status_text([&](const std::string&) {
      progress_decoded_samples.store(-1);
      announced.store(true);
    });
    if (!start_conversion_worker(window.requests())) return 4;
    drop(files);
    wait_until_mid_file(announced);
    std::printf("mid-file\n");
    std::fflush(stdout);
    // Ends with the worker inside the decoder: the window goes, then the process.
    return 0;
  }

  int returned = -1;
  if (scenario == "path-too-long") {
    // The window never queues such a path; put it there behind the window's back.
    const size_t slash = files[0].rfind('/');
    std::string path = files[0].substr(0, slash + 1);
    const std::string name = files[0].substr(slash + 1);
    if ((kPathBufferBytes - 1 - path.size() - name.size()) % 2 != 0) path += "/";
    while (path.size() + name.size() < kPathBufferBytes - 1) path += "./";
    path += name;
    if (path.size() != kPathBufferBytes - 1 || access(path.c_str(), R_OK) != 0) return 5;
    {
      std::lock_guard lock(queue_mutex());
      conversion_queue().push_back(path + "x");
    }
    conversion_event()->set();
    std::thread worker([&] { returned = conversion_worker(window.requests()); });
    // Only reached when the copy let the path through: end the worker to report.
    wait_until_queue_empty();
    conversion_active.store(false);
    conversion_event()->set();
    worker.join();
  } else if (scenario == "cancelled-at-start") {
    conversion_active.store(false);
    drop(files);
    std::thread worker([&] { returned = conversion_worker(window.requests()); });
    worker.join();
  } else if (scenario == "no-event") {
    if (!append_to_queue(files[0])) return 3;
    std::thread worker([&] { returned = conversion_worker(window.requests()); });
    worker.join();
  } else if (scenario == "cancel-while-idle") {
    std::thread worker([&] { returned = conversion_worker(window.requests()); });
    drop({files[0]});
    wait_until_queue_empty();
    conversion_active.store(false);
    // A later drop still wakes the worker, which must end instead of converting.
    drop({files.begin() + 1, files.end()});
    worker.join();
  } else if (scenario == "cancel-during-third") {
    std::atomic<bool> third_announced{false};
    window.on_status_text([&](const std::string& text) {
      if (files.size() < 3 || files[2].size() < text.size() ||
          files[2].compare(files[2].size() - text.size(), text.size(), text) != 0) {
        return;
      }
      progress_decoded_samples.store(-1);
      third_announced.store(true);
    });
    std::thread worker([&] { returned = conversion_worker(window.requests()); });
    drop(files);
    wait_until_mid_file(third_announced);
    conversion_active.store(false);
    worker.join();
  } else if (scenario == "batch") {
    // Queued before the worker starts: each file's place is then shown against the whole batch
    // (in the window, the tick brings the place up to date while a walk goes on).
    for (const std::string& path : files) queue_input_path(path);
    if (!start_conversion_worker(window.requests())) return 4;
    conversion_event()->set();
    wait_until_queue_empty();
    const BatchResult result = conversion_batch().finish();
    std::printf("last %s\n", test_words::english(completion_words(result)).c_str());
    const std::string details = test_words::english_details(result);
    for (size_t start = 0; start < details.size();) {
      const size_t end = details.find('\n', start);
      std::printf("details %s\n", details.substr(start, end - start).c_str());
      start = end + 1;
    }
  } else {
    return 2;
  }
  report(window, returned);
  return 0;
}
