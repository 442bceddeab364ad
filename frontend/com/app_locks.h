// The application's locks: one per automation object alive and per client lock of the class
// factory. While any is held the program does not end on its own; when the last one goes and
// the user is not in control (the program was started to serve a client), the program ends.
//
// Kept apart from the COM classes so that a lifetime owner shared with the other platforms can
// take its place. Main thread only: every automation call arrives there.
#pragma once

#include <functional>

class AppLocks {
 public:
  void LockApp();
  void UnlockApp();
  int count() const { return m_count; }

  // False when the program was started with "Embedding" or "Automation".
  bool IsUserInControl() const { return m_userInControl; }
  void SetUserControl(bool user_in_control) { m_userInControl = user_in_control; }

  // Called when the last lock goes while the user is not in control.
  void SetOnLastUnlock(std::function<void()> on_last_unlock) {
    m_onLastUnlock = std::move(on_last_unlock);
  }

 private:
  int m_count = 0;
  bool m_userInControl = true;
  std::function<void()> m_onLastUnlock;
};

// The process's one instance.
AppLocks& app_locks();
