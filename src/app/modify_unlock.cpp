#include "app/modify_unlock.h"

#include <QLineEdit>

#include "app/book_look.h"
#include "app/password_panel.h"
#include "session/deferred_notice.h"
#include "session/session.h"

namespace mzws::app {
namespace {

constexpr int kNoticeWrongPassword = 0;  // any unknown code reads "密码错误"
constexpr int kNoticeMayModify = 4;      // "现在可以修改文书了!"
constexpr int kPanelPasswordLength = 40;

}  // namespace

ModifyUnlock::ModifyUnlock(session::Session& session, PasswordPanel& panel, QObject* parent)
    : QObject(parent), session_(session), panel_(&panel) {
  connect(panel_, &PasswordPanel::accepted, this, &ModifyUnlock::answered);
  connect(panel_, &PasswordPanel::cancelled, this, &ModifyUnlock::closePanel);
  connect(&session_, &session::Session::modifyPasswordRequested, this, &ModifyUnlock::askToModify);
  // A new book must not inherit an open prompt.
  connect(&session_, &session::Session::bookAboutToBeReplaced, this, [this] {
    if (prompting_) closePanel();
  });
}

ModifyUnlock::~ModifyUnlock() = default;

bool ModifyUnlock::canUnlock() const {
  const store::Book& book = session_.book();
  return book.locked() && !book.modifyPassword.empty();
}

void ModifyUnlock::askToModify() {
  if (canUnlock()) ask(Purpose::Modify, QStringLiteral("-修改文书"));
}

void ModifyUnlock::openSettings() {
  if (canUnlock()) {
    ask(Purpose::Settings, QStringLiteral("-设置"));
    return;
  }
  if (settingsOpener_) settingsOpener_();
}

void ModifyUnlock::ask(Purpose purpose, const QString& suffix) {
  if (!panel_) return;
  purpose_ = purpose;
  prompting_ = true;
  const QString title = title_ ? title_() : BookLook::productTitle();
  panel_->ask(title + suffix, session_.book().notice, kPanelPasswordLength);
  panel_->show();
  emit panelShown(true);
  panel_->passwordEdit()->setFocus();
}

void ModifyUnlock::closePanel() {
  if (!prompting_) return;
  prompting_ = false;
  if (panel_) {
    panel_->passwordEdit()->clear();
    panel_->hide();
  }
  emit panelShown(false);
}

void ModifyUnlock::answered(const QString& password) {
  if (!prompting_) return;
  const Purpose purpose = purpose_;
  const std::string typed = session::Session::toBook(password);
  // Characters outside the code page turn into '?': such a text can never be the password.
  const bool exact = session::Session::fromBook(typed) == password;
  closePanel();
  if (!exact || typed != session_.book().modifyPassword || !canUnlock()) {
    session_.notices().raise(kNoticeWrongPassword);
    return;
  }
  unlock();
  if (purpose == Purpose::Modify)
    session_.notices().raise(kNoticeMayModify);
  else if (settingsOpener_)
    settingsOpener_();
}

void ModifyUnlock::unlock() {
  session_.book().isLocked = false;
  emit session_.lockChanged();
  emit unlocked();
}

}  // namespace mzws::app
