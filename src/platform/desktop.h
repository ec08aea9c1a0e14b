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
  // The program file of the desktop's default web browser; empty when none is known.
  virtual QString browserProgram() { return {}; }
  // Starts the browser with the address as its only argument, in the browser's folder.
  virtual bool startBrowser(const QString& browser, const QString& address) {
    (void)browser, (void)address;
    return false;
  }
};

// The desktop through QDesktopServices and QProcess.
class QtDesktop : public Desktop {
 public:
  bool open(const QString& fileOrUrl) override;
  bool launch(const QString& program, const QString& workingFolder) override;
  // $BROWSER, else the program of the desktop's default browser entry; looked up once.
  QString browserProgram() override;
  bool startBrowser(const QString& browser, const QString& address) override;

 private:
  bool browserKnown_ = false;
  QString browser_;
};

// Whether a file is a program the desktop would run rather than open: an executable file, or
// one of the kinds a desktop hands to a program loader (Windows programs, desktop entries,
// scripts).
bool isProgramFile(const QString& file);

}  // namespace mzws::platform
