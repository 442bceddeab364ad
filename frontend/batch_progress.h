// The batch as a whole, as the desktop shows it on the window's taskbar button or launcher entry:
// files done plus the current file's share, over the files known so far. It fills once: files
// found later (a folder still being walked) would pull the share back, so what was shown is held
// until the batch catches up with it. The window's own bar stays the current file's.
//
// Toolkit-free, shared by every window; used on the window's thread only.
#pragma once

#include <cstddef>
#include <cstdint>

// What the presenter reads on each tick (batch_presenter.h).
struct BatchProgressReading {
  size_t file_index = 0;        // 1 for the batch's first file; 0 before any began
  size_t files_known = 0;       // files queued in the batch so far; 0 when not known
  int64_t decoded_samples = 0;  // of the current file, as the engine last said
  int64_t total_samples = 0;    // of the current file; 0 or less when not known
};

class BatchProgress {
 public:
  // The batch's share done, 0..1, never less than the last answer of this batch.
  double update(const BatchProgressReading& reading);
  // The batch has ended; the next update begins a new one at 0.
  void reset();

 private:
  double m_shown = 0.0;
  size_t m_lastIndex = 0;
  // The engine's count when the current file began: until it moves, it is the file before's.
  int64_t m_staleDecoded = -1;
};
