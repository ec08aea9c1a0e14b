#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace mzws::session {
class Session;
}
namespace mzws::store {
class Book;
}

namespace mzws::navigate {

class CatalogIcons;
class EntryPropertiesPanel;

// "属性(&S)" and "目录属性": the current entry's catalog icon, background music, no-copy flag and
// picture window, and the default icon of new entries. Also reads and writes an entry's
// properties item, which no dialog shows but books carry.
class EntryProperties : public QObject {
  Q_OBJECT

 public:
  // Lines of a properties item: title, issue, publication date, column, author, author's
  // province, unit, remark.
  static constexpr int kPropertyLines = 8;
  // The file dialog's filter for the music file.
  static QString musicFilter();
  // The record's music type of a file: 1 ".mid", 2 ".mp3", 3 ".avi" by its extension, in any
  // case; 0 for any other.
  static std::uint8_t musicTypeFor(const QString& path);

  // The panel is laid over host, centred, while it shows.
  EntryProperties(session::Session& session, QWidget* host, QObject* parent = nullptr);
  ~EntryProperties() override;

  // Opens the panel on the current entry.
  void open();
  // An icon button: "初始" 0, else 1..10.
  void chooseIcon(int number);
  // "设为默认": the chosen number becomes the default icon of new entries.
  void setAsDefault();
  // "浏览": the music file to give the entry.
  void browseMusic();
  // "确定": the choices go into the entry's record; the panel closes.
  void accept();
  // "关闭": the panel closes, nothing changes.
  void close();

  EntryPropertiesPanel& panel() const { return *panel_; }
  // The number in the icon number box; kept from one opening to the next.
  int iconNumber() const { return iconNumber_; }

  // The entry's properties item as its eight lines; empty when it has none.
  static QStringList properties(const store::Book& book, int position);
  // Gives the entry a properties item of these lines (at most eight are kept).
  static void setProperties(store::Book& book, int position, const QStringList& lines);

 signals:
  // The panel was shown or hidden: the main area is disabled while it shows.
  void panelShown(bool shown);
  // The entry's icon changed: the catalog shows its new image.
  void iconChanged(int position);

 private:
  // Reads a chosen music file with its type; false (after saying why) when it cannot be used.
  bool readMusic(const QString& path, std::optional<std::pair<std::string, std::uint8_t>>& music);
  void place();
  void hide();

  session::Session& session_;
  QPointer<QWidget> host_;
  std::unique_ptr<CatalogIcons> icons_;
  EntryPropertiesPanel* panel_;  // owned by the host
  int iconNumber_ = 0;
};

}  // namespace mzws::navigate
