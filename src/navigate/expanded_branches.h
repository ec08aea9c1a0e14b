#pragma once

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

namespace mzws::session {
class Session;
}

namespace mzws::navigate {

class CatalogPane;

// Keeps which catalog entries a reader left expanded, per book, between runs, so that a book
// opens again with the same branches open. A small file of ours holds one line for each of the
// books read last: the book's path, a TAB and the expanded positions, the latest book first.
// Outside the book, whose readers may not write it.
class ExpandedBranches : public QObject {
  Q_OBJECT

 public:
  // The most books the file remembers.
  static constexpr int kBooks = 100;

  ExpandedBranches(session::Session& session, CatalogPane& pane, std::filesystem::path file,
                   QObject* parent = nullptr);

  // The expanded positions kept for a book; empty when none.
  static std::vector<int> keptFor(const std::filesystem::path& file, const std::string& book);
  // Keeps the positions for a book as the latest; none removes it. A failed write is ignored:
  // the book only opens collapsed next time.
  static void keep(const std::filesystem::path& file, const std::string& book,
                   const std::vector<int>& positions);

 private:
  // The open book's key: its file, or the executable that carries it; empty for a new book.
  std::string bookKey() const;
  void restore();
  void changed();
  void write();

  session::Session& session_;
  CatalogPane& pane_;
  std::filesystem::path file_;
  QTimer pending_;  // one write for a burst of changes (expanding all, a reset)
  std::string pendingKey_;
  bool restoring_ = false;
};

}  // namespace mzws::navigate
