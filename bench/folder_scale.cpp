// folder_scale FOLDER: the window on a folder of many small notes, in this one process, as
// `veltrane FOLDER` runs it. Prints, one "name value" a line:
//   files             Opus files the walk found
//   inline_walk_ms    the same folder walked on the window's thread, as the window once did: the
//                     pause that walk puts into its event loop
//   walk_ms           from the drop until the walker is done
//   longest_pause_ms  the longest the window's event loop went unanswered meanwhile
//   convert_s         from the drop to the last word (every file converted)
//   cpu_s             processor time of the whole program (user + system) over that time
// The caller sets QT_QPA_PLATFORM (offscreen needs no display).
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app_lifetime.h"
#include "folder_walk.h"
#include "input_walker.h"
#include "veltrane_dlg.h"

namespace {

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc != 2) {
    std::fprintf(stderr, "usage: folder_scale FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];

  // Once to bring the folder into the cache, so that both walks below find it there.
  const size_t files = opus_files_beneath(folder).size();
  QElapsedTimer clock;
  clock.start();
  opus_files_beneath(folder);
  const qint64 inline_walk_ms = clock.elapsed();

  AppLifetime lifetime;
  CVeltraneDlg window(lifetime);
  QLabel* status = window.findChild<QLabel*>(QStringLiteral("statusLine"));

  // A probe on the window's thread: each of its ticks is the event loop answering.
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(1);
  bool walking = false;
  qint64 last_tick_ns = 0;
  qint64 longest_pause_ns = 0;
  qint64 walk_ns = 0;
  double cpu_at_drop = 0;
  QElapsedTimer since_drop;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = since_drop.nsecsElapsed();
    if (walking) {
      if (now - last_tick_ns > longest_pause_ns) longest_pause_ns = now - last_tick_ns;
      if (input_walker().idle()) {
        walking = false;
        walk_ns = now;
      }
    }
    last_tick_ns = now;
    if (!walking && status->text() == QStringLiteral("Conversion Complete.")) {
      std::printf("files %zu\ninline_walk_ms %lld\nwalk_ms %.1f\nlongest_pause_ms %.1f\n", files,
                  static_cast<long long>(inline_walk_ms), static_cast<double>(walk_ns) / 1e6,
                  static_cast<double>(longest_pause_ns) / 1e6);
      std::printf("convert_s %.3f\ncpu_s %.3f\n", static_cast<double>(now) / 1e9,
                  cpu_seconds() - cpu_at_drop);
      std::fflush(stdout);
      probe.stop();
      window.done(0);
    }
  });
  QTimer::singleShot(0, [&] {
    cpu_at_drop = cpu_seconds();
    since_drop.start();
    walking = true;
    last_tick_ns = 0;
    window.QueueCommandLineFiles({folder});
    probe.start();
  });
  window.DoModal();
  return 0;
}
