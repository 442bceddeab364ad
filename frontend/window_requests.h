// The worker's two requests to the main window, carried into the window's own thread.
//
// A request blocks the worker until the window's thread has carried it out, like a synchronous
// window message. Once the window is gone a request does nothing and returns at once, and a
// request still waiting then is released, so the end of the window never deadlocks with a worker
// that is asking for something.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

// Implemented by the window. Called on the window's own thread only.
class WindowRequestTarget {
 public:
  virtual void show_cancel_button() = 0;
  // The name of the file begun last (its place in the batch is the window's to add); UTF-8.
  virtual void set_status_text(const std::string& text) = 0;

 protected:
  ~WindowRequestTarget() = default;
};

class WindowRequests {
 public:
  // `wake` is called on the requesting thread whenever a request starts waiting; it must arrange
  // for run_pending() to be called soon on the window's thread (a queued call in the window's
  // event loop), without blocking and without calling back into this object.
  WindowRequests(WindowRequestTarget& window, std::function<void()> wake);
  WindowRequests(const WindowRequests&) = delete;
  WindowRequests& operator=(const WindowRequests&) = delete;

  // Any thread but the window's. Each returns once the window has carried it out, or at once
  // when the window is gone.
  void show_cancel_button();
  void set_status_text(std::string text);

  // Window thread: carries out every waiting request, in the order they were made.
  void run_pending();
  // Window thread, before the window goes away: `wake` and the window are forgotten, waiting
  // requests return without being carried out and later ones do nothing.
  void window_gone();
  bool is_window_gone() const;

 private:
  enum class Kind { show_cancel_button, set_status_text };
  struct Request {
    Kind kind;
    std::string text;
    bool taken = false;  // the window's thread is carrying it out: wait for `done` even if gone
    bool done = false;
  };
  void make(Request& request);

  mutable std::mutex mutex_;
  std::condition_variable finished_;
  WindowRequestTarget* window_;  // null once the window is gone
  std::function<void()> wake_;
  std::deque<Request*> pending_;  // each lives on its requester's stack until it returns
};
