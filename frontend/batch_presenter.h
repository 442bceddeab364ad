// What a window shows of a batch, decided once for every window. The presenter owns the batch's
// side of the main window: it queues what is dropped or named, reads the batch on each tick, words
// nothing and draws nothing, and hands the window one plain view (BatchView) after every change.
// It also decides what each way of ending the window does. The Qt and the Win32 window only draw
// the view and forward what the user and the system do.
//
// The worker's two requests (show Cancel, name the file begun) are the presenter's: the window's
// thread carries them out in the order the worker made them (window_requests.h), each drawn at
// once, between the ticks and drops that the same thread handles. So a file's name never
// overtakes the tick that ended the batch before it.
//
// Toolkit-free. Used on the window's thread only, but for end_for_lost_display().
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_lifetime.h"
#include "batch_progress.h"
#include "conversion_batch.h"
#include "portable_wording.h"
#include "window_requests.h"

// The tick (timer 100) while a batch runs.
inline constexpr std::chrono::milliseconds kTickPeriod{125};
// Cancel waits at least this long before the window ends. The program's end itself waits for the
// run it stopped to finish its output file.
inline constexpr std::chrono::milliseconds kCancelPause{500};
// How long the end of a Windows session may wait for the file being written: the system ends the
// process once WM_ENDSESSION has been answered, and waits only a few seconds for the answer.
inline constexpr std::chrono::milliseconds kSessionEndStopLimit{4000};
// How long the program's end waits for the worker to finish the file it is writing. A stopped run
// finishes within one read and one write; this bounds a disk that has stopped answering.
inline constexpr std::chrono::milliseconds kConversionStopLimit{5000};

// Whole seconds of 48 kHz audio, truncated toward zero, as the low 32 bits of the quotient.
int whole_seconds(std::int64_t samples);

// What the presenter reads and drives: the process's walker, queue, batch, engine counts and
// worker (process_batch_source()), or a test's own.
class BatchSource {
 public:
  virtual ConversionBatch& batch() = 0;
  // Creates the worker's event and starts the worker with the window's side of its requests.
  virtual void start_worker(std::shared_ptr<WindowRequests> requests) = 0;
  // Hands one drop's paths to the walker, which queues them and wakes the worker.
  virtual void add_paths(std::vector<std::string> paths) = 0;
  // Read in this order: once the walker is idle, an empty queue means the batch is done.
  virtual bool walker_idle() = 0;
  virtual size_t queued_count() = 0;
  // The engine's counts for the file it runs: samples decoded and its length (-1 unknown).
  virtual std::int64_t decoded_samples() = 0;
  virtual std::int64_t total_samples() = 0;
  // No run starts from here on, and the run in progress stops early (conversion_active).
  virtual void stop_conversion() = 0;
  // Stops the conversion for good and waits at most `limit` for the file being written.
  virtual bool stop_worker(std::chrono::milliseconds limit) = 0;
  // Blocks the window's thread on purpose (the Cancel pause).
  virtual void pause(std::chrono::milliseconds length) = 0;

 protected:
  ~BatchSource() = default;
};

// The process's walker, queue, batch, engine counts and worker.
BatchSource& process_batch_source();

// The status line: a file's name and its place in the batch apart (a narrow line shortens the
// name and keeps the place), or a message such as the last word; empty at first.
struct StatusView {
  enum class Shows { kNothing, kFile, kMessage };
  Shows shows = Shows::kNothing;
  std::string name;              // kFile: the file's name as the worker gave it, UTF-8
  std::optional<Words> place;    // kFile: "(3 of 120)"; none when not shown
  std::optional<Words> message;  // kMessage: the text to word
  // Counts every new file or message, so that a window announces each once; a place that only
  // follows the files that joined keeps it.
  size_t serial = 0;

  bool operator==(const StatusView&) const = default;
};

// The desktop's report of the batch (the taskbar entry, the notification at the end): what the
// last call asks of it.
enum class DesktopStep {
  kNone,
  kFilesQueued,  // a batch begins unless one runs
  kProgress,     // show desktop_share (and desktop_failed)
  kBatchEnded,   // clear the progress; notify with the last word where the window says so
};

