#include "content/launch_table.h"

#include <QElapsedTimer>
#include <QFile>
#include <memory>

namespace mzws::content {

LaunchTable::LaunchTable(platform::Desktop& desktop, std::function<qint64()> clock)
    : desktop_(desktop), clock_(std::move(clock)) {
  if (!clock_) {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    clock_ = [timer] { return timer->elapsed(); };
  }
}

bool LaunchTable::alive(const Slot& s) const {
  return s.started && clock_() - s.startedAt < kAliveMs;
}

bool LaunchTable::start(Slot& s, const QString& name, const QString& workFolder) {
  s.name = name;
  if (!desktop_.open(workFolder + name)) return false;
  s.started = true;
  s.startedAt = clock_();
  return true;
}

LaunchTable::Result LaunchTable::launchFresh(const QString& name, const QString& workFolder) {
  int k = 1;
  while (k <= kSlots && !slots_[k].name.isEmpty() && QFile::exists(workFolder + slots_[k].name))
    ++k;
  if (k > kSlots) return Result::NoFreeSlot;
  latest_ = k;
  Slot& s = slots_[k];
  s = Slot{};
  if (!start(s, name, workFolder)) {
    s = Slot{};
    return Result::Failed;
  }
  return Result::Started;
}

LaunchTable::Result LaunchTable::reuse(const QString& name, const QString& workFolder) {
  for (int k = 1; k <= kSlots; ++k) {
    Slot& s = slots_[k];
    if (s.name != name) continue;
    if (alive(s)) return Result::StillRunning;
    if (!start(s, name, workFolder)) return Result::NotRestarted;
    latest_ = k;
    return Result::Started;
  }
  return launchFresh(name, workFolder);
}

void LaunchTable::deleteFiles(const QString& workFolder) const {
  for (int k = 1; k <= kSlots && !slots_[k].name.isEmpty(); ++k)
    if (!alive(slots_[k])) QFile::remove(workFolder + slots_[k].name);
}

bool LaunchTable::holds(const QString& name) const {
  for (int k = 1; k <= kSlots; ++k)
    if (slots_[k].name == name) return true;
  return false;
}

QString LaunchTable::slot(int k) const {
  return k >= 1 && k <= kSlots ? slots_[k].name : QString();
}

}  // namespace mzws::content
