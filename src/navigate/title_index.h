#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace mzws::session {
class Session;
}

namespace mzws::navigate {

// The index tab's controller: every catalog title in sorted order (equal titles side by side,
// in catalog order), the best match for typed text, showing a listed title's entry and
// looking for duplicate titles.
class TitleIndex : public QObject {
  Q_OBJECT

 public:
  explicit TitleIndex(session::Session& session, QObject* parent = nullptr);

  // Refills the list from the catalog, sorted by the platform's collation.
  void refresh();
  // The listed titles, for display.
  const QStringList& titles() const { return titles_; }

  // "启用汉字拼音首字母索引".
  bool pinyin() const { return pinyin_; }
  void setPinyin(bool on) { pinyin_ = on; }

  // The row that best matches the index box's text: the longest prefix first, by text or by
  // pinyin initials; -1 when the text is blank or nothing matches.
  int match(const QString& boxText) const;

  // "显示主题": shows the entry that the listed title at row (the first row when -1) stands for
  // by its occurrence among equal titles; returns its catalog position, -1 when none.
  int showTitle(int row);

  // "搜索重复目录(&C)": the row of the next duplicate title after row (the first when -1),
  // wrapping to the top; -1 after showing "已没有重复的目录！".
  int nextDuplicate(int row);

 private:
  session::Session& session_;
  std::vector<std::string> bytes_;  // listed titles, code page 936
  QStringList titles_;
  bool pinyin_ = true;
};

}  // namespace mzws::navigate
