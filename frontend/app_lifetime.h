// What keeps the program alive, in one place: the automation objects that clients hold (each with
// an application lock), any other application locks, whether the user is in control, and whether
// the main window exists.
//
// The window asks it what a close request does; the automation objects tell it when they come and
// go. No object points at the window and the window at no object, so either may go first. When the
// last lock goes while the user is not in control (the program was started for a client), it ends
// the window, or the program when there is no window. Toolkit-free: each platform's window and
// automation server call it on their user-interface thread, and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>

class AppLifetime {
 public:
  using ObjectId = std::uint64_t;

  AppLifetime() = default;
  AppLifetime(const AppLifetime&) = delete;
  AppLifetime& operator=(const AppLifetime&) = delete;

  // False when the program was started by the bus (or COM) for a client: then the last lock's
  // going ends it.
  void set_user_in_control(bool user_in_control) { user_in_control_ = user_in_control; }
  bool user_in_control() const { return user_in_control_; }

  // `quit` ends the program when it has no window. Called at most once per last lock.
  void set_quit(std::function<void()> quit) { quit_ = std::move(quit); }

  // The main window exists from window_opened() to window_closed(); `end` ends its run.
  void window_opened(std::function<void()> end);
  void window_closed();
  bool has_window() const { return static_cast<bool>(end_window_); }

  // One automation object made for a client: it takes a lock and makes close requests hide the
  // window until it goes. Each id is removed once; an unknown id is passed over.
  ObjectId add_object();
  void remove_object(ObjectId object);
  std::size_t object_count() const { return objects_.size(); }

  // Application locks other than the objects'.
  void lock();
  void unlock();
  int lock_count() const { return locks_; }

  // For a program started for a client that has made no object (the bus starts the program for
  // any message to its name, an introspection too): ends it as the last lock would, when the user
  // is not in control and nothing holds it. True when it did.
  bool end_if_unused();

  // A close request (OK, Cancel, the close box) only hides the window while a client holds an
  // object; otherwise it ends the window.
  bool close_request_hides() const { return !objects_.empty(); }
  // The window's answer to a close request: true when it only hides (as close_request_hides()).
  // A request that only hid the window is kept: the window then ends when the last lock goes,
  // also when the user is in control (a window the user started, or one the user took over from
  // the bus), which nobody could end any more once it is hidden.
  bool hide_for_close_request();
  bool close_requested() const { return close_requested_; }

 private:
  void last_lock_gone();

  std::set<ObjectId> objects_;
  ObjectId next_object_ = 1;
  int locks_ = 0;
  bool user_in_control_ = true;
  bool close_requested_ = false;
  std::function<void()> end_window_;
  std::function<void()> quit_;
};
