#include "batch_presenter.h"

#include <thread>
#include <utility>

#include "conversion_event.h"
#include "conversion_queue.h"
#include "conversion_worker.h"
#include "input_walker.h"
#include "shared_state.h"

namespace {

constexpr std::int64_t kSamplesPerSecond = 48000;

class ProcessBatchSource final : public BatchSource {
 public:
  ConversionBatch& batch() override { return conversion_batch(); }
  void start_worker(std::shared_ptr<WindowRequests> requests) override {
    create_conversion_event();
    // Without a worker nothing converts, but the window still works and can be closed.
    start_conversion_worker(std::move(requests));
  }
  void add_paths(std::vector<std::string> paths) override {
    // Folders become the Opus files beneath them, found on the walker's thread: the window stays
    // answered however large the folder. A path the queue refuses (too long for the worker) is
    // passed over: cutting it would name another file. The walker wakes the worker once the drop
    // is queued.
    input_walker().add(std::move(paths));
  }
  bool walker_idle() override { return input_walker().idle(); }
  size_t queued_count() override { return ::queued_count(); }
  std::int64_t decoded_samples() override { return progress_decoded_samples.load(); }
  std::int64_t total_samples() override { return progress_total_samples.load(); }
  void stop_conversion() override { conversion_active.store(false); }
  bool stop_worker(std::chrono::milliseconds limit) override {
    return stop_conversion_worker(limit);
  }
  void pause(std::chrono::milliseconds length) override { std::this_thread::sleep_for(length); }
};

}  // namespace

int whole_seconds(std::int64_t samples) {
  const std::int64_t seconds = samples / kSamplesPerSecond;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds)));
}

BatchSource& process_batch_source() {
  // Leaked on purpose, like what it reads: the detached worker outlives every window.
  static ProcessBatchSource* const source = new ProcessBatchSource();
  return *source;
}

BatchPresenter::BatchPresenter(BatchSource& source, AppLifetime& lifetime, BatchWindow& window,
                               std::function<void()> wake)
    : source_(source),
      lifetime_(lifetime),
      window_(window),
      requests_(std::make_shared<WindowRequests>(*this, std::move(wake))) {}

BatchPresenter::~BatchPresenter() {
  // First, so that no worker request can reach a presenter that is going away.
  requests_->window_gone();
  lifetime_.window_closed();
}

void BatchPresenter::OnInitDialog(std::function<void()> last_lock) {
  if (!worker_started_) {
    worker_started_ = true;
    source_.start_worker(requests_);
  }
  lifetime_.window_opened(std::move(last_lock));
}

void BatchPresenter::OnWindowGone() {
  lifetime_.window_closed();
  requests_->window_gone();
  view_.timer_running = false;
}

void BatchPresenter::run_pending_requests() {
  requests_->run_pending();
}

void BatchPresenter::queue_paths(std::vector<std::string> paths) {
  // A new batch shows its files, not the last one's failures.
  if (!paths.empty()) view_.details_visible = false;
  source_.add_paths(std::move(paths));
  update_status_place();
  // Restarting a running tick puts the next one a full period after this drop.
  view_.timer_running = true;
  ++view_.timer_starts;
  draw(DesktopStep::kFilesQueued);
}

void BatchPresenter::OnTimer() {
  // The bar counts whole seconds of the current file.
  show_progress();
  update_status_place();
  // The walker first: once it is idle, an empty queue means every file of the batch is done.
  if (!source_.walker_idle() || source_.queued_count() != 0) {
    ConversionBatch& batch = source_.batch();
    BatchProgressReading reading;
    reading.file_index = batch.last_started().index;
    reading.files_known = reading.file_index == 0 ? 0 : batch.position_of(reading.file_index).total;
    reading.decoded_samples = source_.decoded_samples();
    reading.total_samples = source_.total_samples();
    view_.desktop_share = desktop_progress_.update(reading);
    view_.desktop_failed = batch.failures_so_far() > 0;
    draw(DesktopStep::kProgress);
    return;
  }
  // The worker may have finished the last file between the reads above and the look at the
  // queue: read again, now that the values are final, so the bar ends on them.
  show_progress();
  view_.timer_running = false;
  // A window hidden by a close request stays hidden: the user asked it to go.
  view_.cancel_visible = false;
  finish_batch();
  draw(DesktopStep::kBatchEnded);
}

