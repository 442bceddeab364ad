#include "batch_progress.h"

#include <algorithm>

double BatchProgress::update(const BatchProgressReading& reading) {
  if (reading.file_index == 0) return m_shown;
  if (reading.file_index != m_lastIndex) {
    // The engine's counts still tell of the file before until the new file's run sets them.
    m_lastIndex = reading.file_index;
    m_staleDecoded = reading.decoded_samples;
  }
  double share = 0.0;
  if (reading.decoded_samples != m_staleDecoded && reading.total_samples > 0) {
    share =
        static_cast<double>(reading.decoded_samples) / static_cast<double>(reading.total_samples);
    share = std::clamp(share, 0.0, 1.0);
  }
  // A file begun without being counted still counts as one.
  const size_t known = std::max(reading.files_known, reading.file_index);
  const double whole =
      (static_cast<double>(reading.file_index - 1) + share) / static_cast<double>(known);
  m_shown = std::max(m_shown, std::min(whole, 1.0));
  return m_shown;
}

void BatchProgress::reset() {
  m_shown = 0.0;
  m_lastIndex = 0;
  m_staleDecoded = -1;
}
