#include "navigate/entry_properties.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <optional>
#include <utility>

#include "navigate/catalog_icons.h"
#include "navigate/entry_properties_panel.h"
#include "session/picked_files.h"
#include "session/session.h"
#include "store/entry_data.h"
#include "store/entry_store.h"
#include "store/file_io.h"

namespace mzws::navigate {
namespace {

using store::ContentKind;

// Music larger than this would crowd the 2 GiB a store can address.
constexpr qint64 kMaxMusicBytes = qint64{1} << 30;

bool isKind(std::uint8_t kind, ContentKind k) { return kind == static_cast<std::uint8_t>(k); }

bool isPicture(std::uint8_t kind) {
  return isKind(kind, ContentKind::JpegPicture) || isKind(kind, ContentKind::GifPicture);
}

// The kinds whose content the reader could copy out of the window.
bool mayDenyCopy(std::uint8_t kind) {
  return isKind(kind, ContentKind::RichText) || isKind(kind, ContentKind::WebPage) ||
         isPicture(kind);
}

}  // namespace

QString EntryProperties::musicFilter() {
  return QStringLiteral("MIDI(*.mid)|*.MID|MP3 (*.mp3)|*.MP3|AVI(*.avi)|*.AVI");
}

std::uint8_t EntryProperties::musicTypeFor(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("mid")) return 1;
  if (suffix == QLatin1String("mp3")) return 2;
  if (suffix == QLatin1String("avi")) return 3;
  return 0;
}

EntryProperties::EntryProperties(session::Session& session, QWidget* host, QObject* parent)
    : QObject(parent),
      session_(session),
      host_(host),
      icons_(std::make_unique<CatalogIcons>()),
      panel_(new EntryPropertiesPanel(*icons_, host)) {
  panel_->hide();
  connect(panel_, &EntryPropertiesPanel::iconChosen, this, &EntryProperties::chooseIcon);
  connect(panel_->defaultButton(), &QPushButton::clicked, this, &EntryProperties::setAsDefault);
  connect(panel_->browseButton(), &QPushButton::clicked, this, &EntryProperties::browseMusic);
  connect(panel_->okButton(), &QPushButton::clicked, this, &EntryProperties::accept);
  connect(panel_->closeButton(), &QPushButton::clicked, this, &EntryProperties::close);
  connect(&session_, &session::Session::entryPropertiesRequested, this, &EntryProperties::open);
  connect(&session_, &session::Session::bookAboutToBeReplaced, this, [this] {
    if (!panel_->isHidden()) close();
  });
}

EntryProperties::~EntryProperties() = default;

void EntryProperties::open() {
  const store::Book& book = session_.book();
  const int p = book.currentEntry;
  const bool any = !book.catalog.empty() && p >= 0 && p < book.catalog.size();
  const store::CatalogEntry entry = any ? book.catalog.entry(p) : store::CatalogEntry::fresh();
  panel_->iconNumberBox()->setText(QString::number(iconNumber_));
  panel_->musicFileBox()->clear();
  panel_->musicBox()->setChecked(any && entry.musicSize() > 0);
  panel_->noCopyBox()->setChecked(any && entry.noCopy());
  panel_->noCopyBox()->setEnabled(any && mayDenyCopy(entry.kind()));
  panel_->pictureWindowBox()->setChecked(false);
  panel_->pictureWindowBox()->setEnabled(any && isPicture(entry.kind()));
  place();
  panel_->show();
  panel_->raise();
  panel_->okButton()->setFocus();
  emit panelShown(true);
}

void EntryProperties::place() {
  panel_->adjustSize();
  if (!host_) return;
  QRect frame = panel_->geometry();
  frame.moveCenter(host_->rect().center());
  panel_->move(frame.topLeft());
}

void EntryProperties::chooseIcon(int number) {
  if (number < 0 || number >= EntryPropertiesPanel::kIconButtons) return;
  iconNumber_ = number;
  panel_->iconNumberBox()->setText(QString::number(number));
}

