#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace mzws::session {
class Session;
}

namespace mzws::app {

class PasswordPanel;

// The modify-password lock: asks for the modify password of a locked book in the password
// panel, titled book title + "-修改文书" ("输入修改密码(&I)", a right-click on the catalog) or
// book title + "-设置" ("文书设置(&L)", "软件设置(&S)"), and unlocks it on the right one.
class ModifyUnlock : public QObject {
  Q_OBJECT

 public:
  // What the prompt was opened for.
  enum class Purpose { Modify, Settings };

  // The panel is the form this controller fills; it is shown and hidden here.
  ModifyUnlock(session::Session& session, PasswordPanel& panel, QObject* parent = nullptr);
  ~ModifyUnlock() override;

  // Where the book title of the prompts comes from (the product name until set).
  void setTitleSource(std::function<QString()> title) { title_ = std::move(title); }
  // What "文书设置(&L)" and "软件设置(&S)" open once the book may be edited (the book settings
  // dialog, when it exists).
  void setSettingsOpener(std::function<void()> open) { settingsOpener_ = std::move(open); }

  // The book is locked and has a modify password that can lift the lock.
  bool canUnlock() const;

  // "输入修改密码(&I)" and the catalog's right-click (Session::modifyPasswordRequested): the
  // "-修改文书" prompt.
  void askToModify();
  // "文书设置(&L)" and "软件设置(&S)": the "-设置" prompt when the book is locked by its modify
  // password, otherwise the settings open at once.
  void openSettings();
  // Lifts the lock: the editor, the floating window and the editing commands follow.
  void unlock();

  // The prompt is up, and what for.
  bool prompting() const { return prompting_; }
  Purpose purpose() const { return purpose_; }

 signals:
  // The panel was shown or hidden: the tool bar, the catalog and the menus follow.
  void panelShown(bool shown);
  // The lock was lifted.
  void unlocked();

 private:
  void ask(Purpose purpose, const QString& suffix);
  void answered(const QString& password);
  void closePanel();

  session::Session& session_;
  QPointer<PasswordPanel> panel_;
  std::function<QString()> title_;
  std::function<void()> settingsOpener_;
  Purpose purpose_ = Purpose::Modify;
  bool prompting_ = false;
};

}  // namespace mzws::app
