// Faults planted on purpose, for the ThreadSanitizer build only: each mode commits one fault of
// the kind that the suppressions (tests/tsan.supp) must never hide, in the surroundings where
// the window program meets Qt's and libdbus's uninstrumented code. planted_fault_check.sh runs a
// mode with the project's suppressions loaded and expects the sanitizer's report.
//
//   planted_faults race         the worker writes a value that the window's tick reads, with
//                               nothing ordering the two (the engine's counts are atomics)
//   planted_faults lock-order   our mutex held across a bus call, and the bus's lock held while
//                               our mutex is taken (libdbus calls its watch functions so)
//
// Exit status 0 means the fault ran without a report (the check then fails); the sanitizer ends
// a reported run with its own status.
#include <dbus/dbus.h>

#include <QApplication>
#include <QProgressBar>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// --- A race between the worker and the window thread ----------------------------------------

// Plain on purpose: this is the planted fault.
long long g_planted_seconds = 0;

[[gnu::noinline]] void worker_writes_progress(long long seconds) {
  g_planted_seconds = seconds;
}

[[gnu::noinline]] long long window_reads_progress() {
  return g_planted_seconds;
}

int planted_race(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QProgressBar bar;
  bar.setRange(0, 1000);
  bar.show();
  std::atomic<bool> done{false};
  std::thread worker([&done] {
    for (long long seconds = 0; !done.load(); ++seconds) {
      worker_writes_progress(seconds);
      std::this_thread::yield();
    }
  });
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, &bar, [&] {
    bar.setValue(static_cast<int>(window_reads_progress() % 1000));
    if (++ticks == 40) application.quit();
  });
  tick.start(5);
  application.exec();
  done.store(true);
  worker.join();
  return 0;
}

// --- Our mutex and the bus's lock, taken in both orders ---------------------------------------

std::mutex g_ours;

dbus_bool_t add_watch(DBusWatch*, void*) {
  // Called by libdbus with its connection's lock held.
  std::lock_guard lock(g_ours);
  return TRUE;
}

void remove_watch(DBusWatch*, void*) {}

[[gnu::noinline]] void bus_call_under_our_mutex(DBusConnection* connection) {
  std::lock_guard lock(g_ours);
  // Takes the connection's lock while ours is held.
  dbus_connection_get_is_connected(connection);
}

int planted_lock_order() {
  dbus_threads_init_default();
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
  if (connection == nullptr) {
    std::fprintf(stderr, "no session bus: %s\n", error.message != nullptr ? error.message : "");
    dbus_error_free(&error);
    return 2;
  }
  dbus_connection_set_exit_on_disconnect(connection, FALSE);
  // The bus's lock, then ours.
  dbus_connection_set_watch_functions(connection, add_watch, remove_watch, nullptr, nullptr,
                                      nullptr);
  // Ours, then the bus's, on the worker's thread.
  std::thread worker([connection] { bus_call_under_our_mutex(connection); });
  worker.join();
  // The connection is left to the process's end: closing it takes libdbus's own locks in an
  // order of its own, a report that is not the planted one.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "race") == 0) return planted_race(argc, argv);
  if (argc == 2 && std::strcmp(argv[1], "lock-order") == 0) return planted_lock_order();
  std::fputs("usage: planted_faults race|lock-order\n", stderr);
  return 2;
}
