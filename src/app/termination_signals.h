#pragma once

#include <QObject>

class QSocketNotifier;

namespace mzws::app {

// Turns SIGTERM and SIGHUP into a Qt signal on the event loop, so that the run ends in order
// (bookmarks kept, the run's files removed) instead of where the signal found it. The handler
// only writes the signal's number into a socket the event loop watches.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers; one object per process. Needs the application object.
  explicit TerminationSignals(QObject* parent = nullptr);
  // Puts the default handlers back.
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // The first signal taken, 0 while none came.
  int received() const { return received_; }

 signals:
  // The system asks the program to end; emitted once, for the first signal.
  void terminationRequested(int signal);

 private:
  void readSignal();

  QSocketNotifier* notifier_ = nullptr;
  int received_ = 0;
};

}  // namespace mzws::app