void EntryProperties::setAsDefault() {
  session_.options().defaultIcon = iconNumber_;
  emit session_.softwareDefaultsChanged();
}

void EntryProperties::browseMusic() {
  // The last choice is kept in "mwsinipz", so the dialog starts there in the next run too.
  const session::PickedFiles picked(session_.work().file("mwsinipz"));
  const QString last = picked.line(session::PickedFiles::kMusicFile);
  const QString start = !last.isEmpty() && QFileInfo::exists(last) ? last : QString();
  const QString chosen =
      session_.prompter().openFile(QStringLiteral("背景音乐"), musicFilter(), start);
  if (chosen.isEmpty()) return;
  picked.setLine(session::PickedFiles::kMusicFile, chosen);
  panel_->musicFileBox()->setText(chosen);
  panel_->musicBox()->setChecked(true);
}

void EntryProperties::accept() {
  store::Book& book = session_.book();
  const int p = book.currentEntry;
  if (book.catalog.empty() || p < 0 || p >= book.catalog.size()) {
    hide();
    return;
  }
  // The music is read first, so that a file that cannot be used changes nothing.
  std::optional<std::pair<std::string, std::uint8_t>> music;
  const bool withMusic = panel_->musicBox()->isChecked();
  if (withMusic && !panel_->musicFileBox()->text().isEmpty()) {
    if (!readMusic(panel_->musicFileBox()->text(), music)) return;
  }
  store::CatalogEntry& entry = book.catalog.entry(p);
  if (panel_->pictureWindowBox()->isChecked() && isPicture(entry.kind())) entry.setLinkOffset(-1);
  entry.setNoCopy(panel_->noCopyBox()->isChecked());
  entry.setIcon(static_cast<std::uint8_t>(iconNumber_ + 2));
  if (!withMusic) {
    entry.setMusicOffset(0);
    entry.setMusicSize(0);
  } else if (music) {
    // An empty box keeps the music the entry already has.
    store::EntryStore::setMusic(book, p, music->first, music->second);
  }
  book.markChanged();
  emit session_.bookStateChanged();
  emit iconChanged(p);
  hide();
}

bool EntryProperties::readMusic(const QString& path,
                                std::optional<std::pair<std::string, std::uint8_t>>& music) {
  // The type comes from the name in any case; the file is read at its real, case-kept path.
  const QFileInfo info(path);
  if (!info.isFile()) return true;
  const std::uint8_t type = musicTypeFor(path);
  if (type == 0) {
    session_.prompter().message(QStringLiteral("背景音乐只能是MIDI、MP3或AVI文件！"));
    return false;
  }
  if (info.size() > kMaxMusicBytes) {
    session_.prompter().message(QStringLiteral("音乐文件太大，不能作为背景音乐！"));
    return false;
  }
  try {
    music.emplace(store::readWholeFile(path.toStdString()), type);
  } catch (const std::exception& e) {
    session_.prompter().message(QStringLiteral("读取音乐文件出错：") + QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

void EntryProperties::close() { hide(); }

void EntryProperties::hide() {
  if (panel_->isHidden()) return;
  panel_->hide();
  emit panelShown(false);
}

QStringList EntryProperties::properties(const store::Book& book, int position) {
  if (position < 0 || position >= book.catalog.size()) return {};
  if (book.catalog.entry(position).propsSize() <= 0) return {};
  const std::string item = store::EntryData(book, position).properties();
  if (item.empty()) return {};
  QStringList lines = session::Session::fromBook(item).split(QStringLiteral("\r\n"));
  while (lines.size() > kPropertyLines) lines.removeLast();
  while (lines.size() < kPropertyLines) lines << QString();
  return lines;
}

void EntryProperties::setProperties(store::Book& book, int position, const QStringList& lines) {
  if (position < 0 || position >= book.catalog.size()) return;
  QStringList kept = lines.mid(0, kPropertyLines);
  for (QString& line : kept) line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  store::EntryStore::setProperties(book, position,
                                   session::Session::toBook(kept.join(QStringLiteral("\r\n"))));
}

}  // namespace mzws::navigate
