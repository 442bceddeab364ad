// The batch as every window shows it, without any toolkit: a source that plays the walker, the
// queue, the engine's counts and the worker on a real ConversionBatch, and a window that keeps
// every view it is handed.
#include "batch_presenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// The engine's counts are in samples, the bar's in whole seconds: a total of 90 * kSecond gives a
// bar_high of 90.
constexpr std::int64_t kSecond = 48000;

// Appends instead of "text" + string, which GCC 12 misreads as an overlapping copy.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string whole;
  for (const std::string_view part : parts) whole.append(part);
  return whole;
}

// What the presenter reads and drives, as a table row sets it; the steps it takes are recorded.
class ScriptedSource final : public BatchSource {
 public:
  // The batch is the real class, not a fake, so the places, last words and Details that the tests
  // expect come from its own counting.
  ConversionBatch& batch() override { return batch_; }
  void start_worker(std::shared_ptr<WindowRequests> requests) override {
    steps.push_back("start worker");
    // Kept so that a test can play the worker and make requests through requests().
    requests_ = std::move(requests);
  }
  void add_paths(std::vector<std::string> paths) override {
    // As the walker does when a drop holds plain Opus files: each counts into the batch. A
    // folder's walk (`walking`) queues and counts its files later, as the test plays it.
    if (walking) return;
    for (std::string& path : paths) {
      queue.push_back(std::move(path));
      // One count for each path: the total in a place comes from the batch, while the queue's size
      // tells whether files still wait. A test that changes only one of them plays a moment at
      // which the two differ.
      batch_.file_queued();
    }
  }
  // While this is false the batch stays open even with an empty queue.
  bool walker_idle() override { return !walking; }
  size_t queued_count() override { return queue.size(); }
  std::int64_t decoded_samples() override { return decoded; }
  std::int64_t total_samples() override { return total; }
  void stop_conversion() override { steps.push_back("stop conversion"); }
  bool stop_worker(std::chrono::milliseconds limit) override {
    // The limit goes into the recorded text, so a test checks both that the worker was stopped and
    // how long it was given. Nothing is waited for.
    steps.push_back(joined({"stop worker ", std::to_string(limit.count()), " ms"}));
    return true;
  }
  void pause(std::chrono::milliseconds length) override {
    // Recorded instead of slept, so the 500 ms of Cancel cost the tests no time and can still be
    // compared.
    steps.push_back(joined({"pause ", std::to_string(length.count()), " ms"}));
  }

  // The worker's part as a file begins, and as it takes the file off the queue.
  void begin(const std::string& name, BatchPresenter& presenter) {
    // The file counts as started before its name is shown, so the place drawn with the name
    // already includes it: the second begin of a batch of two gives 2 of 2. The presenter is
    // called directly here, on the test's thread, without going through the requests.
    batch_.file_started();
    presenter.set_status_text(name);
  }
  // The queue must hold a file, since erasing begin() of an empty vector is undefined.
  void take_front() { queue.erase(queue.begin()); }
  // Valid only after start_worker has stored the requests, which has happened by the time the
  // fixture is built.
  WindowRequests& requests() { return *requests_; }

  // A file stays here while it is converted and leaves only with take_front or empty_queue, so a
  // tick during its conversion finds the queue occupied.
  std::vector<std::string> queue;
  bool walking = false;
  std::int64_t decoded = 0;
  std::int64_t total = 0;
  // In the order taken. The fixture's set-up leaves "start worker" here, so tests that compare
  // later steps clear the list first.
  std::vector<std::string> steps;

 private:
  ConversionBatch batch_;
  std::shared_ptr<WindowRequests> requests_;
};

class KeptViews final : public BatchWindow {
 public:
  // Stores a copy, so a step meant for one draw only, such as kBatchEnded, can still be looked at
  // after later draws.
  void draw(const BatchView& view) override { views.push_back(view); }
  // Needs at least one draw before it, because back() of an empty vector is undefined.
  const BatchView& last() const { return views.back(); }
  std::vector<BatchView> views;
};

