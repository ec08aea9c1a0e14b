#include "platform/prompter.h"

#include <QFileInfo>

namespace mzws::platform {

bool mayReplace(Prompter& prompter, const QString& path) {
  if (!QFileInfo::exists(path)) return true;
  return prompter.question(QStringLiteral("文件\"") + path + QStringLiteral("\"已存在，是否覆盖?"),
                           Prompter::Buttons::YesNo) == Prompter::Answer::Yes;
}

QString saveFileWithExtension(Prompter& prompter, const QString& title, const QString& filter,
                              const QString& folder, const QString& name,
                              const QString& extension) {
  for (;;) {
    const QString chosen = prompter.saveFile(title, filter, folder, name, true);
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty()) return chosen;
    const QString extended = chosen + extension;
    if (mayReplace(prompter, extended)) return extended;
  }
}

}  // namespace mzws::platform
