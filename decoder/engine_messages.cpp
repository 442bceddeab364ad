#include "engine_messages.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "stream_report.h"

namespace {

// Per thread: a run and its messages belong to the thread that runs it, so whatever another
// thread prints meanwhile stays out of this run's receiver.
thread_local RunMessageReceiver* t_receiver = nullptr;
thread_local bool t_failure_said = false;

void deliver(const char* text, size_t length) {
  std::fwrite(text, 1, length, stderr);
  // Where standard error is buffered (a Windows program's, into a file or pipe), a message
  // still reaches the log when it is said, not when the program ends.
  std::fflush(stderr);
  if (t_receiver != nullptr) t_receiver->message({text, length});
}

}  // namespace

RunMessageScope::RunMessageScope(RunMessageReceiver* receiver)
    : previous_receiver_(t_receiver), previous_failure_said_(t_failure_said) {
  t_receiver = receiver;
  t_failure_said = false;
}

RunMessageScope::~RunMessageScope() {
  t_receiver = previous_receiver_;
  t_failure_said = previous_failure_said_;
}

RunMessageReceiver* current_run_receiver() {
  return t_receiver;
}

namespace {

void engine_message_v(const char* format, va_list arguments) {
  // Most messages fit here; a long path is formatted on the heap.
  char text[512];
  va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(text, sizeof text, format, arguments);
  if (length < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(length) < sizeof text) {
    va_end(again);
    deliver(text, static_cast<size_t>(length));
    return;
  }
  const size_t size = static_cast<size_t>(length) + 1;
  const std::unique_ptr<char[]> long_text(new (std::nothrow) char[size]);
  if (long_text == nullptr) {
    // Out of memory: standard error still gets the message; the receiver cannot.
    std::vfprintf(stderr, format, again);
    va_end(again);
    return;
  }
  std::vsnprintf(long_text.get(), size, format, again);
  va_end(again);
  deliver(long_text.get(), static_cast<size_t>(length));
}

}  // namespace

void engine_message(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  engine_message_v(format, arguments);
  va_end(arguments);
}

void engine_system_error(const char* name) {
  const int error = errno;
  const char* text = std::strerror(error);
  // perror's own form: no name, no colon.
  if (name != nullptr && name[0] != '\0') {
    engine_message("%s: %s\n", name, text);
  } else {
    engine_message("%s\n", text);
  }
  errno = error;
}

void engine_run_failed(RunFailure reason, int system_error) {
  if (t_failure_said) return;
  t_failure_said = true;
  if (t_receiver != nullptr) t_receiver->failed(reason, system_error);
}

void engine_fail(RunFailure reason, int system_error, const char* format, ...) {
  engine_run_failed(reason, system_error);
  end_progress_line();
  va_list arguments;
  va_start(arguments, format);
  engine_message_v(format, arguments);
  va_end(arguments);
}

void engine_fail_system(RunFailure reason, int system_error, const char* name) {
  engine_run_failed(reason, system_error);
  end_progress_line();
  errno = system_error;
  engine_system_error(name);
}

void engine_damage_passed_over() {
  if (t_receiver != nullptr) t_receiver->damage_passed_over();
}

void engine_older_file_kept() {
  if (t_receiver != nullptr) t_receiver->older_file_kept();
}

void engine_draws_planned(uint64_t draws) {
  if (t_receiver != nullptr) t_receiver->draws_planned(draws);
}
