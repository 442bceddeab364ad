// Linux: the affinity mask, then the cgroup v2 `cpu.max` quota of the process's group and of
// every group above it, since the tightest of them is what the scheduler enforces.
#include "usable_cpus.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Processors allowed by the affinity mask; 0 when the system does not say.
int affinity_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return CPU_COUNT(&set);
}

// The process's group in the unified (v2) hierarchy, from the "0::" line; empty when none.
std::string unified_group() {
  FILE* file = std::fopen("/proc/self/cgroup", "r");
  if (file == nullptr) return {};
  std::string group;
  char line[4096];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strncmp(line, "0::", 3) != 0) continue;
    group = line + 3;
    while (!group.empty() && (group.back() == '\n' || group.back() == '\r')) group.pop_back();
    break;
  }
  std::fclose(file);
  return group;
}

// The quota in processors from one group's cpu.max ("max PERIOD" or "QUOTA PERIOD"); < 0 when
// the group has none or cannot be read.
double group_quota(const std::string& folder) {
  FILE* file = std::fopen((folder + "/cpu.max").c_str(), "r");
  if (file == nullptr) return -1.0;
  char quota[32] = {};
  long long period = 0;
  const int fields = std::fscanf(file, "%31s %lld", quota, &period);
  std::fclose(file);
  if (fields != 2 || period <= 0 || std::strcmp(quota, "max") == 0) return -1.0;
  const long long amount = std::atoll(quota);
  if (amount <= 0) return -1.0;
  return static_cast<double>(amount) / static_cast<double>(period);
}

// The smallest quota on the way from the process's group up to the root; < 0 when none.
double quota_cpus() {
  const std::string root = "/sys/fs/cgroup";
  std::string group = unified_group();
  if (group.empty() || group[0] != '/') return -1.0;
  double tightest = -1.0;
  for (;;) {
    const double quota = group_quota(root + (group == "/" ? std::string() : group));
    if (quota > 0.0 && (tightest < 0.0 || quota < tightest)) tightest = quota;
    if (group == "/" || group.empty()) break;
    const size_t slash = group.find_last_of('/');
    group = slash == 0 ? "/" : group.substr(0, slash);
  }
  return tightest;
}

std::atomic<int> g_parent_limit{0};

}  // namespace

void limit_usable_cpus(int count) {
  g_parent_limit.store(count);
}

int usable_cpu_count() {
  int cpus = affinity_cpus();
  if (cpus <= 0) cpus = 1;
  // The parent read the quota already; this process could not.
  if (const int limit = g_parent_limit.load(); limit > 0) return std::min(cpus, limit);
  const double quota = quota_cpus();
  // A quota of 1.4 processors leaves too little for a second busy thread; 1.5 is worth it.
  if (quota > 0.0) cpus = std::min(cpus, static_cast<int>(quota + 0.5));
  return std::max(cpus, 1);
}
