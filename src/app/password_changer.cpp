#include "app/password_changer.h"

#include <QLineEdit>
#include <optional>

#include "app/modify_unlock.h"
#include "app/password_dialog.h"
#include "session/deferred_notice.h"
#include "session/session.h"
#include "store/error.h"
#include "store/password_header.h"
#include "store/passwords.h"

namespace mzws::app {
namespace {

constexpr int kNoticeChanged = 14;   // "密码修改成功!"
constexpr int kNoticeWrongOld = 15;  // "输入打开文档密码错误!"

// The typed text in code page 936, or nothing when the code page lacks one of its characters.
std::optional<std::string> toBookExactly(const QString& typed) {
  std::string bytes = session::Session::toBook(typed);
  if (session::Session::fromBook(bytes) != typed) return std::nullopt;
  return bytes;
}

}  // namespace

QString PasswordChanger::tooLongMessage() {
  return QStringLiteral("新密码最多12个字节（一个汉字占2个字节），请输入短一些的密码!");
}

PasswordChanger::PasswordChanger(session::Session& session, ModifyUnlock& unlock,
                                 QWidget* dialogParent, QObject* parent)
    : QObject(parent),
      session_(session),
      unlock_(unlock),
      dialog_(new PasswordDialog(dialogParent)) {
  dialog_->hide();
  connect(dialog_, &PasswordDialog::submitted, this,
          [this](const QString& o, const QString& n, const QString& c) { submit(o, n, c); });
}

PasswordChanger::~PasswordChanger() = default;

void PasswordChanger::changeOpenPassword() {
  if (session_.book().locked()) {
    unlock_.askToModify();
    return;
  }
  open(Kind::Open);
}

void PasswordChanger::changeModifyPassword() {
  // Giving the old modify password is itself the unlock; a book locked by its open mode only
  // offers no way in.
  const store::Book& book = session_.book();
  if (book.locked() && book.modifyPassword.empty()) return;
  open(Kind::Modify);
}

void PasswordChanger::open(Kind kind) {
  kind_ = kind;
  dialog_->ask(kind == Kind::Open ? QStringLiteral("修改打开文件密码")
                                  : QStringLiteral("更改修改文档密码"));
}

void PasswordChanger::refuse(const QString& message) {
  dialog_->setHeld(true);
  session_.prompter().message(message);
  dialog_->setHeld(false);
  if (dialog_->isVisible()) {
    dialog_->activateWindow();
    dialog_->newEdit()->setFocus();
  }
}

PasswordChanger::Outcome PasswordChanger::submit(const QString& oldPassword,
                                                 const QString& newPassword,
                                                 const QString& confirmed) {
  if (newPassword != confirmed) {
    refuse(QStringLiteral("两次输入的密码不一致!"));
    return Outcome::Mismatch;
  }
  // The slot would cut a longer password silently, and a character outside the code page
  // would be stored as '?': refuse both rather than store what was not typed.
  const std::optional<std::string> fresh = toBookExactly(newPassword);
  if (!fresh || fresh->size() > static_cast<std::size_t>(kSlotBytes)) {
    refuse(tooLongMessage());
    return Outcome::TooLong;
  }
  store::Book& book = session_.book();
  std::string& current = kind_ == Kind::Open ? book.openPassword : book.modifyPassword;
  const std::optional<std::string> old = toBookExactly(oldPassword);
  if (!old || *old != current) {
    dialog_->reject();
    session_.notices().raise(kNoticeWrongOld);
    return Outcome::WrongOld;
  }

  current = *fresh;
  store::setPasswordSlot(
      book.header, kind_ == Kind::Open ? store::PasswordSlot::Open : store::PasswordSlot::Modify,
      current, *random_);
  if (kind_ == Kind::Modify) unlock_.unlock();
  dialog_->accept();
  if (!writeToFile(current)) return Outcome::NotWritten;
  session_.notices().raise(kNoticeChanged);
  return Outcome::Changed;
}

bool PasswordChanger::writeToFile(const std::string& password) {
  store::Book& book = session_.book();
  if (!store::PasswordHeader::hasFile(book)) {
    // A book from an executable has no file to write: the change waits for a save.
    if (book.state == 3) {
      book.state = 0;
      emit session_.bookStateChanged();
    }
    return true;
  }
  try {
    const store::FileChange change = store::PasswordHeader::write(
        book, kind_ == Kind::Open ? store::PasswordSlot::Open : store::PasswordSlot::Modify,
        password, *random_);
    // A file replaced on disk was given the whole book: it is saved now.
    if (change == store::FileChange::Saved) emit session_.bookStateChanged();
    return true;
  } catch (const std::exception& e) {
    // The password holds in memory; the next save carries it.
    book.markChanged();
    emit session_.bookStateChanged();
    const auto* error = dynamic_cast<const Error*>(&e);
    QString message = QStringLiteral("密码已修改，但未能写入文件，请保存文书。");
    if (error && !error->systemMessage().empty())
      message = session::Session::fromBook(error->systemMessage()) + QStringLiteral("\n") + message;
    session_.prompter().message(message);
    return false;
  }
}

}  // namespace mzws::app
