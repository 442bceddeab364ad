/*
 * Keeps one lock count for objects and other holders alike, so whichever releases last reaches the
 * same ending check in unlock().
 */
#include "app_lifetime.h"

#include <utility>

void AppLifetime::window_opened(std::function<void()> end) {
  end_window_ = std::move(end);
}

void AppLifetime::window_closed() {
  end_window_ = nullptr;
}

AppLifetime::ObjectId AppLifetime::add_object() {
  const ObjectId object = next_object_++;
  objects_.insert(object);
  lock();
  return object;
}

void AppLifetime::remove_object(ObjectId object) {
  // A repeated id must not release a lock that another holder took.
  if (objects_.erase(object) == 0) return;
  unlock();
}

void AppLifetime::lock() {
  ++locks_;
}

void AppLifetime::unlock() {
  if (locks_ == 0) return;
  // From 2 locks the first call leaves 1 and ends nothing; only the step to 0 can end.
  if (--locks_ == 0 && (!user_in_control_ || close_requested_)) last_lock_gone();
}

void AppLifetime::last_lock_gone() {
  // Copied: ending the window may call back into window_closed().
  if (end_window_) {
    const std::function<void()> end = end_window_;
    end();
  } else if (quit_) {
    quit_();
  }
}

bool AppLifetime::hide_for_close_request() {
  if (!close_request_hides()) return false;
  close_requested_ = true;
  return true;
}

bool AppLifetime::end_if_unused() {
  if (user_in_control_ || locks_ != 0) return false;
  last_lock_gone();
  return true;
}
