// The main window in this process, without its worker: this test plays the worker's part on the
// queue and the progress values, and watches what the window shows. Cases that need the real
// worker, or that end the window, run in processes of their own (window_process_test.cpp).
#include "veltrane_dlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "about_dlg.h"
#include "conversion_batch.h"
#include "conversion_event.h"
#include "conversion_files.h"
#include "conversion_queue.h"
#include "dialog_units.h"
#include "input_walker.h"
#include "process_runner.h"
#include "shared_state.h"
#include "smooth_progress_bar.h"
#include "window_test_support.h"

namespace {

using window_test::drop_urls;
using window_test::file_url;
using window_test::wait_until;

constexpr std::int64_t kSecond = 48000;

// What the queue holds once the walker has dealt with every drop.
std::vector<std::string> queued() {
  EXPECT_TRUE(wait_until([] { return input_walker().idle(); }));
  std::lock_guard lock(queue_mutex());
  return {conversion_queue().begin(), conversion_queue().end()};
}

// What the worker does once it has dealt with every entry.
void empty_queue() {
  std::lock_guard lock(queue_mutex());
  conversion_queue().clear();
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    empty_queue();
    create_conversion_event().reset();
    progress_total_samples.store(0);
    progress_decoded_samples.store(0);
    conversion_batch().finish();
    window_.show();
  }
  void TearDown() override {
    // A walk still going would count into the next test's batch.
    EXPECT_TRUE(wait_until([] { return input_walker().idle(); }));
    empty_queue();
  }

