#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "content/content_area.h"
#include "content/content_engine.h"
#include "platform/desktop.h"
#include "platform/scripted_prompter.h"
#include "session/session.h"
#include "store/entry_store.h"
#include "support/temp_dir.h"

namespace mzws::test {

// Records what the engine asked the desktop to open.
class RecordingDesktop : public platform::Desktop {
 public:
  bool open(const QString& fileOrUrl) override {
    opened << fileOrUrl;
    return succeed;
  }
  bool launch(const QString& program, const QString&) override {
    launched << program;
    return succeed;
  }
  QStringList opened, launched;
  bool succeed = true;
};

// A session over a fresh work folder, a shown content area and its engine, with helpers that
// build entries through the store and wait for the web view.
class ContentTest : public ::testing::Test {
 protected:
  ContentTest();
  ~ContentTest() override;

  store::Book& book() { return session->book(); }
  session::DisplayState& display() { return session->display(); }
  // R and W as the engine names them.
  QString run() const;
  QString work() const;

  // Adds a top-level entry holding prepared content; returns its position.
  int add(const store::PreparedContent& content, const std::string& title = "entry");
  // Adds an entry of size 0 with the given kind.
  int addEmpty(std::uint8_t kind = 0);
  int addPlain(const std::string& utf8);
  // Writes a file under the fixture's folder and stores it as kind.
  int addFile(const std::string& name, const std::string& bytes, store::ContentKind kind);
  // A page with a companion folder holding one picture.
  int addWebPage(const std::string& html, const std::string& textCopy = {});

  // Shows the entry and waits until the page-loaded step ran (false on timeout).
  bool showAndWait(int position);
  // Runs the event loop until done() holds or timeoutMs passed.
  static bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000);
  // The local file the web view shows, empty for none or "about:blank".
  QString shownFile();

  TempDir dir;
  platform::ScriptedPrompter prompter;
  RecordingDesktop desktop;
  std::unique_ptr<session::Session> session;
  std::unique_ptr<content::ContentArea> area;
  std::unique_ptr<content::ContentEngine> engine;
  int pagesLoaded = 0;
};

// Whole file as bytes (empty when missing).
std::string fileBytes(const QString& path);
// A small valid JPEG, GIF or PDF file's bytes.
std::string jpegBytes();
std::string gifBytes();
std::string pdfBytes();

}  // namespace mzws::test
