#pragma once

#include <QString>
#include <array>
#include <functional>

#include "platform/desktop.h"

namespace mzws::content {

// The help files and programs started during the run, in 300 slots (numbered 1 to 300).
// The desktop opens them with whatever it associates with the file; nothing from a book ever
// becomes a command line. The desktop gives no handle to the started window, so a slot only
// remembers when it was started: a launch counts as still running for kAliveMs, the time the
// program was given to show its window, and selecting the entry again within that time starts
// nothing; later it opens the file again.
class LaunchTable {
 public:
  static constexpr int kSlots = 300;
  static constexpr qint64 kAliveMs = 8000;

  // What a launch did; Failed asks for the system's message.
  enum class Result { Started, StillRunning, Failed, NotRestarted, NoFreeSlot };

  // The clock gives milliseconds from any fixed origin; the default is monotonic.
  explicit LaunchTable(platform::Desktop& desktop, std::function<qint64()> clock = {});

  // Starts a file that was just unpacked into workFolder (name relative to it): takes the first
  // slot that is empty or whose file no longer exists. A failure clears the slot.
  Result launchFresh(const QString& name, const QString& workFolder);
  // Starts a file that was already in workFolder: again in its slot when one holds it (nothing
  // while that launch still runs; NotRestarted when it cannot start), else a fresh launch.
  Result reuse(const QString& name, const QString& workFolder);

  // End of the run: deletes the files of slots 1 up to the first empty one from workFolder
  // when their launch no longer runs. Errors are ignored.
  void deleteFiles(const QString& workFolder) const;

  // The name held by slot k (1..300); empty when free.
  QString slot(int k) const;
  // Whether a slot holds the name.
  bool holds(const QString& name) const;
  // The slot of the latest launch (0 before the first).
  int latest() const { return latest_; }

 private:
  struct Slot {
    QString name;
    qint64 startedAt = 0;
    bool started = false;
  };

  bool alive(const Slot& s) const;
  bool start(Slot& s, const QString& name, const QString& workFolder);

  platform::Desktop& desktop_;
  std::function<qint64()> clock_;
  std::array<Slot, kSlots + 1> slots_{};  // index 0 unused, as the slots count from 1
  int latest_ = 0;
};

}  // namespace mzws::content
