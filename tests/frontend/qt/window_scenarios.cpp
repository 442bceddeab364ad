// window_scenarios: runs the real window with its real worker in a process of its own, for the
// cases that end the window or clear conversion_active (which stays cleared for the process).
//
//   window_scenarios batches LONG SHORT TEXT SECOND   LONG SHORT TEXT dropped; SECOND dropped
//                                                     while LONG converts; OK at completion
//   window_scenarios ok|cancel|escape|close-box LONG NEXT
//                                                     LONG NEXT dropped; the action mid-LONG
//   window_scenarios proxy-ok|proxy-cancel|proxy-close-box TEXT
//                                                     a client holds an automation object; the
//                                                     action, then a drop of TEXT, then done(7)
//   window_scenarios about LONG                       the About box opened mid-LONG
//   window_scenarios end-ok|end-signal PERMILLE FILE  FILE dropped; once PERMILLE thousandths of
//                                                     it are decoded (0: at once; 1000: once
//                                                     complete), OK is pressed (end-ok) or "now"
//                                                     is said for the test to send SIGTERM
// The end-* cases end as the program does: the worker is stopped and waited for.
//
// Prints what it saw, one fact a line, and exits 0.
#include <unistd.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "about_dlg.h"
#include "app_lifetime.h"
#include "conversion_queue.h"
#include "conversion_worker.h"
#include "shared_state.h"
#include "smooth_progress_bar.h"
#include "termination_signals.h"
#include "veltrane_dlg.h"
#include "window_test_support.h"

namespace {

using window_test::file_url;
using window_test::wait_until;

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "window_scenarios: %s\n", what);
  std::fflush(stderr);
  _exit(3);
}

std::string name_of(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

class Scenario {
 public:
  explicit Scenario(CVeltraneDlg& window) : window_(window) {}

  QLabel* status() { return window_.findChild<QLabel*>("statusLine"); }
  QPushButton* cancel() { return window_.findChild<QPushButton*>("cancelButton"); }
  SmoothProgressBar* bar() { return window_.findChild<SmoothProgressBar*>("progressBar"); }

  void drop(const std::vector<std::string>& paths) {
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.push_back(file_url(path.c_str()));
    require(window_test::drop_urls(window_, urls).dropped, "drop refused");
  }

  // Until the decoder is inside `path`'s decode loop.
  void wait_mid_file(const std::string& path) {
    require(wait_until([&] {
              // The name, with its place when the batch has more than one file.
              const std::string text = status()->text().toStdString();
              const std::string name = name_of(path);
              return (text == name || text.rfind(name + " (", 0) == 0) &&
                     progress_decoded_samples.load() > 0;
            }),
            "never mid-file");
  }

  bool wait_complete(const char* last_word = "Conversion Complete.") {
    return wait_until([&] { return status()->text() == last_word; });
  }

  CVeltraneDlg& window_;
};

// Carries out a close request and reports how long the window's thread was held by it.
void close_request(CVeltraneDlg& window, const std::string& how) {
  QElapsedTimer clock;
  clock.start();
  if (how == "ok") {
    window.findChild<QPushButton*>("okButton")->click();
  } else if (how == "cancel") {
    window.findChild<QPushButton*>("cancelButton")->click();
  } else if (how == "escape") {
    QTest::keyClick(&window, Qt::Key_Escape);
  } else if (how == "close-box") {
    window.close();
  } else if (how == "enter") {
    QTest::keyClick(&window, Qt::Key_Return);
  }
  say("held-ms " + std::to_string(clock.elapsed()));
  say(std::string("active ") + (conversion_active.load() ? "1" : "0"));
}

}  // namespace

