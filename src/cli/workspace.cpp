#include "cli/workspace.h"

#include "cli/failure.h"
#include "cli/interrupt_cleanup.h"
#include "cli/password_input.h"
#include "store/book_reader.h"
#include "store/error.h"
#include "store/exe_slots.h"
#include "text/cp936.h"

namespace mzws::cli {

Workspace::Workspace()
    : work_(std::make_unique<store::WorkFolder>(store::WorkFolder::defaultRoot())),
      book_(std::make_unique<store::Book>(*work_)) {
  for (const std::filesystem::path& p : runFiles()) InterruptCleanup::add(p);
}

Workspace::~Workspace() {
  book_.reset();
  work_->deleteallfile();
  for (const std::filesystem::path& p : runFiles()) InterruptCleanup::remove(p);
}

std::vector<std::filesystem::path> Workspace::runFiles() const {
  // The content store marks the stem as this run's: it goes last, so that whatever an
  // interruption leaves is found and removed by the next start.
  std::vector<std::filesystem::path> files = {work_->runFolder()};
  for (store::Store s : {store::Store::Link, store::Store::Music, store::Store::Props})
    files.push_back(work_->storePath(s));
  files.push_back(work_->storePath(store::Store::Content));
  return files;
}

void Workspace::open(const std::filesystem::path& path,
                     const std::optional<std::string>& passwordFile, bool mergeUpgrades) {
  const store::BookSource source = store::locateBook(path);
  store::OpenOptions options;
  options.writeVersionStamp = false;
  options.mergeUpgrades = mergeUpgrades;
  const store::CheckedBook checked = store::BookReader::openmwsfile(source, options);
  if (!checked.openPassword.empty()) {
    const std::string typed =
        PasswordInput::obtain(passwordFile, "输入密码 (" + path.filename().string() + "): ",
                              path.string() +
                                  " has an open password and there is no terminal to ask for it; "
                                  "give it with --password-file F");
    if (typed != checked.openPassword)
      throw Error(ErrorKind::Refused, 0, text::cp936("输入密码错误!!!"), "wrong open password");
  }
  store::BookReader::open1mwsfile(*book_, checked);
}

void Workspace::unlock(const std::string& modifyPasswordFile) {
  const std::string typed = PasswordInput::fromFile(modifyPasswordFile);
  if (book_->modifyPassword.empty()) return;
  if (typed != book_->modifyPassword)
    throw Error(ErrorKind::Refused, 0, text::cp936("密码错误"), "wrong modify password");
  book_->isLocked = false;
}

void Workspace::unlockForWriting(const std::optional<std::string>& modifyPasswordFile) {
  if (!book_->modifyPassword.empty()) {
    if (!modifyPasswordFile)
      throw Failure(kExitRefused,
                    "the book has a modify password; give it with --modify-password-file F");
    unlock(*modifyPasswordFile);
  }
  book_->isLocked = false;
}

bool Workspace::copyProtected(int position) const {
  return book_->locked() && (book_->noCopy == 2 || book_->catalog.entry(position).noCopy());
}

}  // namespace mzws::cli