// The third count stays 0: the tests compare whole Words, so an unused count has to match too.
Words place(size_t index, size_t total) {
  return {WordId::kPlaceInBatch, {index, total, 0}, {}};
}

// Counts left out are 0, which is what the words for a single file carry;
// words(WordId::kFilesFailed, 1, 3) stands for one of three.
Words words(WordId id, size_t first = 0, size_t second = 0, size_t third = 0) {
  return {id, {first, second, third}, {}};
}

class BatchPresenterTest : public ::testing::Test {
 protected:
  // The presenter is built from the three members declared above it, so they have to come first;
  // they also outlive it, as members are destroyed in reverse order. The empty function wakes
  // nobody: the test with a worker thread calls run_pending_requests itself.
  BatchPresenterTest() : presenter_(source_, lifetime_, window_, [] {}) {
    // Runs in the constructor's body, when ends_, declared after the presenter, has been
    // initialised as well.
    presenter_.OnInitDialog([this] { ++ends_; });
  }
  const BatchView& view() { return presenter_.view(); }
  void drop(std::vector<std::string> paths) { presenter_.queue_paths(std::move(paths)); }
  // The worker has dealt with the whole queue.
  void empty_queue() { source_.queue.clear(); }

  ScriptedSource source_;
  AppLifetime lifetime_;
  KeptViews window_;
  BatchPresenter presenter_;
  int ends_ = 0;
};

TEST_F(BatchPresenterTest, ABatchFromItsFirstFileToItsLastWord) {
  ASSERT_EQ(source_.steps, std::vector<std::string>{"start worker"});
  // As the template has it until the first tick.
  EXPECT_EQ(view().bar_high, 100);
  EXPECT_TRUE(view().cancel_visible);
  EXPECT_EQ(view().status.shows, StatusView::Shows::kNothing);

  drop({"/music/a.opus", "/music/b.opus"});
  EXPECT_EQ(source_.queue.size(), 2u);
  EXPECT_TRUE(view().timer_running);
  EXPECT_EQ(view().timer_starts, 1u);
  EXPECT_EQ(window_.last().desktop, DesktopStep::kFilesQueued);

  source_.begin("a", presenter_);
  EXPECT_EQ(view().status.shows, StatusView::Shows::kFile);
  EXPECT_EQ(view().status.name, "a");
  EXPECT_EQ(view().status.place, place(1, 2));
  const size_t first_serial = view().status.serial;

  // Until the engine's count moves, it is the file before's: the batch shows nothing done yet.
  presenter_.OnTimer();
  EXPECT_EQ(window_.last().desktop_share, 0.0);
  source_.total = 90 * kSecond;
  // Half a second over, to tell the two measures apart: the bar truncates to 30, while the
  // desktop's share keeps the fraction. It is 30.5 / 90 of the first of two files, so half of that
  // for the batch, about 0.169.
  source_.decoded = 30 * kSecond + kSecond / 2;
  presenter_.OnTimer();
  EXPECT_EQ(view().bar_high, 90);
  EXPECT_EQ(view().bar_position, 30);
  EXPECT_EQ(window_.last().desktop, DesktopStep::kProgress);
  EXPECT_NEAR(window_.last().desktop_share, 30.5 / 90 / 2, 1e-9);
  EXPECT_FALSE(window_.last().desktop_failed);
  // The same file: no new announcement.
  EXPECT_EQ(view().status.serial, first_serial);

  source_.take_front();
  source_.begin("b", presenter_);
  EXPECT_EQ(view().status.name, "b");
  EXPECT_EQ(view().status.place, place(2, 2));
  EXPECT_GT(view().status.serial, first_serial);
  source_.decoded = 90 * kSecond;
  // With the walker idle, an empty queue is what makes the next tick end the batch.
  empty_queue();

  presenter_.OnTimer();
  EXPECT_FALSE(view().timer_running);
  EXPECT_FALSE(view().cancel_visible);
  EXPECT_FALSE(view().details_visible);
  EXPECT_EQ(view().status.shows, StatusView::Shows::kMessage);
  EXPECT_EQ(view().status.message, words(WordId::kConversionComplete));
  EXPECT_EQ(view().bar_high, 90);
  EXPECT_EQ(view().bar_position, 90);
  EXPECT_EQ(window_.last().desktop, DesktopStep::kBatchEnded);
  EXPECT_EQ(view().last_word, words(WordId::kConversionComplete));

  // The next tick's view asks nothing of the desktop: only the call that ended it did.
  presenter_.show_cancel_button();
  EXPECT_EQ(window_.last().desktop, DesktopStep::kNone);
  EXPECT_TRUE(view().cancel_visible);
}