int main(int argc, char** argv) {
  alarm(240);  // a hang ends this process, not the test run
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc < 3) return 2;
  const std::string name = argv[1];
  const std::vector<std::string> files(argv + 2, argv + argc);

  AppLifetime lifetime;
  auto* window = new CVeltraneDlg(lifetime);
  Scenario scenario(*window);
  TerminationSignals termination;
  QObject::connect(&termination, &TerminationSignals::received, window,
                   [window] { window->done(QDialog::Rejected); });
  AppLifetime::ObjectId object = 0;

  if (name == "batches" && files.size() == 4) {
    QTimer::singleShot(0, [&] {
      scenario.drop({files[0], files[1], files[2]});
      scenario.wait_mid_file(files[0]);
      scenario.drop({files[3]});
      // TEXT was named by the drop: it counts among the files not converted.
      require(scenario.wait_complete("1 of 4 files could not be converted."), "no completion");
      say("complete with " + std::to_string(queued_count()) + " queued");
      say(std::string("cancel ") + (scenario.cancel()->isVisible() ? "visible" : "hidden"));
      say("range 0.." + std::to_string(scenario.bar()->maximum()) + " position " +
          std::to_string(scenario.bar()->value()));
      close_request(*window, "enter");
    });
  } else if ((name == "ok" || name == "cancel" || name == "escape" || name == "close-box") &&
             files.size() == 2) {
    QTimer::singleShot(0, [&] {
      scenario.drop({files[0], files[1]});
      scenario.wait_mid_file(files[0]);
      close_request(*window, name);
    });
  } else if (name.rfind("proxy-", 0) == 0 && files.size() == 1) {
    object = lifetime.add_object();
    QTimer::singleShot(0, [&] {
      require(wait_until([&] { return window->isVisible(); }), "never shown");
      close_request(*window, name.substr(6));
      say(std::string("visible ") + (window->isVisible() ? "1" : "0"));
      // After Cancel nothing more converts, so nothing completes either.
      if (name == "proxy-cancel") {
        window->done(7);
        return;
      }
      // A drop on the hidden window: it stays hidden through its completion. The file is a text
      // file, named in the last word.
      scenario.drop({files[0]});
      require(scenario.wait_complete("The file was not converted: not an Opus recording."),
              "no completion");
      say(std::string("visible ") + (window->isVisible() ? "1" : "0"));
      window->done(7);
    });
  } else if (name == "about" && files.size() == 1) {
    QTimer::singleShot(0, [&] {
      scenario.drop({files[0]});
      scenario.wait_mid_file(files[0]);
      QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        require(menu != nullptr, "no menu");
        QTimer::singleShot(0, [&] {
          auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
          require(box != nullptr, "no About box");
          const int position = scenario.bar()->value();
          // The worker goes on converting, and the tick goes on showing it.
          const bool moved = wait_until([&] {
            return scenario.bar()->value() > position ||
                   scenario.status()->text() == "Conversion Complete.";
          });
          say(std::string("progress while open ") + (moved ? "1" : "0"));
          box->findChild<QPushButton*>("okButton")->click();
        });
        menu->setActiveAction(menu->actions().back());
        QTest::keyClick(menu, Qt::Key_Return);
      });
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                              window->mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(window, &event);
      say("about closed");
      require(scenario.wait_complete(), "no completion");
      say("complete");
      window->done(QDialog::Accepted);
    });
  } else if ((name == "end-ok" || name == "end-signal") && files.size() == 2) {
    QTimer::singleShot(0, [&] {
      const std::int64_t permille = std::stoll(files[0]);
      scenario.drop({files[1]});
      if (permille >= 1000) {
        require(scenario.wait_complete(), "no completion");
      } else if (permille > 0) {
        require(wait_until([&] {
                  const std::int64_t total = progress_total_samples.load();
                  return total > 0 && progress_decoded_samples.load() * 1000 >= total * permille;
                }),
                "never there");
      }
      if (name == "end-ok")
        window->findChild<QPushButton*>("okButton")->click();
      else
        say("now");
    });
  } else {
    return 2;
  }

  const int result = window->DoModal();
  if (name.rfind("end-", 0) == 0) {
    // What the program does once its window has ended, however it ended.
    say(std::string("stopped ") + (stop_conversion_worker(std::chrono::seconds(5)) ? "1" : "0"));
    delete window;
    TerminationSignals::end_as_signalled();
    return 0;
  }
  say("result " + std::to_string(result));
  // The worker finishes the file it was writing before the process ends, so that the test can
  // read it; the queue then holds what was never taken.
  if (name == "cancel" || name == "escape" || name == "close-box") {
    wait_until([&] { return queued_count() <= 1; });
    std::lock_guard lock(queue_mutex());
    for (const std::string& path : conversion_queue()) say("queued " + path);
  }
  delete window;
  if (name.rfind("proxy-", 0) == 0) {
    say(std::string("window known ") + (lifetime.has_window() ? "1" : "0"));
    // The client lets go after the window has gone: nothing of the window is touched.
    lifetime.remove_object(object);
    say("released");
  }
  return 0;
}
