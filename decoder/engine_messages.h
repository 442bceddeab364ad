// How the engine prints its messages: to standard error, and to the receiver of the run in
// progress on this thread (run_messages.h). Every message of the engine goes through here.
#pragma once

#include <cstdint>

#include "run_messages.h"

// Gives the runs on the calling thread `receiver` (nullptr: none) until the object ends. Another
// thread's messages never reach it.
class RunMessageScope {
 public:
  explicit RunMessageScope(RunMessageReceiver* receiver);
  ~RunMessageScope();
  RunMessageScope(const RunMessageScope&) = delete;
  RunMessageScope& operator=(const RunMessageScope&) = delete;

 private:
  RunMessageReceiver* previous_receiver_;
  bool previous_failure_said_;
};

// The receiver of the run in progress on the calling thread, or nullptr: a thread that does part
// of that run's work gives it to its own RunMessageScope.
RunMessageReceiver* current_run_receiver();

// Formatted output to standard error, the same bytes as fprintf(stderr, ...) writes.
void engine_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What perror(name) prints, for the errno value of the moment; errno is left as it was.
void engine_system_error(const char* name);

// The run fails for `reason`; only the first reason of a run reaches the receiver.
void engine_run_failed(RunFailure reason, int system_error);

// The run fails for `reason` (as engine_run_failed) and says why: a progress line still open is
// ended first, then the formatted words go out as engine_message's do.
void engine_fail(RunFailure reason, int system_error, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The same, in perror's words for `system_error` and `name` (engine_system_error).
void engine_fail_system(RunFailure reason, int system_error, const char* name);

// The run passed over damage in its input.
void engine_damage_passed_over();

// The run failed and left the file already at the output's name as it was.
void engine_older_file_kept();

// The run's dither draws if nothing goes wrong, said just before its decode loop.
void engine_draws_planned(uint64_t draws);