// What the worker reported of each file, and the last word and Details it leads to.
struct Outcome {
  const char* name;
  // These three count files that are dropped and begun. The reasons in passed_over come on top
  // without a queued file, yet they count in the last word's total: two clean files and one passed
  // over give "1, 3".
  size_t clean;
  size_t failed;
  size_t damaged;
  std::vector<PassOverReason> passed_over;
  Words last_word;
  bool details;
  // True only when there is damage and nothing failed or was passed over.
  bool only_damage;
};

void PrintTo(const Outcome& row, std::ostream* out) {
  *out << row.name;
}

class BatchOutcomeTest : public BatchPresenterTest,
                         public ::testing::WithParamInterface<Outcome> {};

TEST_P(BatchOutcomeTest, EndsWithItsLastWordAndItsDetails) {
  const Outcome& row = GetParam();
  const size_t files = row.clean + row.failed + row.damaged;
  std::vector<std::string> dropped;
  for (size_t i = 0; i < files; ++i) dropped.push_back(joined({"f", std::to_string(i), ".opus"}));
  drop(dropped);
  ConversionBatch& batch = source_.batch();
  // Reported straight to the batch, as no queue entry exists for them. With no files dropped, this
  // is all that the batch knows when the tick ends it.
  for (const PassOverReason reason : row.passed_over) batch.file_passed_over("named", reason);
  for (size_t i = 0; i < files; ++i) {
    source_.begin(dropped[i], presenter_);
    source_.total = 10 * kSecond;
    source_.decoded = 10 * kSecond;
    // Failed files come first, then damaged, then clean: with one of each, f0 fails, f1 is damaged
    // and f2 gets no report at all, which is how a clean file looks.
    if (i < row.failed) {
      batch.file_failed(dropped[i], words(WordId::kDamagedHeader), "bad header", false);
      // The file is still on the queue, so this tick shows progress instead of ending the batch,
      // and the failure has to reach the desktop already now.
      presenter_.OnTimer();
      EXPECT_TRUE(window_.last().desktop_failed);
    } else if (i < row.failed + row.damaged) {
      batch.file_damaged(dropped[i], "damage");
    }
    source_.take_front();
  }
  presenter_.OnTimer();

  EXPECT_EQ(view().status.message, row.last_word);
  EXPECT_EQ(view().last_word, row.last_word);
  EXPECT_EQ(view().details_visible, row.details);
  EXPECT_EQ(view().details_only_damage, row.only_damage);
  // One entry for each file that failed, was damaged or was passed over; clean files leave none.
  EXPECT_EQ(view().details.size(), row.failed + row.damaged + row.passed_over.size());
  EXPECT_FALSE(view().cancel_visible);
  if (files > 0) {
    EXPECT_EQ(view().bar_position, view().bar_high) << "a batch with files ends on a full bar";
  } else {
    EXPECT_EQ(view().bar_high, 0) << "a batch without files leaves the bar as the tick read it";
    EXPECT_EQ(view().bar_position, 0);
  }
}

