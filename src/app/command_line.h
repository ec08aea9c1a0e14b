#pragma once

#include <QString>
#include <QStringList>

namespace mzws::app {

// What the command line asks to open: a book path ending in ".mws" and the title of the entry
// to select after opening.
class CommandLine {
 public:
  // What a named book stands for.
  enum class Meaning {
    Nothing,   // no book named
    Book,      // a book file
    OwnBook,   // "mzwsexefile.mws": the book carried by the program itself
    HelpBook,  // "墨舟文书帮助.mws": the help book carried by the program
  };

  // The arguments after the program's name: a path ending in ".mws" with the title as further
  // arguments, or one string "path.mws title".
  static CommandLine parse(const QStringList& arguments);

  const QString& bookPath() const { return bookPath_; }
  const QString& entryTitle() const { return entryTitle_; }
  Meaning meaning() const { return meaning_; }

 private:
  QString bookPath_;
  QString entryTitle_;
  Meaning meaning_ = Meaning::Nothing;
};

}  // namespace mzws::app
