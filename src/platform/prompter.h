#pragma once

#include <QString>
#include <QStringList>

namespace mzws::platform {

// The user's answers: message boxes, questions and file dialogs. The program asks only through
// this, so that tests can answer in its place.
class Prompter {
 public:
  // YesNoDefaultNo: Yes and No with No as the default, for a Yes that runs something that
  // came from outside.
  enum class Buttons { Ok, YesNo, YesNoCancel, YesNoDefaultNo };
  enum class Answer { Ok, Yes, No, Cancel };

  virtual ~Prompter() = default;

  // A modal box with the given caption ("提示" by default).
  virtual void message(const QString& text, const QString& caption = QStringLiteral("提示")) = 0;
  // A modal question; Cancel only with YesNoCancel.
  virtual Answer question(const QString& text, Buttons buttons,
                          const QString& caption = QStringLiteral("提示")) = 0;
  // An open dialog for one existing file; empty when cancelled. The filter uses the system's
  // form "描述(*.a)|*.a|描述2(*.b)|*.b".
  virtual QString openFile(const QString& title, const QString& filter, const QString& folder) = 0;
  // Several existing files; empty when cancelled.
  virtual QStringList openFiles(const QString& title, const QString& filter,
                                const QString& folder) = 0;
  // A save dialog; asks before overwriting when overwritePrompt; empty when cancelled.
  virtual QString saveFile(const QString& title, const QString& filter, const QString& folder,
                           const QString& name, bool overwritePrompt = true) = 0;
};

// Turns the system's "描述(*.a)|*.a|..." filter into Qt's "描述 (*.a);;...".
QString qtFilter(const QString& systemFilter);

// True when path does not exist yet or the user answered Yes to replacing it:
// "文件\"" + path + "\"已存在，是否覆盖?".
bool mayReplace(Prompter& prompter, const QString& path);

// A save dialog (asking before overwriting) whose name gets extension (".mws") when it has
// none, as the desktop's own dialogs add their filter's. The dialog asked about the name
// without it, so the name with it is asked about here; No shows the dialog again. Empty when
// cancelled.
QString saveFileWithExtension(Prompter& prompter, const QString& title, const QString& filter,
                              const QString& folder, const QString& name, const QString& extension);

}  // namespace mzws::platform