// What a window shows of the batch: its state after the last call, and what that call asks beyond
// drawing it.
struct BatchView {
  // The progress bar: 0..bar_high and its position, whole seconds of the current file. A
  // position above the range shows a full bar. The template's 0..100 until the first tick.
  int bar_high = 100;
  int bar_position = 0;
  StatusView status;
  bool cancel_visible = true;
  bool details_visible = false;  // in Cancel's place after a batch with details
  bool timer_running = false;
  // Counts each start of the tick: a start while it runs puts the next tick a full period after
  // this drop.
  size_t timer_starts = 0;
  // The last batch's outcome, for the Details and the desktop; kept until the next batch ends.
  std::optional<Words> last_word;
  std::vector<DetailsEntry> details;
  bool details_only_damage = false;
  DesktopStep desktop = DesktopStep::kNone;
  double desktop_share = 0.0;   // the whole batch's share done, 0..1
  bool desktop_failed = false;  // a file of the running batch has failed
};

// What the window does after one of its ends has been decided.
enum class WindowAfterEnd {
  kStays,
  kHides,          // a client holds an automation object: the window only hides
  kEndsAccepted,   // OK's result
  kEndsRejected,   // Cancel's result, and every other end's
  kBecomesCancel,  // the close box without a client: the platform's default makes it Cancel
};

// What the presenter asks of the window: draw the view, after every change of it.
class BatchWindow {
 public:
  virtual void draw(const BatchView& view) = 0;

 protected:
  ~BatchWindow() = default;
};

class BatchPresenter : public WindowRequestTarget {
 public:
  // `wake` as for WindowRequests: called on the worker's thread, it only posts a call of
  // run_pending_requests() into the window's thread. `source`, `lifetime` and `window` outlive
  // the presenter.
  BatchPresenter(BatchSource& source, AppLifetime& lifetime, BatchWindow& window,
                 std::function<void()> wake);
  BatchPresenter(const BatchPresenter&) = delete;
  BatchPresenter& operator=(const BatchPresenter&) = delete;
  ~BatchPresenter();

  const BatchView& view() const { return view_; }

  // The window exists: the worker's event and the worker are made (once per presenter), and the
  // program's lifetime learns of the window; `last_lock` is what the window does when the last
  // lock of a program started for a client goes (OnLastLock decides it).
  void OnInitDialog(std::function<void()> last_lock);
  // The window has gone (or ended its run): the worker's requests do nothing from here on.
  void OnWindowGone();
  // Carries out the worker's waiting requests; the window's thread, from `wake`'s posted call.
  void run_pending_requests();

  // Dropped or named files and folders: queued on the walker's thread, Details hidden for the new
  // batch, the tick started anew.
  void queue_paths(std::vector<std::string> paths);
  // Timer 100: the bar, the place of the file shown, and the batch's end once the walker is idle
  // and the queue empty.
  void OnTimer();
  // What the command line gave that the program cannot act on, already worded: the status
  // line's first text, until the batch's own follows.
  void show_command_line_problems(const std::string& text);

  // WindowRequestTarget: the worker's requests, on the window's thread.
  void show_cancel_button() override;
  // The file begun last (its place is the presenter's to add); UTF-8.
  void set_status_text(const std::string& name) override;

  // The ends. OK and Enter.
  WindowAfterEnd OnOK();
  // Cancel and Esc: stops the conversion, pauses kCancelPause, then ends or hides.
  WindowAfterEnd OnCancel();
  // The close box: hides while a client holds an object, else it is Cancel.
  WindowAfterEnd OnClose();
  // The last lock of a program started for a client has gone: ends the window, only while it takes
  // input (not behind the About box).
  WindowAfterEnd OnLastLock(bool takes_input);
  // SIGTERM, SIGINT or SIGHUP: the window ends; the program's end then finishes the file.
  WindowAfterEnd OnSignal();
  // The Windows session ends (WM_ENDSESSION): the process is ended as soon as the window
  // answers, so the worker's requests are let go and the run in progress finishes its file now,
  // for at most kSessionEndStopLimit.
  void OnSessionEnd();
  // Timer 101: a program started for a client that never asked for its object ends.
  void OnUnusedTimer();
  // The display has gone: the file being written is finished before the process ends. Any
  // thread.
  static void end_for_lost_display(BatchSource& source);

 private:
  void update_status_place();
  void finish_batch();
  void show_progress();
  void draw(DesktopStep desktop = DesktopStep::kNone);
  WindowAfterEnd end_or_hide(WindowAfterEnd end);

  BatchSource& source_;
  AppLifetime& lifetime_;
  BatchWindow& window_;
  std::shared_ptr<WindowRequests> requests_;
  BatchView view_;
  // The batch place of the file the status line names; 0 for a message or a text without one.
  size_t status_index_ = 0;
  BatchProgress desktop_progress_;
  bool worker_started_ = false;
};
