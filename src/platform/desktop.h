#pragma once

#include <QString>

namespace mzws::platform {

// Opening files and addresses with the desktop's programs, and starting programs.
class Desktop {
 public:
  virtual ~Desktop() = default;
  // Opens a file or address with the program the desktop associates with it.
  virtual bool open(const QString& fileOrUrl) = 0;
  // Starts a program file with the given working folder; false when it cannot start.
  virtual bool launch(const QString& program, const QString& workingFolder) = 0;
};

// The desktop through QDesktopServices and QProcess.
class QtDesktop : public Desktop {
 public:
  bool open(const QString& fileOrUrl) override;
  bool launch(const QString& program, const QString& workingFolder) override;
};

}  // namespace mzws::platform
