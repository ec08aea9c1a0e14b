#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "store/random.h"

namespace mzws::session {
class Session;
}

namespace mzws::app {

class ModifyUnlock;
class PasswordDialog;

// "打开文件密码(&O)" and "修改文档密码(&M)" of "密码修改(&M)": the change-password dialog, its
// checks and messages, and the change written into the book's file at once.
class PasswordChanger : public QObject {
  Q_OBJECT

 public:
  // Which password the dialog changes.
  enum class Kind { Open, Modify };
  // How one press of "确定" ended.
  enum class Outcome { Mismatch, TooLong, WrongOld, Changed, NotWritten };

  // The longest password a slot holds, in code page 936 bytes.
  static constexpr int kSlotBytes = 12;
  // Our message for a new password the slot could not hold whole.
  static QString tooLongMessage();

  // dialogParent owns the dialog; unlock lifts the lock when the modify password changes.
  PasswordChanger(session::Session& session, ModifyUnlock& unlock, QWidget* dialogParent,
                  QObject* parent = nullptr);
  ~PasswordChanger() override;

  // "打开文件密码(&O)": caption "修改打开文件密码". A book locked by its modify password asks for
  // that first: changing the open password writes the reader's file.
  void changeOpenPassword();
  // "修改文档密码(&M)": caption "更改修改文档密码".
  void changeModifyPassword();

  // Runs the checks on the dialog's texts in order and applies the change; the dialog stays
  // open only after Mismatch and TooLong.
  Outcome submit(const QString& oldPassword, const QString& newPassword, const QString& confirmed);

  PasswordDialog& dialog() const { return *dialog_; }
  Kind kind() const { return kind_; }
  // The source of the slots' random bytes (seeded in tests).
  void setRandom(store::Random& random) { random_ = &random; }

 private:
  void open(Kind kind);
  void refuse(const QString& message);
  bool writeToFile(const std::string& password);

  session::Session& session_;
  ModifyUnlock& unlock_;
  PasswordDialog* dialog_;  // owned by the dialog parent
  store::Random* random_ = &store::Random::shared();
  Kind kind_ = Kind::Open;
};

}  // namespace mzws::app
