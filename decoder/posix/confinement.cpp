// The decoding process's confinement: no_new_privs, a Landlock ruleset that handles every
// file-system right of the kernel and grants none, a seccomp allow-list, and an address-space
// limit.
#include "confinement.h"

#include <errno.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// Rights newer than some system headers; the kernel's ABI version says which it knows.
constexpr uint64_t kFsTruncate = 1ULL << 14;        // ABI 3
constexpr uint64_t kFsIoctlDevice = 1ULL << 15;     // ABI 5
constexpr uint64_t kNetBindTcp = 1ULL << 0;         // ABI 4
constexpr uint64_t kNetConnectTcp = 1ULL << 1;      // ABI 4
constexpr uint64_t kScopeAbstractUnix = 1ULL << 0;  // ABI 6
constexpr uint64_t kScopeSignal = 1ULL << 1;        // ABI 6

// The ruleset's attributes as the newest ABI lays them out; older kernels read a prefix.
struct RulesetAttributes {
  uint64_t handled_access_fs;
  uint64_t handled_access_net;
  uint64_t scoped;
};

// Everything handled and no rule: no path can be opened, made, removed or executed.
// 1 done, 0 not in this kernel, -1 failed.
int restrict_file_system() {
  const long abi =
      syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) return 0;
  RulesetAttributes attributes = {};
  attributes.handled_access_fs = (1ULL << 13) - 1;  // execute .. make symbolic link
  if (abi >= 2) attributes.handled_access_fs |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) attributes.handled_access_fs |= kFsTruncate;
  if (abi >= 5) attributes.handled_access_fs |= kFsIoctlDevice;
  size_t size = sizeof attributes.handled_access_fs;
  if (abi >= 4) {
    attributes.handled_access_net = kNetBindTcp | kNetConnectTcp;
    size = offsetof(RulesetAttributes, scoped);
  }
  if (abi >= 6) {
    attributes.scoped = kScopeAbstractUnix | kScopeSignal;
    size = sizeof attributes;
  }
  const long ruleset = syscall(SYS_landlock_create_ruleset, &attributes, size, 0);
  if (ruleset < 0) return -1;
  const long restricted = syscall(SYS_landlock_restrict_self, ruleset, 0);
  close(static_cast<int>(ruleset));
  return restricted == 0 ? 1 : -1;
}

// The calls a decode makes: reading and writing the descriptors it was given, memory, threads
// of its own, time, signals to itself, and its channel. Opening a path is refused (the stream
// library may try); anything else ends the process, with a dump.
const int kAllowed[] = {
    SCMP_SYS(read),
    SCMP_SYS(write),
    SCMP_SYS(readv),
    SCMP_SYS(writev),
    SCMP_SYS(pread64),
    SCMP_SYS(pwrite64),
    SCMP_SYS(lseek),
    SCMP_SYS(fstat),
    SCMP_SYS(newfstatat),
    SCMP_SYS(statx),
    SCMP_SYS(close),
    SCMP_SYS(fcntl),
    SCMP_SYS(ftruncate),
    SCMP_SYS(fsync),
    SCMP_SYS(fdatasync),
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mremap),
    SCMP_SYS(mprotect),
    SCMP_SYS(brk),
    SCMP_SYS(madvise),
    SCMP_SYS(futex),
    SCMP_SYS(set_robust_list),
    SCMP_SYS(get_robust_list),
    SCMP_SYS(rseq),
    SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity),
    SCMP_SYS(getrandom),
    SCMP_SYS(prlimit64),
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(sigaltstack),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
    SCMP_SYS(clock_gettime),
    SCMP_SYS(clock_getres),
    SCMP_SYS(clock_nanosleep),
    SCMP_SYS(nanosleep),
    SCMP_SYS(gettimeofday),
    SCMP_SYS(getpid),
    SCMP_SYS(gettid),
    SCMP_SYS(getppid),
    SCMP_SYS(sendmsg),
    SCMP_SYS(recvmsg),
    SCMP_SYS(sendto),
    SCMP_SYS(recvfrom),
    SCMP_SYS(poll),
    SCMP_SYS(ppoll),
    SCMP_SYS(restart_syscall),
    SCMP_SYS(membarrier),
};

