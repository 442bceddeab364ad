#!/bin/sh
# The suite under AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/), leaving out the
# tests labelled `crash` that fault on purpose (their crash filter and the sanitizer's own signal
# handlers would fight over the same faults), then the front-end and window tests (labels
# `frontend` and `window`, the end-to-end runs of the whole programs among them) and the engine's
# runs on two threads (label `engine_threads`) under ThreadSanitizer (build-tsan/), which builds
# only the test folders it runs, and with them the faults planted to prove that its suppressions
# hide none of ours. Each part prints how long it took.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

step() {  # title, then the command
  title="$1"
  shift
  start=$(date +%s)
  "$@"
  echo "== $title: $(($(date +%s) - start)) s"
}

# Line tables only (-g1): a report still names each frame's function, file and line, and full
# debug information made the instrumented builds take two to three times as long to compile.
build() {  # folder, optimisation, then options
  folder="$1"
  flags="$2 -g1 -DNDEBUG"
  shift 2
  cmake -S "$root" -B "$root/$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" \
    -DVELTRANE_BENCH=OFF -DVELTRANE_WERROR="${VELTRANE_WERROR:-OFF}" "$@" >/dev/null
  cmake --build "$root/$folder" -j "$jobs"
}

# No strict_string_checks: the X keyboard library hands strndup a buffer without a terminator
# (its length is right), which that check reports as an overflow in a system library.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# tests/tsan.supp names what lies inside Qt's own uninstrumented libraries, each with its reason;
# the runs on a real X server add tests/tsan-e2e.supp (the X platform plugin and libxcb).
tsan_options="halt_on_error=1:second_deadlock_stack=1"
export TSAN_OPTIONS="$tsan_options:suppressions=$root/tests/tsan.supp"

# AddressSanitizer at -O1, the level its makers advise; ThreadSanitizer at -O2, since its runs are
# the slow ones.
step "AddressSanitizer build" build build-asan -O1 -DVELTRANE_ASAN=ON
step "AddressSanitizer tests" \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -LE crash
step "ThreadSanitizer build" build build-tsan -O2 -DVELTRANE_TSAN=ON \
  "-DVELTRANE_TEST_FOLDERS=decoder-threads;frontend;packaging"
step "ThreadSanitizer tests" \
  ctest --test-dir "$root/build-tsan" --output-on-failure -j "$jobs" -L "frontend|window|engine_threads" -LE e2e
# The whole programs' runs after the rest, not beside the window's twenty-cycle ending test: both
# are slow under the sanitizer, and on two cores together they outlast their time limits. They
# alone meet a real X server.
cat "$root/tests/tsan.supp" "$root/tests/tsan-e2e.supp" >"$root/build-tsan/tsan-e2e-run.supp"
(
  export TSAN_OPTIONS="$tsan_options:suppressions=$root/build-tsan/tsan-e2e-run.supp"
  step "ThreadSanitizer end-to-end runs" \
    ctest --test-dir "$root/build-tsan" --output-on-failure -j "$jobs" -L e2e
)
