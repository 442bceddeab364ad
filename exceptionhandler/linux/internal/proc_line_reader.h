// Reads a /proc text file line by line through a fixed buffer over raw read(2): no allocation and
// no stdio, so it may run inside a signal handler.
#pragma once

#include <cstddef>

class ProcLineReader {
 public:
  // Takes an open descriptor; the caller closes it.
  explicit ProcLineReader(int fd) : m_fd(fd) {}

  // The next line without its newline, zero-terminated, or nullptr at the end of the file. A line
  // longer than the buffer is cut to the buffer and the rest of it skipped.
  const char* next_line(size_t* length);

 private:
  bool fill();

  static constexpr size_t kBufferSize = 4096;
  int m_fd;
  char m_buffer[kBufferSize + 1];
  size_t m_start = 0;
  size_t m_end = 0;
  bool m_at_end = false;
};
