/*
 * Lets the worker sleep until there is work, with a flag that outlasts the notification, so a
 * set() made before wait() is not lost.
 */
#include "conversion_event.h"

#include <atomic>
#include <utility>

ConversionEvent::ConversionEvent(std::string label) : label_(std::move(label)) {}

void ConversionEvent::set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  signalled_.notify_all();
}

void ConversionEvent::reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

void ConversionEvent::wait() {
  std::unique_lock lock(mutex_);
  // The condition is checked before sleeping and after each wake-up, so a spurious wake-up does
  // not release the caller.
  signalled_.wait(lock, [this] { return set_; });
}

bool ConversionEvent::is_set() const {
  std::lock_guard lock(mutex_);
  return set_;
}

namespace {
std::atomic<ConversionEvent*> the_event{nullptr};
std::mutex creation_mutex;
}  // namespace

ConversionEvent& create_conversion_event() {
  // Makes the check and the store one step, so two callers cannot create two events.
  std::lock_guard lock(creation_mutex);
  ConversionEvent* event = the_event.load();
  if (event == nullptr) {
    // Leaked on purpose: the worker is never joined and may wait on it until the process ends.
    event = new ConversionEvent("ConversionEvent");
    the_event.store(event);
  }
  return *event;
}

ConversionEvent* conversion_event() {
  return the_event.load();
}