  template <typename T>
  T* child(const char* name) {
    T* found = window_.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QPushButton* ok() { return child<QPushButton>("okButton"); }
  QPushButton* cancel() { return child<QPushButton>("cancelButton"); }
  QLabel* status() { return child<QLabel>("statusLine"); }
  SmoothProgressBar* bar() { return child<SmoothProgressBar>("progressBar"); }

  // Waits for the tick to show `high` and `position`.
  bool bar_reaches(int high, int position) {
    return wait_until([&] { return bar()->maximum() == high && bar()->value() == position; });
  }

  test_support::TempDir folder_;
  AppLifetime lifetime_;
  CVeltraneDlg window_{lifetime_};
};

TEST_F(WindowTest, StartsEmptyTitledWithAMinimiseBoxAndNoMaximiseBox) {
  EXPECT_TRUE(window_.windowTitle().isEmpty());
  EXPECT_TRUE(window_.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(window_.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(window_.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(window_.windowType(), Qt::Window);
  EXPECT_TRUE(window_.acceptDrops());
  EXPECT_FALSE(window_.windowIcon().isNull());
  EXPECT_FALSE(window_.windowIcon().pixmap(32).isNull());

  EXPECT_EQ(ok()->text(), "OK");
  EXPECT_TRUE(ok()->isDefault());
  EXPECT_EQ(cancel()->text(), "Cancel");
  EXPECT_TRUE(cancel()->isVisible());
  EXPECT_EQ(ok()->nextInFocusChain(), cancel());

  auto* hint = child<QLabel>("dropHint");
  EXPECT_EQ(hint->text(), "Drag and Drop Opus files here.");
  EXPECT_EQ(hint->alignment(), Qt::AlignCenter);
  EXPECT_EQ(hint->frameShadow(), QFrame::Sunken);
  EXPECT_NE(hint->frameShape(), QFrame::NoFrame);

  EXPECT_EQ(bar()->minimum(), 0);
  EXPECT_EQ(bar()->maximum(), 100);
  EXPECT_EQ(bar()->value(), 0);
  EXPECT_FALSE(bar()->isTextVisible());

  EXPECT_TRUE(status()->text().isEmpty());
  EXPECT_EQ(status()->alignment(), Qt::AlignCenter);
}

struct Placement {
  const char* name;
  int x, y, width, height;  // dialog units
};

void PrintTo(const Placement& place, std::ostream* out) {
  *out << place.name;
}

class WindowPlacementTest : public WindowTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(WindowPlacementTest, ControlSitsOnItsDialogUnitsAndStaysOnResize) {
  const Placement& place = GetParam();
  const DialogUnits units(window_.font());
  const QRect expected = units.to_pixels(place.x, place.y, place.width, place.height);
  QWidget* control = child<QWidget>(place.name);
  EXPECT_EQ(control->geometry(), expected);
  EXPECT_EQ(window_.size(), QSize(units.to_pixels_x(431), units.to_pixels_y(135)));
  window_.resize(window_.width() * 2, window_.height() + 40);
  QApplication::processEvents();
  EXPECT_EQ(control->geometry(), expected);
}

TEST_F(WindowTest, CannotBeShrunkBelowItsTemplateSize) {
  const DialogUnits units(window_.font());
  const QSize least(units.to_pixels_x(431), units.to_pixels_y(135));
  EXPECT_EQ(window_.minimumSize(), least);
  // Tried by hand at this size, which cut off OK, Cancel and the status line.
  window_.resize(500, 150);
  QApplication::processEvents();
  EXPECT_EQ(window_.size(), least);
  const QRect inside = window_.rect();
  for (const char* name : {"okButton", "cancelButton", "statusLine"})
    EXPECT_TRUE(inside.contains(child<QWidget>(name)->geometry())) << name;
}

INSTANTIATE_TEST_SUITE_P(Template, WindowPlacementTest,
                         ::testing::Values(Placement{"okButton", 195, 114, 50, 14},
                                           Placement{"cancelButton", 374, 114, 50, 14},
                                           Placement{"dropHint", 67, 20, 300, 38},
                                           Placement{"progressBar", 67, 68, 299, 14},
                                           Placement{"statusLine", 70, 93, 297, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ADropQueuesEveryLocalFileInOrderAndWakesTheWorker) {
  const std::string first = folder_.file("first.opus");
  const std::string spaced = folder_.file("Grüße aus Köln.opus");
  const std::string text = folder_.file("notes.txt");
  // Not valid UTF-8: the queue must hold the bytes the file system holds.
  const std::string latin1 = folder_.file("caf\xe9.opus");
  conversion_files::write_opus(first, 1, kSecond);
  conversion_files::write_opus(spaced, 2, kSecond);
  conversion_files::write_opus(latin1, 1, kSecond);
  fixtures::write_bytes(text, {'h', 'i'});

  const window_test::DropResult result = drop_urls(
      window_, {file_url(first.c_str()), QUrl("https://example.invalid/remote.opus"),
                file_url(spaced.c_str()), file_url(text.c_str()), file_url(latin1.c_str())});

  EXPECT_TRUE(result.dropped);
  // A source that offers to move the files must not be told to delete them.
  EXPECT_EQ(result.action, Qt::CopyAction);
  // The text file is passed over at once, and named in the batch's last word.
  EXPECT_EQ(queued(), (std::vector<std::string>{first, spaced, latin1}));
  EXPECT_TRUE(conversion_event()->is_set());
}

TEST_F(WindowTest, ADropWithoutLocalFilesIsRefused) {
  const window_test::DropResult result =
      drop_urls(window_, {QUrl("https://example.invalid/a.opus"), QUrl("file://otherhost/a.opus")});
  EXPECT_FALSE(result.entered);
  EXPECT_TRUE(queued().empty());
  EXPECT_FALSE(conversion_event()->is_set());
}

TEST_F(WindowTest, APathTooLongForTheQueueIsSkippedNeverCut) {
  const std::string kept = folder_.file("kept.opus");
  // Cut to fit, this path would name `kept`.
  std::string too_long = folder_.path().string() + "/";
  while (too_long.size() + 9 < kPathBufferBytes) too_long += "./";
  too_long += "kept.opus";
  ASSERT_GE(too_long.size(), kPathBufferBytes);
  conversion_files::write_opus(kept, 1, kSecond);

  drop_urls(window_, {file_url(too_long.c_str()), file_url(kept.c_str())});
  EXPECT_EQ(queued(), std::vector<std::string>{kept});
}

struct RangeCase {
  const char* name;
  std::int64_t total;    // progress_total_samples
  std::int64_t decoded;  // progress_decoded_samples
  int high;              // the bar's range is 0..high
  int position;
};

void PrintTo(const RangeCase& row, std::ostream* out) {
  *out << row.name;
}

class WindowRangeTest : public WindowTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(WindowRangeTest, TheTickShowsWholeSecondsOfTheCurrentFile) {
  const RangeCase& row = GetParam();
  conversion_files::write_opus(folder_.file("a.opus"), 1, kSecond);
  drop_urls(window_, {file_url(folder_.file("a.opus").c_str())});
  ASSERT_EQ(queued().size(), 1u);
  progress_total_samples.store(row.total);
  progress_decoded_samples.store(row.decoded);
  EXPECT_TRUE(bar_reaches(row.high, row.position))
      << "range 0.." << bar()->maximum() << ", position " << bar()->value();
  EXPECT_EQ(bar()->minimum(), 0);
  // The queue still holds the file: no completion yet.
  EXPECT_TRUE(status()->text().isEmpty());
  EXPECT_TRUE(cancel()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Seconds, WindowRangeTest,
    ::testing::Values(RangeCase{"NinetySeconds", 90 * kSecond + 312, 45 * kSecond + 100, 90, 45},
                      RangeCase{"UnderOneSecond", kSecond - 1, kSecond - 1, 0, 0},
                      RangeCase{"TwoSecondsLessOneSample", 2 * kSecond - 1, kSecond, 1, 1},
                      RangeCase{"ExactlyTwoSeconds", 2 * kSecond, 2 * kSecond, 2, 2},
                      RangeCase{"UnknownLength", -1, 3 * kSecond, 0, 0},
                      RangeCase{"PositionPastTheRangeFillsTheBar", 2 * kSecond, 5 * kSecond, 2, 2},
                      RangeCase{"OnlyTheLow32BitsOfTheSeconds",
                                ((std::int64_t{1} << 32) + 7) * kSecond, 3 * kSecond, 7, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, TheFirstTickAfterTheQueueEmptiesShowsCompletion) {
  conversion_files::write_opus(folder_.file("a.opus"), 1, kSecond);
  drop_urls(window_, {file_url(folder_.file("a.opus").c_str())});
  ASSERT_EQ(queued().size(), 1u);
  progress_total_samples.store(3 * kSecond + 312);
  progress_decoded_samples.store(kSecond);
  ASSERT_TRUE(bar_reaches(3, 1));
  // Hidden by a close request while an automation object was attached.
  window_.hide();

  conversion_batch().file_started();  // as the worker begins it
  progress_decoded_samples.store(3 * kSecond);
  empty_queue();
  ASSERT_TRUE(wait_until([&] { return status()->text() == "Conversion Complete."; }));
  EXPECT_FALSE(cancel()->isVisible());
  // Hidden stays hidden: the user asked it to go.
  EXPECT_FALSE(window_.isVisible());
  // Updated before the completion test: the last file's final values stay.
  EXPECT_EQ(bar()->maximum(), 3);
  EXPECT_EQ(bar()->value(), 3);

  // The timer has stopped: nothing follows the counters any more.
  progress_total_samples.store(50 * kSecond);
  QTest::qWait(400);
  EXPECT_EQ(bar()->maximum(), 3);
}

// A file named alone that is not converted: the last word says so and why, never "Conversion
// Complete.", and Details names it.
struct NamedAloneCase {
  const char* name;
  const char* file;
  void (*make)(const std::string& path);
  const char* status;
};

// Named in test names by its name, the same in every build.
void PrintTo(const NamedAloneCase& row, std::ostream* out) {
  *out << row.name;
}

class WindowNamedAloneTest : public WindowTest,
                             public ::testing::WithParamInterface<NamedAloneCase> {};

TEST_P(WindowNamedAloneTest, IsNamedInTheLastWordWithAnEmptyBar) {
  const NamedAloneCase& row = GetParam();
  const std::string path = folder_.file(row.file);
  row.make(path);
  drop_urls(window_, {file_url(path.c_str())});
  ASSERT_TRUE(wait_until([&] { return status()->text() == row.status; }))
      << status()->text().toStdString();
  EXPECT_TRUE(queued().empty());
  EXPECT_FALSE(cancel()->isVisible());
  EXPECT_EQ(bar()->maximum(), 0);
  EXPECT_EQ(bar()->value(), 0);
  QPushButton* details = child<QPushButton>("detailsButton");
  ASSERT_TRUE(details->isVisible());
  QString listed;
  QString title;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    listed = dialog->findChild<QPlainTextEdit*>("failureList")->toPlainText();
    dialog->close();
  });
  details->click();
  EXPECT_EQ(title, "Files Not Converted");
  EXPECT_TRUE(listed.startsWith(QString::fromStdString(path) + "\n    ")) << listed.toStdString();
}

// Every file converted, one with damage: the Details tell of the damage, and their title and
// what a screen reader hears of the list say the files were converted.
TEST_F(WindowTest, DetailsOfABatchWithOnlyDamageSayItsFilesConverted) {
  const std::string path = folder_.file("hole.opus");
  conversion_files::write_opus(path, 1, kSecond / 4);
  drop_urls(window_, {file_url(path.c_str())});
  ASSERT_EQ(queued().size(), 1u);
  conversion_batch().file_started();
  conversion_batch().file_damaged(path, "Damage at 0:01: a page is missing.\n");
  empty_queue();
  ASSERT_TRUE(wait_until([&] { return status()->text() == "Converted, but the file had damage."; }))
      << status()->text().toStdString();
  QString title;
  QString list_name;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    list_name = dialog->findChild<QPlainTextEdit*>("failureList")->accessibleName();
    dialog->close();
  });
  child<QPushButton>("detailsButton")->click();
  EXPECT_EQ(title, "Files Converted with Damage");
  EXPECT_EQ(list_name, "Files converted with damage and what was said");
}

INSTANTIATE_TEST_SUITE_P(
    Files, WindowNamedAloneTest,
    ::testing::Values(NamedAloneCase{"TextFile", "notes.txt",
                                     [](const std::string& path) {
                                       fixtures::write_bytes(path, {'h', 'i'});
                                     },
                                     "The file was not converted: not an Opus recording."},
                      NamedAloneCase{"VorbisOgg", "music.ogg",
                                     [](const std::string& path) {
                                       fixtures::write_bytes(path, {'O', 'g', 'g', 'S', 0, 2});
                                     },
                                     "The file was not converted: not an Opus recording."},
                      NamedAloneCase{
                          "PipeNamedOpus", "pipe.opus",
                          [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
                          "The file was not converted: not a regular file."},
                      NamedAloneCase{"Missing", "gone.opus", [](const std::string&) {},
                                     "The file was not converted: not found."},
                      NamedAloneCase{"DanglingLink", "dead.opus",
                                     [](const std::string& path) {
                                       std::filesystem::create_symlink(path + ".gone", path);
                                     },
                                     "The file was not converted: a link to a missing file."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, AFolderWithoutOpusFilesSaysSo) {
  std::filesystem::create_directory(folder_.file("empty"));
  fixtures::write_bytes(folder_.file("empty/notes.txt"), {'h', 'i'});
  drop_urls(window_, {file_url(folder_.file("empty").c_str())});
  // What the folder held besides is passed over in silence.
  ASSERT_TRUE(wait_until([&] { return status()->text() == "No Opus files were found."; }))
      << status()->text().toStdString();
  EXPECT_FALSE(child<QPushButton>("detailsButton")->isVisible());
}

// The worker's part in a batch, played here: each file begins, some fail; then the queue runs
// empty and the window has its last word.
struct LastWordCase {
  const char* name;
  std::int64_t total;  // the last file's length as the decoder published it
  std::int64_t decoded;
  int files;
  int failed;  // the first `failed` files
  const char* status;
  int high;  // the bar's range afterwards is 0..high, and it is full
};

void PrintTo(const LastWordCase& row, std::ostream* out) {
  *out << row.name;
}

class WindowLastWordTest : public WindowTest, public ::testing::WithParamInterface<LastWordCase> {
 protected:
  static std::string note(int i) {
    std::string name = "f";
    name += std::to_string(i);
    name += ".opus";
    return name;
  }
};

TEST_P(WindowLastWordTest, SaysWhetherEveryFileConvertedAndShowsTheBarFinished) {
  const LastWordCase& row = GetParam();
  QList<QUrl> urls;
  for (int i = 0; i < row.files; ++i) {
    conversion_files::write_opus(folder_.file(note(i)), 1, kSecond / 4);
    urls.push_back(file_url(folder_.file(note(i)).c_str()));
  }
  drop_urls(window_, urls);
  ASSERT_EQ(queued().size(), static_cast<size_t>(row.files));
  for (int i = 0; i < row.files; ++i) {
    conversion_batch().file_started();
    if (i < row.failed)
      conversion_batch().file_failed(folder_.file(note(i)), std::nullopt,
                                     "Failed to open '" + note(i) + "'.\n", false);
  }
  progress_total_samples.store(row.total);
  progress_decoded_samples.store(row.decoded);
  empty_queue();
  ASSERT_TRUE(wait_until([&] { return status()->text() == row.status; }))
      << status()->text().toStdString();
  EXPECT_EQ(bar()->maximum(), row.high);
  EXPECT_EQ(bar()->value(), row.high);
  QPushButton* details = child<QPushButton>("detailsButton");
  EXPECT_EQ(details->isVisible(), row.failed > 0);
  EXPECT_FALSE(cancel()->isVisible());
  if (row.failed == 0) return;

  // The details name each file with the engine's words; then a new drop puts them away.
  QString listed;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    listed = dialog->findChild<QPlainTextEdit*>("failureList")->toPlainText();
    dialog->close();
  });
  details->click();
  EXPECT_TRUE(listed.contains(QString::fromStdString(folder_.file("f0.opus")) +
                              "\n    Failed to open 'f0.opus'."))
      << listed.toStdString();
  EXPECT_EQ(listed.count("Failed to open"), row.failed);
  conversion_files::write_opus(folder_.file("next.opus"), 1, kSecond / 4);
  drop_urls(window_, {file_url(folder_.file("next.opus").c_str())});
  EXPECT_FALSE(details->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Batches, WindowLastWordTest,
    ::testing::Values(
        LastWordCase{"AllConverted", 3 * kSecond, 3 * kSecond, 2, 0, "Conversion Complete.", 3},
        // A truncated file: its length was never known. Done still shows as a full bar.
        LastWordCase{"LengthUnknown", -1, 5 * kSecond, 1, 0, "Conversion Complete.", 1},
        LastWordCase{"ShorterThanASecond", kSecond - 1, kSecond - 1, 1, 0, "Conversion Complete.",
                     1},
        LastWordCase{"OneOfThreeFailed", 2 * kSecond, 2 * kSecond, 3, 1,
                     "1 of 3 files could not be converted.", 2},
        LastWordCase{"TheOnlyFileFailed", 0, 0, 1, 1, "The file could not be converted.", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ScreenReadersFindEveryControlByName) {
  EXPECT_EQ(window_.accessibleName(), "Veltrane");
  EXPECT_EQ(child<QLabel>("dropHint")->accessibleName(), "Drop area");
  EXPECT_EQ(bar()->accessibleName(), "Conversion progress");
  // The status line is a notification named by its whole text: screen readers speak a
  // notification as it shows, where they pass over a label's changes.
  EXPECT_TRUE(status()->accessibleName().isEmpty());
  QAccessibleInterface* line = QAccessible::queryAccessibleInterface(status());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->role(), QAccessible::Notification);
  for (QPushButton* button : {ok(), cancel(), child<QPushButton>("detailsButton")})
    EXPECT_FALSE(button->accessibleDescription().isEmpty()) << button->objectName().toStdString();
  EXPECT_EQ(cancel()->nextInFocusChain(), child<QPushButton>("detailsButton"));
}

// The worker's part as a file begins: its place in the batch, then its name for the window's
// status line.
void begin_file(CVeltraneDlg& window, const std::string& name) {
  conversion_batch().file_started();
  window.set_status_text(name);
}

TEST_F(WindowTest, ALongNameLosesItsMiddleAndNeverItsPlaceInTheBatch) {
  const std::string name =
      "Interview with the chair of the regional planning committee about the new tram line, "
      "recorded at the town hall on a windy afternoon.opus";
  for (const std::string& file : {name, std::string("b.opus")})
    fixtures::write_bytes(folder_.file(file), {1});
  drop_urls(window_,
            {file_url(folder_.file(name).c_str()), file_url(folder_.file("b.opus").c_str())});
  ASSERT_EQ(queued().size(), 2u);
  begin_file(window_, name);

  const QString shown = status()->text();
  EXPECT_TRUE(shown.endsWith(" (1 of 2)")) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith("Interview with")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_LE(status()->fontMetrics().horizontalAdvance(shown), status()->contentsRect().width());
  // Screen readers get the whole text.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(status())->text(QAccessible::Name),
            QString::fromStdString(name) + " (1 of 2)");
}

// The walker counts dropped files on its own thread; the place follows within a tick of it.
TEST_F(WindowTest, FilesDroppedWhileABatchRunsUpdateItsPlaceAsTheWalkCountsThem) {
  const auto shows = [&](const char* text) {
    return wait_until([&] { return status()->text() == text; });
  };
  for (const char* file : {"a.opus", "b.opus", "c.opus", "d.opus", "notes.txt"})
    fixtures::write_bytes(folder_.file(file), {1});
  drop_urls(window_, {file_url(folder_.file("a.opus").c_str())});
  ASSERT_EQ(queued().size(), 1u);
  begin_file(window_, "a.opus");
  EXPECT_EQ(status()->text(), "a.opus");

  drop_urls(window_,
            {file_url(folder_.file("b.opus").c_str()), file_url(folder_.file("c.opus").c_str())});
  EXPECT_TRUE(shows("a.opus (1 of 3)")) << status()->text().toStdString();

  begin_file(window_, "b.opus");
  EXPECT_EQ(status()->text(), "b.opus (2 of 3)");
  drop_urls(window_, {file_url(folder_.file("d.opus").c_str())});
  EXPECT_TRUE(shows("b.opus (2 of 4)")) << status()->text().toStdString();
  // A text file is not counted among the batch's Opus files.
  drop_urls(window_, {file_url(folder_.file("notes.txt").c_str())});
  ASSERT_TRUE(wait_until([] { return input_walker().idle(); }));
  EXPECT_TRUE(shows("b.opus (2 of 4)")) << status()->text().toStdString();
}

TEST_F(WindowTest, TheContextMenuOpensTheAboutBoxWhileTheTickGoesOn) {
  conversion_files::write_opus(folder_.file("long.opus"), 1, kSecond);
  drop_urls(window_, {file_url(folder_.file("long.opus").c_str())});
  ASSERT_EQ(queued().size(), 1u);
  progress_total_samples.store(90 * kSecond);
  progress_decoded_samples.store(10 * kSecond);
  ASSERT_TRUE(bar_reaches(90, 10));

  QStringList menu_items;
  bool about_checked = false;
  bool ticked_while_open = false;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* about = nullptr;
    for (QAction* action : menu->actions()) {
      menu_items << (action->isSeparator() ? "-" : action->text());
      if (action->text() == "&About Veltrane...") about = action;
    }
    ASSERT_NE(about, nullptr);
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle(), "About Veltrane");
      auto* text = box->findChild<QLabel*>("aboutText");
      ASSERT_NE(text, nullptr);
      // The version --version prints, all four parts.
      EXPECT_EQ(text->text(), "Veltrane, Version " VELTRANE_VERSION);
      auto* icon = box->findChild<QLabel*>("aboutIcon");
      ASSERT_NE(icon, nullptr);
      EXPECT_FALSE(icon->pixmap().isNull());
      auto* box_ok = box->findChild<QPushButton*>("okButton");
      ASSERT_NE(box_ok, nullptr);
      EXPECT_TRUE(box_ok->isDefault());
      about_checked = true;
      // The main window waits behind the box, but its tick still follows the conversion.
      EXPECT_TRUE(box->isModal());
      EXPECT_EQ(box->parentWidget(), &window_);
      progress_decoded_samples.store(20 * kSecond);
      ticked_while_open = wait_until([&] { return bar()->value() == 20; });
      box_ok->click();
    });
    menu->setActiveAction(about);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                          window_.mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(&window_, &event);

  EXPECT_EQ(menu_items, (QStringList{"-", "&About Veltrane..."}));
  EXPECT_TRUE(about_checked);
  EXPECT_TRUE(ticked_while_open);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
