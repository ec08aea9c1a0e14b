#include "app/command_line.h"

#include <gtest/gtest.h>

namespace mzws::test {
namespace {

using app::CommandLine;
using Meaning = CommandLine::Meaning;

TEST(CommandLineTest, BookPathAndEntryTitle) {
  struct Case {
    QStringList arguments;
    QString path;
    QString title;
    Meaning meaning;
  };
  const Case cases[] = {
      {{}, {}, {}, Meaning::Nothing},
      {{"/home/a/书.mws"}, "/home/a/书.mws", {}, Meaning::Book},
      {{"/home/a/书.MWS", "第二章"}, "/home/a/书.MWS", "第二章", Meaning::Book},
      {{"/home/a/书.mws", "第", "二章 "}, "/home/a/书.mws", "第 二章", Meaning::Book},
      // The system's single string, with or without quotes round the path.
      {{"/home/a/书.mws 第二章"}, "/home/a/书.mws", "第二章", Meaning::Book},
      {{"\"/home/a b/书.mws\" 第二章"}, "/home/a b/书.mws", "第二章", Meaning::Book},
      {{"/home/a.mwsx/b.mws  序 言 "}, "/home/a.mwsx/b.mws", "序 言", Meaning::Book},
      {{"mzwsexefile.mws"}, "mzwsexefile.mws", {}, Meaning::OwnBook},
      {{" /x/MZWSEXEFILE.MWS"}, "/x/MZWSEXEFILE.MWS", {}, Meaning::OwnBook},
      {{"墨舟文书帮助.mws", "打开文件"}, "墨舟文书帮助.mws", "打开文件", Meaning::HelpBook},
      {{"/opt/mzws/墨舟文书帮助.mws 设置菜单"},
       "/opt/mzws/墨舟文书帮助.mws",
       "设置菜单",
       Meaning::HelpBook},
      {{"notes.txt"}, {}, {}, Meaning::Nothing},
      {{".mws"}, {}, {}, Meaning::Nothing},
  };
  for (const Case& c : cases) {
    const CommandLine line = CommandLine::parse(c.arguments);
    EXPECT_EQ(line.bookPath(), c.path) << c.arguments.join('|').toStdString();
    EXPECT_EQ(line.entryTitle(), c.title) << c.arguments.join('|').toStdString();
    EXPECT_EQ(line.meaning(), c.meaning) << c.arguments.join('|').toStdString();
  }
}

}  // namespace
}  // namespace mzws::test