// A batch of one gets words without counts, and larger ones name the part and the whole.
// FailedAndDamaged has one failed, one damaged and one clean file, hence 1, 3 and 1.
INSTANTIATE_TEST_SUITE_P(
    Batches, BatchOutcomeTest,
    ::testing::Values(
        Outcome{"AllClean", 3, 0, 0, {}, words(WordId::kConversionComplete), false, false},
        Outcome{"OneFileFailed", 0, 1, 0, {}, words(WordId::kFileFailed), true, false},
        Outcome{"OneOfThreeFailed", 2, 1, 0, {}, words(WordId::kFilesFailed, 1, 3), true, false},
        Outcome{"NamedFileAloneNotFound",
                0,
                0,
                0,
                {PassOverReason::kNotFound},
                words(WordId::kFileNotConvertedNotFound),
                true,
                false},
        Outcome{"PassedOverBesideConverted",
                2,
                0,
                0,
                {PassOverReason::kNotOpusRecording},
                words(WordId::kFilesFailed, 1, 3),
                true,
                false},
        Outcome{"OneFileDamaged", 0, 0, 1, {}, words(WordId::kFileDamaged), true, true},
        Outcome{
            "DamageOnlyTwoOfThree", 1, 0, 2, {}, words(WordId::kFilesDamaged, 2, 3), true, true},
        Outcome{"FailedAndDamaged",
                1,
                1,
                1,
                {},
                words(WordId::kFilesFailedAndDamaged, 1, 3, 1),
                true,
                false},
        Outcome{"NoOpusFiles", 0, 0, 0, {}, words(WordId::kNoOpusFiles), false, false}));

TEST_F(BatchPresenterTest, AFileOfUnknownLengthEndsOnAFullBarOfOne) {
  drop({"a.opus"});
  source_.begin("a", presenter_);
  // No known length: -1 truncates to 0 seconds, so the bar has no range while the file runs. At
  // the end 0 of 0 could not look full, so the presenter makes it 1 of 1.
  source_.total = -1;
  presenter_.OnTimer();
  EXPECT_EQ(view().bar_high, 0);
  empty_queue();
  presenter_.OnTimer();
  EXPECT_EQ(view().bar_high, 1);
  EXPECT_EQ(view().bar_position, 1);
}

TEST_F(BatchPresenterTest, ADropDuringABatchGrowsThePlaceAndRestartsTheTick) {
  drop({"a.opus"});
  source_.begin("a", presenter_);
  EXPECT_EQ(view().status.place, std::nullopt) << "a batch of one shows no place";
  const size_t serial = view().status.serial;
  // The total goes from 1 to 3 while "a" remains the first file, and the place appears without
  // waiting for a tick.
  drop({"b.opus", "c.opus"});
  EXPECT_EQ(view().status.place, place(1, 3));
  EXPECT_EQ(view().status.serial, serial) << "a place that follows is not a new file";
  EXPECT_EQ(view().timer_starts, 2u);
  EXPECT_TRUE(view().timer_running);
  // The batch goes on: the tick does not end it while files wait.
  presenter_.OnTimer();
  EXPECT_TRUE(view().timer_running);
  EXPECT_EQ(view().status.name, "a");
}

