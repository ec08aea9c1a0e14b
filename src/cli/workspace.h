#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/book.h"
#include "store/work_folder.h"

namespace mzws::cli {

// One run's work folder and open book. The work folder's files go when the workspace does.
class Workspace {
 public:
  // A work folder at the default place ($MZWS_HOME/mztmp1, ...) and an empty new book.
  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // The run's work folder.
  store::WorkFolder& work() { return *work_; }
  // The open book (empty and new until open()).
  store::Book& book() { return *book_; }

  // Opens a book file or an executable book, asking for its open password (from the file
  // when given, else on the terminal) when it has one. Never writes to the file. Throws the
  // core's errors; a wrong password gives "输入密码错误!!!". An executable book in the
  // read-only or browse mode takes in the upgrade files beside it, as the program does, unless
  // mergeUpgrades is false (commands that write the book elsewhere).
  void open(const std::filesystem::path& path, const std::optional<std::string>& passwordFile,
            bool mergeUpgrades = true);

  // Gives the book's modify password from a file: the right one unlocks the book, a wrong
  // one gives "密码错误". A book without a modify password is left as it is.
  void unlock(const std::string& modifyPasswordFile);
  // For commands that write the book: its modify password is required when it has one, then
  // the book is unlocked whatever its open mode (the written copy keeps that mode).
  void unlockForWriting(const std::optional<std::string>& modifyPasswordFile);

  // True when the entry's content may not be copied out: the book is locked and copying is
  // denied for the whole book or for this entry.
  bool copyProtected(int position) const;

 private:
  // The work folder's files of this run, removed should the tool be interrupted.
  std::vector<std::filesystem::path> runFiles() const;

  std::unique_ptr<store::WorkFolder> work_;
  std::unique_ptr<store::Book> book_;
};

}  // namespace mzws::cli
