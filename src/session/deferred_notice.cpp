#include "session/deferred_notice.h"

#include <QTimer>

namespace mzws::session {

DeferredNotice::DeferredNotice(platform::Prompter& prompter, QObject* parent)
    : QObject(parent), prompter_(prompter) {}

QString DeferredNotice::text(int code) {
  switch (code) {
    case 3:
      return QStringLiteral("输入密码错误!!!");
    case 4:
      return QStringLiteral("现在可以修改文书了!");
    case 10:
      return QStringLiteral("保存后生效！");
    case 11:
      return QStringLiteral("先打开4.5.6以前版制作的文书再进行转换！");
    case 12:
      return QStringLiteral("升级成功！");
    case 14:
      return QStringLiteral("密码修改成功!");
    case 15:
      return QStringLiteral("输入打开文档密码错误!");
    case 16:
      return QStringLiteral("文件已被非法改法！");
    case 17:
      return QStringLiteral("文件格式错误！");
    case 18:
      return QStringLiteral("升级文件密码与主文件密码不一致！");
    case 19:
      return QStringLiteral("主文件的升级密码不能为空！");
    case 20:
      return QStringLiteral("升级文件最多不能超过20个！");
    case 21:
      return QStringLiteral("先选择升级的主文件！");
    case 22:
      return QStringLiteral("数据文件已被删除！");
    case 23:
      return QStringLiteral("主文件要是只读或浏览打开模式！");
    case 25:
      return QStringLiteral("保存数据出错，可能是数据文件被删除！");
    case 28:
      return QStringLiteral("保存数据出错！");
    default:
      return QStringLiteral("密码错误");
  }
}

void DeferredNotice::raise(int code) {
  QTimer::singleShot(kDelayMs, this, [this, code] {
    prompter_.message(text(code), QStringLiteral("提示"));
    emit shown(code);
  });
}

void DeferredNotice::raiseText(const QString& message) {
  QTimer::singleShot(kDelayMs, this, [this, message] {
    prompter_.message(message, QStringLiteral("提示"));
    emit shown(0);
  });
}

}  // namespace mzws::session