TEST_F(BatchPresenterTest, ADropAfterTheLastWordKeepsItUntilTheNextFileBegins) {
  drop({"a.opus"});
  source_.begin("a", presenter_);
  // A failure with neither words nor a decoder message still counts: it leads to kFileFailed and
  // to visible Details.
  source_.batch().file_failed("a.opus", std::nullopt, "", false);
  empty_queue();
  presenter_.OnTimer();
  ASSERT_TRUE(view().details_visible);
  ASSERT_FALSE(view().cancel_visible);

  drop({"b.opus"});
  EXPECT_FALSE(view().details_visible) << "a new batch shows its files, not the last failures";
  EXPECT_FALSE(view().cancel_visible) << "Cancel comes back when the worker asks for it";
  EXPECT_EQ(view().status.message, words(WordId::kFileFailed));
  EXPECT_TRUE(view().timer_running);

  presenter_.show_cancel_button();
  source_.begin("b", presenter_);
  EXPECT_TRUE(view().cancel_visible);
  EXPECT_EQ(view().status.name, "b");
  // Had the counts run on from the ended batch, this would be 2 of 2; a batch of one has no place.
  EXPECT_EQ(view().status.place, std::nullopt) << "the new batch counts from its own first file";
  empty_queue();
  presenter_.OnTimer();
  EXPECT_EQ(view().status.message, words(WordId::kConversionComplete));
  EXPECT_FALSE(view().details_visible);
}

TEST_F(BatchPresenterTest, AnEmptyDropChangesNothingButTheTick) {
  drop({"a.opus"});
  source_.batch().file_failed("a.opus", std::nullopt, "", false);
  source_.begin("a", presenter_);
  empty_queue();
  presenter_.OnTimer();
  ASSERT_TRUE(view().details_visible);
  // No paths means no new batch, so the Details of the last one stay, unlike after the drop of
  // b.opus in the test above.
  drop({});
  EXPECT_TRUE(view().details_visible);
}

TEST_F(BatchPresenterTest, AFolderStillBeingWalkedHoldsTheBatchOpen) {
  source_.walking = true;
  drop({"/music/folder"});
  // The walker has queued nothing yet and the queue is empty: the batch is not over.
  presenter_.OnTimer();
  EXPECT_TRUE(view().timer_running);
  EXPECT_EQ(window_.last().desktop, DesktopStep::kProgress);
  // The walk finds a file, which the worker begins at once, then another: the place follows.
  source_.batch().file_queued();
  source_.begin("first", presenter_);
  EXPECT_EQ(view().status.place, std::nullopt);
  source_.batch().file_queued();
  // No drop and no new file name comes with the second file, so it is the tick that has to bring
  // the place up to date.
  presenter_.OnTimer();
  EXPECT_EQ(view().status.place, place(1, 2));
  // The source's queue has been empty all along, so the walker turning idle is the one change that
  // lets the next tick end the batch.
  source_.walking = false;
  presenter_.OnTimer();
  EXPECT_FALSE(view().timer_running);
  EXPECT_EQ(view().status.message, words(WordId::kConversionComplete));
}

TEST_F(BatchPresenterTest, CommandLineProblemsShowUntilTheBatchSpeaks) {
  presenter_.show_command_line_problems("\"-x\" was not found.");
  EXPECT_EQ(view().status.shows, StatusView::Shows::kFile);
  EXPECT_EQ(view().status.name, "\"-x\" was not found.");
  EXPECT_EQ(view().status.place, std::nullopt);
  // Two files are counted now but none has begun, so the text on show still belongs to the command
  // line and gets no place.
  drop({"a.opus", "b.opus"});
  EXPECT_EQ(view().status.place, std::nullopt) << "the problems have no place in the batch";
  source_.begin("a", presenter_);
  EXPECT_EQ(view().status.place, place(1, 2));
}

struct WholeSecondsRow {
  std::int64_t samples;
  int seconds;
};

class WholeSecondsTest : public ::testing::TestWithParam<WholeSecondsRow> {};

TEST_P(WholeSecondsTest, TruncatesTowardZeroToTheLow32Bits) {
  EXPECT_EQ(whole_seconds(GetParam().samples), GetParam().seconds);
}

// Just under two seconds gives 1, and -1 gives 0, not -1. The last row is 2^32 + 5 seconds, more
// than an int holds, of which the low 32 bits leave 5.
INSTANTIATE_TEST_SUITE_P(
    Counts, WholeSecondsTest,
    ::testing::Values(WholeSecondsRow{0, 0}, WholeSecondsRow{kSecond - 1, 0},
                      WholeSecondsRow{2 * kSecond - 1, 1}, WholeSecondsRow{2 * kSecond, 2},
                      WholeSecondsRow{-1, 0}, WholeSecondsRow{-2 * kSecond, -2},
                      WholeSecondsRow{(std::int64_t{1} << 32) * kSecond + 5 * kSecond, 5}));

