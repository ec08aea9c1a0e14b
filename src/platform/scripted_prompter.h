#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/prompter.h"

namespace mzws::platform {

// Stands in for the user in tests: answers from a script and records everything asked.
class ScriptedPrompter : public Prompter {
 public:
  // One thing the program asked.
  struct Asked {
    enum class Kind { Message, Question, OpenFile, OpenFiles, SaveFile } kind;
    QString caption;  // caption or dialog title
    QString text;     // message, question or filter
    QString folder;   // where a file dialog starts (a folder or a file)
  };

  // The next answers, used in order by questions and file dialogs.
  void answer(Answer a) { answers_ << a; }
  void answerFile(const QString& path) { files_ << path; }
  void answerFiles(const QStringList& paths) { fileLists_ << paths; }

  const QList<Asked>& asked() const { return asked_; }
  // The texts of the messages shown so far.
  QStringList messages() const;
  void clear() { asked_.clear(); }

  void message(const QString& text, const QString& caption) override;
  // Without a scripted answer: No (Cancel for Yes/No/Cancel), which loses nothing.
  Answer question(const QString& text, Buttons buttons, const QString& caption) override;
  QString openFile(const QString& title, const QString& filter, const QString& folder) override;
  QStringList openFiles(const QString& title, const QString& filter,
                        const QString& folder) override;
  QString saveFile(const QString& title, const QString& filter, const QString& folder,
                   const QString& name, bool overwritePrompt) override;

 private:
  QList<Answer> answers_;
  QStringList files_;
  QList<QStringList> fileLists_;
  QList<Asked> asked_;
};

}  // namespace mzws::platform
