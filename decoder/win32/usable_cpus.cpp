// Windows: the processors in the process's affinity mask.
#include "usable_cpus.h"

#include <windows.h>

// Windows decodes in its own process: no parent's limit to take.
void limit_usable_cpus(int) {}

int usable_cpu_count() {
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) == 0) return 1;
  int cpus = 0;
  for (; process_mask != 0; process_mask &= process_mask - 1) ++cpus;
  return cpus > 0 ? cpus : 1;
}
