// What the tests' own build of the decode loop lets a test decide. The shipped engine has none
// of it: only a build with VELTRANE_DECODE_LOOP_TEST_HOOKS defined carries these.
#pragma once

#include <cstdint>

struct DecodeLoopTestHooks {
  // 1 or 2: the run takes one thread, or two wherever the run allows them, whatever the
  // processors; 0: decided by the processors, as shipped.
  int threads = 0;
  // >= 0: after this many blocks the loop ends as if conversion_active had been found cleared.
  int64_t stop_after_block = -1;
  // Set by each run's decode loop: the threads it ran on (0 until a loop runs).
  int threads_used = 0;
};

// Initially from the environment (VELTRANE_TEST_DECODE_THREADS, VELTRANE_TEST_STOP_AFTER_BLOCK),
// so that a hooked program can be told from outside; a test may set it between runs.
extern DecodeLoopTestHooks decode_loop_test_hooks;
