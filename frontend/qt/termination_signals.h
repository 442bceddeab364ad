// SIGTERM, SIGINT and SIGHUP (logout, Ctrl+C, a closed terminal) as a Qt signal on the thread
// that made this object, so that the program ends the way OK does, finishing the file being
// written, instead of dying in the middle of it. The handler only writes to a pipe that a socket
// notifier watches: no Qt call happens inside a signal handler. A second request, any of the
// three half a second or more after the first (second_stop.h), ends the process at once, by that
// signal's default action; copies of the first that come with it change nothing.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  // One per process. Installs the handlers; without a pipe nothing is installed.
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // The first of the three signals received, or 0.
  static int received_signal();

  // Ends the process the way the signal would have (its default action), for a program that has
  // finished its work after received(). Returns only when no signal was received.
  static void end_as_signalled();

 signals:
  void received(int signal_number);

 private:
  void read_pipe();
  std::unique_ptr<QSocketNotifier> m_notifier;
};