void BatchPresenter::show_progress() {
  view_.bar_high = whole_seconds(source_.total_samples());
  view_.bar_position = whole_seconds(source_.decoded_samples());
}

void BatchPresenter::finish_batch() {
  const BatchResult result = source_.batch().finish();
  if (result.started > 0) {
    // Done shows as a full bar, also when the last file's length was unknown (range 0..0).
    if (view_.bar_high <= 0) view_.bar_high = 1;
    view_.bar_position = view_.bar_high;
  }
  const Words last_word = completion_words(result);
  view_.last_word = last_word;
  view_.details_visible = batch_has_details(result);
  if (view_.details_visible) {
    view_.details = batch_details(result);
    view_.details_only_damage = batch_details_only_damage(result);
  } else {
    view_.details.clear();
    view_.details_only_damage = false;
  }
  view_.status.shows = StatusView::Shows::kMessage;
  view_.status.name.clear();
  view_.status.place.reset();
  view_.status.message = last_word;
  ++view_.status.serial;
  status_index_ = 0;
  desktop_progress_.reset();
  view_.desktop_share = 0.0;
  view_.desktop_failed = false;
}

void BatchPresenter::show_cancel_button() {
  view_.cancel_visible = true;
  draw();
}

void BatchPresenter::set_status_text(const std::string& name) {
  // The worker waits while this runs, so the batch's file begun last is the one it names. The
  // line names that file: with several files at once, this is where the earliest unfinished one
  // would be chosen instead.
  const BatchPosition started = source_.batch().last_started();
  status_index_ = started.index;
  view_.status.shows = StatusView::Shows::kFile;
  view_.status.name = name;
  view_.status.place = batch_place_words(started);
  view_.status.message.reset();
  ++view_.status.serial;
  // Files may have joined since it began.
  update_status_place();
  draw();
}

void BatchPresenter::show_command_line_problems(const std::string& text) {
  // Shown as a file's name without a place, as it was before the batch could have one.
  status_index_ = 0;
  view_.status.shows = StatusView::Shows::kFile;
  view_.status.name = text;
  view_.status.place.reset();
  view_.status.message.reset();
  ++view_.status.serial;
  draw();
}

void BatchPresenter::update_status_place() {
  if (view_.status.shows != StatusView::Shows::kFile || status_index_ == 0) return;
  view_.status.place = batch_place_words(source_.batch().position_of(status_index_));
}

void BatchPresenter::draw(DesktopStep desktop) {
  view_.desktop = desktop;
  window_.draw(view_);
  view_.desktop = DesktopStep::kNone;
}

WindowAfterEnd BatchPresenter::end_or_hide(WindowAfterEnd end) {
  return lifetime_.hide_for_close_request() ? WindowAfterEnd::kHides : end;
}

WindowAfterEnd BatchPresenter::OnOK() {
  return end_or_hide(WindowAfterEnd::kEndsAccepted);
}

WindowAfterEnd BatchPresenter::OnCancel() {
  source_.stop_conversion();
  // Blocks the window's thread on purpose: the worker's requests wait meanwhile, and the decoder
  // gets the time to finish the file it was writing.
  source_.pause(kCancelPause);
  return end_or_hide(WindowAfterEnd::kEndsRejected);
}

WindowAfterEnd BatchPresenter::OnClose() {
  // The close request itself never ends the window: it hides it, or the window goes on as Cancel.
  return end_or_hide(WindowAfterEnd::kBecomesCancel);
}

WindowAfterEnd BatchPresenter::OnLastLock(bool takes_input) {
  return takes_input ? WindowAfterEnd::kEndsRejected : WindowAfterEnd::kStays;
}

WindowAfterEnd BatchPresenter::OnSignal() {
  // No pause and no hiding: the program's end stops the worker and finishes the file.
  return WindowAfterEnd::kEndsRejected;
}

void BatchPresenter::OnSessionEnd() {
  // This thread carries out no request from here on: let them go before waiting for the worker,
  // which may be asking for one.
  requests_->window_gone();
  source_.stop_worker(kSessionEndStopLimit);
}

void BatchPresenter::OnUnusedTimer() {
  lifetime_.end_if_unused();
}

void BatchPresenter::end_for_lost_display(BatchSource& source) {
  // The worker's window requests are made only between runs, so none can hold up the file.
  source.stop_worker(kConversionStopLimit);
}
