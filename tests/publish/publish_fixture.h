#pragma once

#include <QCoreApplication>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/scripted_prompter.h"
#include "session/session.h"
#include "store/book.h"
#include "support/event_wait.h"
#include "support/temp_dir.h"

namespace mzws::content {
class ContentArea;
class ContentEngine;
class RichTextContent;
}  // namespace mzws::content

namespace mzws::test {

// A desktop that opens nothing.
class QuietDesktop : public platform::Desktop {
 public:
  bool open(const QString&) override { return true; }
  bool launch(const QString&, const QString&) override { return true; }
};

// Runs the event loop past the deferred notice's delay.
void passNotices();

// A fresh $MZWS_HOME, a scripted user, a session and the real content area over it, and books
// written by the real writer.
struct PublishFixture {
  PublishFixture();
  ~PublishFixture();

  // Writes a book of the given entries (title, text; UTF-8); edit may change it first.
  std::filesystem::path writeBook(const std::string& name,
                                  const std::vector<std::pair<std::string, std::string>>& entries,
                                  const std::function<void(store::Book&)>& edit = {});
  // A book of three chapters.
  std::filesystem::path threeChapters(const std::string& name = "book.mws",
                                      const std::function<void(store::Book&)>& edit = {});
  // Reads the book in path (a book file or an executable book) into the session.
  void open(const std::filesystem::path& path);
  // Reads the book in path into a book of its own.
  std::unique_ptr<store::Book> reopen(const std::filesystem::path& path);
  // The mws program built with the tests: a real executable with a free slot area.
  static std::filesystem::path mwsProgram();

  TempDir dir;
  std::string oldHome;
  bool hadHome = false;
  platform::ScriptedPrompter prompter;
  QuietDesktop desktop;
  std::unique_ptr<session::Session> session;
  std::unique_ptr<content::ContentArea> area;
  content::ContentEngine* engine = nullptr;
  content::RichTextContent* richText = nullptr;
  std::vector<std::unique_ptr<store::WorkFolder>> works;
};

}  // namespace mzws::test
