#!/bin/sh
# Runs one planted fault of planted_faults under ThreadSanitizer with the project's suppressions
# and passes only when the sanitizer reports it, naming the planted code: the suppressions
# cannot hide a fault of ours of that kind.
#
#   planted_fault_check.sh PROGRAM MODE SUPPRESSIONS
set -u
program="$1" mode="$2" suppressions="$3"
case "$mode" in
  race) kind="data race" frame="window_reads_progress" ;;
  lock-order) kind="lock-order-inversion" frame="bus_call_under_our_mutex" ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:exitcode=66:suppressions=$suppressions" \
  "$program" "$mode" >"$log" 2>&1
status=$?
if [ "$status" -ne 66 ] || ! grep -q "WARNING: ThreadSanitizer: $kind" "$log" ||
  ! grep -q "$frame" "$log"; then
  echo "FAIL: the planted $mode was not reported (status $status):" >&2
  cat "$log" >&2
  exit 1
fi
grep "WARNING: ThreadSanitizer" "$log"
echo "ok: the planted $mode was reported with the suppressions loaded"
