/*
 * Counts the locks; the unlock that leaves none runs the callback without user control.
 */
#include "app_locks.h"

void AppLocks::LockApp() {
  ++m_count;
}

void AppLocks::UnlockApp() {
  if (m_count > 0) --m_count;
  if (m_count > 0 || m_userInControl) return;
  if (m_onLastUnlock) m_onLastUnlock();
}

AppLocks& app_locks() {
  static AppLocks locks;
  return locks;
}
