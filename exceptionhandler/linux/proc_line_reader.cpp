#include "proc_line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

bool ProcLineReader::fill() {
  if (m_start > 0) {
    memmove(m_buffer, m_buffer + m_start, m_end - m_start);
    m_end -= m_start;
    m_start = 0;
  }
  while (!m_at_end && m_end < kBufferSize) {
    const ssize_t got = read(m_fd, m_buffer + m_end, kBufferSize - m_end);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      m_at_end = true;
      break;
    }
    m_end += static_cast<size_t>(got);
    if (memchr(m_buffer, '\n', m_end) != nullptr) break;
  }
  return m_end > m_start;
}

const char* ProcLineReader::next_line(size_t* length) {
  char* newline = static_cast<char*>(memchr(m_buffer + m_start, '\n', m_end - m_start));
  if (newline == nullptr) {
    fill();
    newline = static_cast<char*>(memchr(m_buffer + m_start, '\n', m_end - m_start));
  }
  if (m_start == m_end) return nullptr;

  char* line = m_buffer + m_start;
  if (newline != nullptr) {
    *newline = '\0';
    *length = static_cast<size_t>(newline - line);
    m_start = static_cast<size_t>(newline - m_buffer) + 1;
    return line;
  }

  // No newline in a full buffer (an overlong line) or a last line without one.
  *length = m_end - m_start;
  m_buffer[m_end] = '\0';
  const bool cut = !m_at_end;
  m_start = m_end = 0;
  if (cut) {
    // Drop the rest of the overlong line so the next call starts on a fresh one; the bytes go
    // elsewhere so that the returned line stays intact until then.
    char skipped;
    for (;;) {
      const ssize_t got = read(m_fd, &skipped, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        m_at_end = true;
        break;
      }
      if (skipped == '\n') break;
    }
  }
  return line;
}