// One way of ending the window: who holds it, what the presenter does, what the window does.
enum class End { kOK, kCancel, kClose, kLastLock, kLastLockBehindAbout, kSignal };

struct EndRow {
  const char* name;
  End end;
  bool client_holds_object;
  WindowAfterEnd after;
  // What the source must record from this end alone, in order; empty means that the conversion is
  // neither stopped nor paused for.
  std::vector<std::string> steps;
};

void PrintTo(const EndRow& row, std::ostream* out) {
  *out << row.name;
}

class WindowEndTest : public BatchPresenterTest, public ::testing::WithParamInterface<EndRow> {};

TEST_P(WindowEndTest, DoesWhatThatEndPromises) {
  const EndRow& row = GetParam();
  // An attached object is what turns OK, Cancel and the close box from ending the window into
  // hiding it.
  if (row.client_holds_object) lifetime_.add_object();
  drop({"a.opus"});
  // Drops the "start worker" of the set-up, so that only the steps of this end are compared.
  source_.steps.clear();
  WindowAfterEnd after = WindowAfterEnd::kStays;
  switch (row.end) {
    case End::kOK: after = presenter_.OnOK(); break;
    case End::kCancel: after = presenter_.OnCancel(); break;
    case End::kClose: after = presenter_.OnClose(); break;
    case End::kLastLock: after = presenter_.OnLastLock(true); break;
    case End::kLastLockBehindAbout: after = presenter_.OnLastLock(false); break;
    case End::kSignal: after = presenter_.OnSignal(); break;
  }
  EXPECT_EQ(after, row.after);
  EXPECT_EQ(source_.steps, row.steps);
  // A close request that only hid the window is kept: the last lock's going ends it later.
  EXPECT_EQ(lifetime_.close_requested(), after == WindowAfterEnd::kHides);
}

// OnClose takes no steps itself even when it becomes Cancel; stopping and pausing belong to
// OnCancel. A signal ends the window even while a client holds an object, so no close request is
// kept then.
INSTANTIATE_TEST_SUITE_P(
    Ends, WindowEndTest,
    ::testing::Values(
        EndRow{"OkEndsAtOnce", End::kOK, false, WindowAfterEnd::kEndsAccepted, {}},
        EndRow{"OkHidesForAClient", End::kOK, true, WindowAfterEnd::kHides, {}},
        EndRow{"CancelStopsPausesAndEnds",
               End::kCancel,
               false,
               WindowAfterEnd::kEndsRejected,
               {"stop conversion", "pause 500 ms"}},
        EndRow{"CancelStopsPausesAndHidesForAClient",
               End::kCancel,
               true,
               WindowAfterEnd::kHides,
               {"stop conversion", "pause 500 ms"}},
        EndRow{"CloseBoxBecomesCancel", End::kClose, false, WindowAfterEnd::kBecomesCancel, {}},
        EndRow{"CloseBoxHidesForAClient", End::kClose, true, WindowAfterEnd::kHides, {}},
        EndRow{"LastLockEnds", End::kLastLock, false, WindowAfterEnd::kEndsRejected, {}},
        EndRow{"LastLockWaitsBehindTheAboutBox",
               End::kLastLockBehindAbout,
               false,
               WindowAfterEnd::kStays,
               {}},
        EndRow{"SignalEndsWithoutPause", End::kSignal, false, WindowAfterEnd::kEndsRejected, {}},
        EndRow{"SignalEndsAlsoForAClient", End::kSignal, true, WindowAfterEnd::kEndsRejected, {}}));

