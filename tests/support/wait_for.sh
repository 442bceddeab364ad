# Sourced by the end-to-end test scripts (bash).
# wait_for SECONDS COMMAND [ARGUMENT...]: polls COMMAND every 20 ms until it succeeds, for
# SECONDS of the clock (a poll may itself be slow on a loaded machine); its output is dropped.
wait_for() {
  # Bash counts whole seconds: one more, so the wait is never shorter than asked.
  local deadline=$((SECONDS + $1 + 1))
  shift
  while ! "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.02
  done
}
