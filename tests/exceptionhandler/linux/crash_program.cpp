// Faults on request, the way our programs might, so the tests can watch the crash filter from
// outside. It carries the crash handler exactly as our programs do.
//
//   crash_program MODE
//
// MODE: null-write, worker-null-write, large-frame, abort, stack-overflow, bad-copy, bad-format,
// two-threads, no-writer, version-tag, stray-snapshot-signal.
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "checked_routines.h"
#include "minidump_writer.h"
#include "sehexceptionhandler.h"

namespace {

int* volatile g_nowhere = nullptr;

[[gnu::noinline]] void write_through_null_pointer() {
  *g_nowhere = 42;
}

[[gnu::noinline]] void worker_writes_through_null_pointer() {
  *g_nowhere = 7;
}

[[gnu::noinline]] void give_up_with_abort() {
  abort();
}

// A frame as large as the engine's sample stage keeps (its working buffers), above a fault: the
// debugger must still walk past it to the caller.
[[gnu::noinline]] void hold_large_frame() {
  volatile char buffers[320 * 1024];
  buffers[0] = 1;
  write_through_null_pointer();
  buffers[sizeof buffers - 1] = buffers[0];
}

[[gnu::noinline]] void call_through_large_frame() {
  hold_large_frame();
  puts("not reached");
}

// Overflows the stack on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
[[gnu::noinline]] int recurse_without_end(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return recurse_without_end(depth + 1) + frame[0];
}
#pragma GCC diagnostic pop

[[gnu::noinline]] void copy_into_small_buffer() {
  char small[8];
  checked_copy(small, sizeof small, "a path that does not fit");
  puts(small);
}

[[gnu::noinline]] void format_into_small_buffer() {
  char small[8];
  checked_format(small, sizeof small, "%s/%s", "folder", "name.wav");
  puts(small);
}

std::atomic<int> g_ready{0};

[[gnu::noinline]] void racing_fault(int which) {
  g_ready.fetch_add(1);
  while (g_ready.load() < 2) {
  }
  *g_nowhere = which;
}

// Each thread we start gets its crash stack first thing, as the conversion worker does.
template <typename Work>
std::thread start_thread(Work work) {
  return std::thread([work] {
    install_thread_crash_stack();
    work();
  });
}

}  // namespace

int main(int argc, char** argv) {
  // No core files: the folder must hold only what the crash filter writes.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "null-write") {
    write_through_null_pointer();
  } else if (mode == "worker-null-write") {
    start_thread(worker_writes_through_null_pointer).join();
  } else if (mode == "large-frame") {
    call_through_large_frame();
  } else if (mode == "abort") {
    give_up_with_abort();
  } else if (mode == "stack-overflow") {
    start_thread([] { printf("%d\n", recurse_without_end(0)); }).join();
  } else if (mode == "main-stack-overflow") {
    printf("%d\n", recurse_without_end(0));
  } else if (mode == "bad-copy") {
    copy_into_small_buffer();
  } else if (mode == "bad-format") {
    format_into_small_buffer();
  } else if (mode == "two-threads") {
    std::thread first = start_thread([] { racing_fault(1); });
    std::thread second = start_thread([] { racing_fault(2); });
    first.join();
    second.join();
  } else if (mode == "no-writer") {
    g_miniDumpWriteDump = nullptr;
    write_through_null_pointer();
  } else if (mode == "stray-snapshot-signal") {
    // Outside a dump the writer's signal must pass unnoticed, on any thread.
    syscall(SYS_tgkill, getpid(), static_cast<pid_t>(syscall(SYS_gettid)),
            minidump_snapshot_signal());
    start_thread([] { raise(minidump_snapshot_signal()); }).join();
    printf("still running\n");
    return 0;
  } else if (mode == "version-tag") {
    printf("%s\n", BuildVersionTag().c_str());
    return 0;
  }
  fprintf(stderr, "crash_program: unknown mode \"%s\" or no fault\n", mode.c_str());
  return 2;
}
