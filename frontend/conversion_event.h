// The worker's wake-up: a manual-reset event. Once set it stays set, releasing every wait, until
// someone resets it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

class ConversionEvent {
 public:
  explicit ConversionEvent(std::string label);
  ConversionEvent(const ConversionEvent&) = delete;
  ConversionEvent& operator=(const ConversionEvent&) = delete;

  void set();
  void reset();
  // Blocks, without a time limit, until the event is set; returns at once when it already is.
  // Leaves the event set.
  void wait();
  bool is_set() const;
  const std::string& label() const { return label_; }

 private:
  const std::string label_;
  mutable std::mutex mutex_;
  std::condition_variable signalled_;
  bool set_ = false;
};

// The process's one event, labelled "ConversionEvent", created not set by the window before it
// starts the worker. Later calls return the same event untouched. It is never destroyed, so a
// worker still waiting on it when the process ends waits on a live object.
ConversionEvent& create_conversion_event();

// The event once created; null before that (the worker then has nothing to wait on).
ConversionEvent* conversion_event();
