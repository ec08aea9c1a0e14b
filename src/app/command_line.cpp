#include "app/command_line.h"

#include <algorithm>

namespace mzws::app {
namespace {

const QString kExtension = QStringLiteral(".mws");

QString unquoted(QString s) {
  s = s.trimmed();
  if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
    s = s.mid(1, s.size() - 2);
  else if (s.startsWith(QLatin1Char('"')))
    s.remove(0, 1);
  return s;
}

CommandLine::Meaning meaningOf(const QString& path) {
  const int slash =
      std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  const QString name = path.mid(slash + 1).trimmed().toLower();
  if (name == QStringLiteral("mzwsexefile.mws")) return CommandLine::Meaning::OwnBook;
  if (name == QStringLiteral("墨舟文书帮助.mws")) return CommandLine::Meaning::HelpBook;
  return CommandLine::Meaning::Book;
}

}  // namespace

CommandLine CommandLine::parse(const QStringList& arguments) {
  CommandLine line;
  if (arguments.isEmpty()) return line;
  QString path;
  QString title;
  const QString first = unquoted(arguments.first());
  if (first.size() > kExtension.size() && first.endsWith(kExtension, Qt::CaseInsensitive)) {
    path = first;
    title = arguments.mid(1).join(QLatin1Char(' '));
  } else {
    // One string as the system passes it: the path runs up to the first ".mws" that ends a
    // word; the rest is the title.
    const QString all = arguments.join(QLatin1Char(' '));
    int at = 0;
    for (;;) {
      at = all.indexOf(kExtension, at + 1, Qt::CaseInsensitive);
      if (at < 1) return line;
      const int end = at + kExtension.size();
      if (end == all.size() || all[end].isSpace() || all[end] == QLatin1Char('"')) {
        path = unquoted(all.left(end));
        title = all.mid(end);
        if (title.startsWith(QLatin1Char('"'))) title.remove(0, 1);
        break;
      }
    }
  }
  line.bookPath_ = path;
  line.entryTitle_ = title.trimmed();
  line.meaning_ = meaningOf(path);
  return line;
}

}  // namespace mzws::app