TEST_F(BatchPresenterTest, TheLastLockOfAProgramStartedForAClientEndsTheWindow) {
  // Without this the window would stay after the object's release, because a window in the user's
  // control ends then only if its closing had been requested.
  lifetime_.set_user_in_control(false);
  const AppLifetime::ObjectId object = lifetime_.add_object();
  lifetime_.remove_object(object);
  EXPECT_EQ(ends_, 1);
}

TEST_F(BatchPresenterTest, TimerOneHundredAndOneEndsAProgramNeverAskedForItsObject) {
  lifetime_.set_user_in_control(false);
  presenter_.OnUnusedTimer();
  EXPECT_EQ(ends_, 1);
}

TEST_F(BatchPresenterTest, TimerOneHundredAndOneLeavesAProgramTheUserTookOver) {
  // The lifetime is as constructed, which has to mean that the user is in control; no object or
  // lock exists, so that alone keeps the window.
  presenter_.OnUnusedTimer();
  EXPECT_EQ(ends_, 0);
}

TEST_F(BatchPresenterTest, TheEndOfASessionLetsRequestsGoThenFinishesTheFile) {
  source_.steps.clear();
  presenter_.OnSessionEnd();
  EXPECT_EQ(source_.steps, std::vector<std::string>{"stop worker 4000 ms"});
  // The worker's request returns at once: nothing carries it out any more.
  EXPECT_TRUE(source_.requests().is_window_gone());
  // Made on the test's own thread with nobody running pending requests, so it has to return
  // without being carried out, and the name must not reach the view.
  source_.requests().set_status_text("late.opus");
  EXPECT_NE(view().status.name, "late.opus");
}

TEST_F(BatchPresenterTest, ALostDisplayFinishesTheFileBeforeTheEnd) {
  source_.steps.clear();
  // Takes only the source: no presenter is involved, and the worker is given 5000 ms where the end
  // of a session gives 4000.
  BatchPresenter::end_for_lost_display(source_);
  EXPECT_EQ(source_.steps, std::vector<std::string>{"stop worker 5000 ms"});
}

TEST_F(BatchPresenterTest, TheWorkersRequestsAreDrawnInTheOrderMade) {
  drop({"a.opus", "b.opus"});
  // Called on the batch instead of through begin, because the name has to travel through the
  // worker's requests here.
  source_.batch().file_started();
  std::atomic<bool> done{false};
  std::thread worker([&] {
    source_.requests().show_cancel_button();
    source_.requests().set_status_text("a");
    done.store(true);
  });
  // Read after the thread has started, yet still exact: requests are drawn only inside
  // run_pending_requests, which this thread has not called yet.
  const size_t before = window_.views.size();
  // Keeps serving requests until the worker is through. There is no last run after the loop, so
  // both requests must have been drawn by the time their calls return.
  while (!done.load()) {
    presenter_.run_pending_requests();
    std::this_thread::yield();
  }
  worker.join();
  // Exactly one view for each request; an assertion, because the lines below index both.
  ASSERT_EQ(window_.views.size(), before + 2);
  EXPECT_TRUE(window_.views[before].cancel_visible);
  // The first view does not show the name yet, so the two requests were not merged into one draw.
  EXPECT_EQ(window_.views[before].status.shows, StatusView::Shows::kNothing);
  EXPECT_EQ(window_.views[before + 1].status.name, "a");
  EXPECT_EQ(window_.views[before + 1].status.place, place(1, 2));
}

TEST_F(BatchPresenterTest, OnceTheWindowIsGoneRequestsDoNothing) {
  presenter_.OnWindowGone();
  std::thread worker([&] { source_.requests().set_status_text("a"); });
  // Nothing serves requests while this thread waits here, so the join returns only because the
  // request does not wait for a window that has gone.
  worker.join();
  EXPECT_EQ(view().status.shows, StatusView::Shows::kNothing);
  EXPECT_FALSE(lifetime_.has_window());
}

}  // namespace