// The sanitizers' run-time makes calls of its own that no list can foresee (the leak checker
// stops threads from a clone of its own with ptrace, reads /proc): their builds allow what is not
// named here, and still end the process on what a taken-over decoder would want first. Landlock
// keeps their opens and programs away from the file system all the same.
const int kSanitizerForbidden[] = {
    SCMP_SYS(socket),   SCMP_SYS(socketpair), SCMP_SYS(connect), SCMP_SYS(bind),
    SCMP_SYS(listen),   SCMP_SYS(accept),     SCMP_SYS(accept4), SCMP_SYS(execve),
    SCMP_SYS(execveat), SCMP_SYS(fork),       SCMP_SYS(vfork),
};

#if defined(VELTRANE_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// 1 done, 0 not in this kernel, -1 failed.
int filter_system_calls() {
  if (prctl(PR_GET_SECCOMP, 0, 0, 0, 0) < 0 && errno == EINVAL) return 0;
  // A call not listed is never made: it raises SIGSYS, whose crash filter writes the process's
  // dump and ends it with the signal. Code that took the process over and caught the signal
  // itself would gain nothing: the call was still not made.
  scmp_filter_ctx filter = seccomp_init(kSanitized ? SCMP_ACT_ALLOW : SCMP_ACT_TRAP);
  if (filter == nullptr) return -1;
  int failed = 0;
  if (kSanitized) {
    for (const int call : kSanitizerForbidden)
      failed |= seccomp_rule_add(filter, SCMP_ACT_KILL_PROCESS, call, 0);
  } else {
    for (const int call : kAllowed) failed |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
    // The C library asks whether a character device it writes to is a terminal: it is not.
    failed |= seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOTTY), SCMP_SYS(ioctl), 1,
                               SCMP_A1(SCMP_CMP_EQ, TCGETS));
    // Threads of its own only: a new process would be out of the parent's sight.
    failed |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                               SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
    // clone3's flags are behind a pointer, which a filter cannot read: the C library then falls
    // back on clone.
    failed |= seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    failed |= seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(open), 0);
    failed |= seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(openat), 0);
    // abort() and raise() signal the process itself, nothing else.
    const scmp_datum_t self = static_cast<scmp_datum_t>(getpid());
    failed |=
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_EQ, self));
    // The crash dump: the thread list from the folder opened before confining, and the
    // process's own memory read through the kernel, so that a bad address fails a read only.
    failed |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(getdents64), 0);
    failed |= seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(process_vm_readv), 1,
                               SCMP_A0(SCMP_CMP_EQ, self));
  }
  if (failed == 0) failed = seccomp_load(filter);
  seccomp_release(filter);
  return failed == 0 ? 1 : -1;
}

// Room for the decode's buffers, the stream library's and a second thread's stack and heap.
constexpr rlim_t kAddressSpace = rlim_t{1} << 30;

}  // namespace

bool confine_decoder_process() {
  // Needed by both Landlock and an unprivileged filter; also no set-user-ID program could help.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  // The sanitizers reserve terabytes of address space.
  if (!kSanitized) {
    const rlimit limit = {kAddressSpace, kAddressSpace};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return false;
  }
  const int landlock = restrict_file_system();
  if (landlock < 0) return false;
  if (landlock == 0) {
    std::fputs(
        "veltrane-decoder: this kernel has no Landlock; the file system is not fenced off.\n",
        stderr);
  }
  const int filter = filter_system_calls();
  if (filter < 0) return false;
  if (filter == 0) {
    std::fputs("veltrane-decoder: this kernel has no seccomp; system calls are not filtered.\n",
               stderr);
  }
  return true;
}
