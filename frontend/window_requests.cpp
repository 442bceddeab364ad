#include "window_requests.h"

#include <utility>

WindowRequests::WindowRequests(WindowRequestTarget& window, std::function<void()> wake)
    : window_(&window), wake_(std::move(wake)) {}

void WindowRequests::show_cancel_button() {
  Request request{Kind::show_cancel_button, {}};
  make(request);
}

void WindowRequests::set_status_text(std::string text) {
  Request request{Kind::set_status_text, std::move(text)};
  make(request);
}

void WindowRequests::make(Request& request) {
  std::unique_lock lock(mutex_);
  if (window_ == nullptr) return;
  pending_.push_back(&request);
  // Woken under the lock so that window_gone() cannot return while a wake is still under way.
  if (wake_) wake_();
  finished_.wait(lock, [&] { return request.done || (window_ == nullptr && !request.taken); });
}

void WindowRequests::run_pending() {
  std::unique_lock lock(mutex_);
  while (window_ != nullptr && !pending_.empty()) {
    Request* request = pending_.front();
    pending_.pop_front();
    request->taken = true;
    WindowRequestTarget* window = window_;
    // The window is called without the lock: it may take its time, and requests arriving
    // meanwhile only queue up behind this one.
    lock.unlock();
    if (request->kind == Kind::show_cancel_button) {
      window->show_cancel_button();
    } else {
      window->set_status_text(request->text);
    }
    lock.lock();
    request->done = true;
    finished_.notify_all();
  }
}

void WindowRequests::window_gone() {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    window_ = nullptr;
    wake = std::move(wake_);
    wake_ = nullptr;
    pending_.clear();
  }
  finished_.notify_all();
  // `wake` may hold the window's own objects; released here, outside the lock.
}

bool WindowRequests::is_window_gone() const {
  std::lock_guard lock(mutex_);
  return window_ == nullptr;
}
