#include "conversion_queue.h"

// Leaked on purpose: the detached worker may still use both while the process ends.
ConversionQueue& conversion_queue() {
  static ConversionQueue* const queue = new ConversionQueue();
  return *queue;
}

std::mutex& queue_mutex() {
  static std::mutex* const mutex = new std::mutex();
  return *mutex;
}

bool append_to_queue(std::string_view path) {
  if (!fits_queue(path)) return false;
  std::string entry(path);
  std::lock_guard lock(queue_mutex());
  conversion_queue().push_back(std::move(entry));
  return true;
}

size_t queued_count() {
  std::lock_guard lock(queue_mutex());
  return conversion_queue().size();
}

bool fits_queue(std::string_view path) {
  return path.size() < kPathBufferBytes && path.find('\0') == std::string_view::npos;
}
