#include "app/help_launcher.h"

#include <QProcess>

#include "session/session.h"

namespace mzws::app {

HelpLauncher::HelpLauncher(session::Session& session, std::filesystem::path program,
                           QObject* parent)
    : QObject(parent), session_(session), program_(std::move(program)) {
  starter_ = [](const QString& program, const QStringList& arguments, const QString& folder) {
    return QProcess::startDetached(program, arguments, folder);
  };
}

QString HelpLauncher::topicText(HelpTopic topic) {
  switch (topic) {
    case HelpTopic::SoftwareSettings:
    case HelpTopic::BookSettings:
      return QStringLiteral(" 设置菜单");
    case HelpTopic::Upgrade:
      return QStringLiteral(" 文书升级");
    case HelpTopic::FloatingWindow:
      return QStringLiteral(" 悬浮窗口");
    case HelpTopic::Feedback:
      return QStringLiteral("  用户反馈");
    case HelpTopic::BatchImport:
      return QStringLiteral("   批量导入文件  ");
    case HelpTopic::Annotation:
      return QStringLiteral("  添加注释");
  }
  return {};
}

QStringList HelpLauncher::arguments(HelpTopic topic) const {
  const std::filesystem::path book = session_.work().file("墨舟文书帮助.mws");
  return {QString::fromStdString(book.string()), topicText(topic)};
}

bool HelpLauncher::showHelp(HelpTopic topic) {
  const QString program = QString::fromStdString(program_.string());
  const QString folder = QString::fromStdString(program_.parent_path().string());
  return starter_(program, arguments(topic), folder);
}

}  // namespace mzws::app
