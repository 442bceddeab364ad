/*
 * Sets both dispositions for the whole process, replacing the default of termination.
 */
#include "write_failure_signals.h"

#include <csignal>

void ignore_write_failure_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}
