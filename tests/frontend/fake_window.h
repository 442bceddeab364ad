// A stand-in for the main window: its own thread runs the requests the worker makes, as the
// window's event loop would, and records them in order.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "conversion_batch.h"
#include "english_words.h"
#include "window_requests.h"

class FakeWindow : public WindowRequestTarget {
 public:
  struct Request {
    enum Kind { cancel_shown, status_text } kind;
    std::string text;       // status text, UTF-8
    bool on_window_thread;  // carried out on the window's own thread
    bool operator==(const Request&) const = default;
  };

  FakeWindow()
      : requests_(std::make_shared<WindowRequests>(*this, [this] { wake(); })),
        thread_([this] { event_loop(); }) {}

  ~FakeWindow() {
    requests_->window_gone();
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    woken_.notify_all();
    thread_.join();
  }

  // What the worker gets: outlives this window, as a real worker outlives the real window.
  std::shared_ptr<WindowRequests> requests() const { return requests_; }

  // Runs on the window's thread, after recording, while the worker waits for the request.
  void on_status_text(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(mutex_);
    status_hook_ = std::move(hook);
  }

  std::vector<Request> recorded() const {
    std::lock_guard lock(mutex_);
    return recorded_;
  }
  void forget_recorded() {
    std::lock_guard lock(mutex_);
    recorded_.clear();
  }

  // A busy window: requests wait until resume().
  void pause() {
    std::lock_guard lock(mutex_);
    paused_ = true;
  }
  void resume() {
    {
      std::lock_guard lock(mutex_);
      paused_ = false;
    }
    woken_.notify_all();
  }
  // Blocks until a request has woken the window (it may still be waiting on a paused window).
  void wait_for_wake() {
    std::unique_lock lock(mutex_);
    woken_.wait(lock, [this] { return wakes_ > 0; });
  }

  void show_cancel_button() override {
    record({Request::cancel_shown, {}, std::this_thread::get_id() == thread_.get_id()});
  }

  // As a window does: the name the worker gives, then the place of the file begun last, here in
  // English.
  void set_status_text(const std::string& name) override {
    std::string text = name;
    if (const std::optional<Words> place = batch_place_words(conversion_batch().last_started())) {
      // Appended in two steps: a literal joined to a temporary trips a false -Wrestrict in GCC 12.
      text += ' ';
      text += test_words::english(*place);
    }
    record({Request::status_text, text, std::this_thread::get_id() == thread_.get_id()});
    std::function<void(const std::string&)> hook;
    {
      std::lock_guard lock(mutex_);
      hook = status_hook_;
    }
    if (hook) hook(text);
  }

 private:
  void record(Request request) {
    std::lock_guard lock(mutex_);
    recorded_.push_back(std::move(request));
  }

  void wake() {
    {
      std::lock_guard lock(mutex_);
      ++wakes_;
      pending_ = true;
    }
    woken_.notify_all();
  }

  void event_loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      woken_.wait(lock, [this] { return closing_ || (pending_ && !paused_); });
      if (closing_) return;
      pending_ = false;
      lock.unlock();
      requests_->run_pending();
      lock.lock();
    }
  }

  mutable std::mutex mutex_;
  std::condition_variable woken_;
  bool pending_ = false;
  bool paused_ = false;
  bool closing_ = false;
  int wakes_ = 0;
  std::vector<Request> recorded_;
  std::function<void(const std::string&)> status_hook_;
  std::shared_ptr<WindowRequests> requests_;
  std::thread thread_;  // last: starts once everything above is ready
};
