#include "platform/scripted_prompter.h"

namespace mzws::platform {

QStringList ScriptedPrompter::messages() const {
  QStringList out;
  for (const Asked& a : asked_)
    if (a.kind == Asked::Kind::Message) out << a.text;
  return out;
}

void ScriptedPrompter::message(const QString& text, const QString& caption) {
  asked_ << Asked{Asked::Kind::Message, caption, text, {}};
}

Prompter::Answer ScriptedPrompter::question(const QString& text, Buttons buttons,
                                            const QString& caption) {
  asked_ << Asked{Asked::Kind::Question, caption, text, {}};
  if (!answers_.isEmpty()) return answers_.takeFirst();
  return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;
}

QString ScriptedPrompter::openFile(const QString& title, const QString& filter,
                                   const QString& folder) {
  asked_ << Asked{Asked::Kind::OpenFile, title, filter, folder};
  return files_.isEmpty() ? QString() : files_.takeFirst();
}

QStringList ScriptedPrompter::openFiles(const QString& title, const QString& filter,
                                        const QString& folder) {
  asked_ << Asked{Asked::Kind::OpenFiles, title, filter, folder};
  return fileLists_.isEmpty() ? QStringList() : fileLists_.takeFirst();
}

QString ScriptedPrompter::saveFile(const QString& title, const QString& filter,
                                   const QString& folder, const QString&, bool) {
  asked_ << Asked{Asked::Kind::SaveFile, title, filter, folder};
  return files_.isEmpty() ? QString() : files_.takeFirst();
}

}  // namespace mzws::platform
