#include <sys/resource.h>

#include <cerrno>

#include "audio_device_platform.h"

// High priority is a nice value of -10: ahead of ordinary work, so the device is fed in time.
// Linux keeps nice values per thread; the decoder's thread is raised here and the device's
// thread, started after it, inherits the value. Never lowered; without the privilege nothing
// changes.
void raise_process_priority() {
  constexpr int kHighPriorityNice = -10;
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, 0);
  if (errno == 0 && current > kHighPriorityNice) {
    (void)setpriority(PRIO_PROCESS, 0, kHighPriorityNice);
  }
}
