#include "publish/book_settings_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "content/unpack.h"
#include "platform/rich_text_edit.h"
#include "publish/cover_screen.h"
#include "publish/skin_pictures.h"
#include "session/deferred_notice.h"
#include "session/picked_files.h"
#include "session/session.h"
#include "store/book_settings.h"
#include "store/error.h"
#include "text/plain_rtf.h"

namespace mzws::publish {
namespace {

using session::Session;

const QColor kDialogColour(180, 220, 160);
constexpr int kMostFileBytes = 64 << 20;  // pictures larger than this are not taken in

std::optional<std::string> readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMostFileBytes) return std::nullopt;
  const QByteArray bytes = file.readAll();
  return bytes.toStdString();
}

void showPicture(QLabel* label, const std::string& bytes) {
  QImage image;
  if (bytes.empty() || !image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                           static_cast<int>(bytes.size()))) {
    label->setPixmap({});
    return;
  }
  label->setPixmap(QPixmap::fromImage(image).scaled(label->size(), Qt::KeepAspectRatio));
}

QLabel* note(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

QCheckBox* box(const QString& caption, const char* name, QWidget* parent) {
  auto* check = new QCheckBox(caption, parent);
  check->setObjectName(QString::fromLatin1(name));
  return check;
}

QLineEdit* field(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

}  // namespace

BookSettingsDialog::BookSettingsDialog(session::Session& session, QWidget* parent)
    : QDialog(parent), session_(session) {
  setObjectName(QStringLiteral("bookSettingsDialog"));
  setWindowTitle(QStringLiteral("设置"));
  setModal(false);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kDialogColour);
  setPalette(colours);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("settingsTabs"));
  tabs_->addTab(buildBasic(), QStringLiteral("基本信息"));
  tabs_->addTab(buildOpenMode(), QStringLiteral("打开方式"));
  tabs_->addTab(buildPermissions(), QStringLiteral("权限设置"));
  tabs_->addTab(buildCover(), QStringLiteral("封面设计"));
  tabs_->addTab(buildSkin(), QStringLiteral("皮肤设置"));
  tabs_->addTab(buildUpgrade(), QStringLiteral("升级设置"));
  for (int i = 0; i < tabs_->count(); ++i) {
    tabs_->widget(i)->setAutoFillBackground(true);
    tabs_->widget(i)->setPalette(colours);
  }

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("okButton"));
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  auto* help = new QPushButton(QStringLiteral("帮助"), this);
  connect(ok, &QPushButton::clicked, this, &BookSettingsDialog::store);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [this] {
    const bool upgrade = tabs_->currentIndex() == tabs_->count() - 1;
    emit helpRequested(upgrade ? QStringLiteral(" 文书升级") : QStringLiteral(" 设置菜单"));
  });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(buttons);
  resize(560, 470);
}

BookSettingsDialog::~BookSettingsDialog() = default;

// ---- the tabs ----

QWidget* BookSettingsDialog::buildBasic() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  int row = 0;
  caption_ = field("captionEdit", page);
  caption_->setToolTip(QStringLiteral("最多30个汉字"));
  notice_ = field("noticeEdit", page);
  notice_->setToolTip(QStringLiteral("最多33个汉字"));
  grid->addWidget(new QLabel(QStringLiteral("主窗口标题栏文字："), page), row, 0);
  grid->addWidget(caption_, row++, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("文书提示信息："), page), row, 0);
  grid->addWidget(notice_, row++, 1, 1, 3);
  grid->addWidget(
      new QLabel(QStringLiteral("作者联系方式或广告宣传(在需要弹出输入密码时会显示)"), page), row++,
      0, 1, 4);
  promptNotice_ = new platform::RichTextEdit(page);
  promptNotice_->setObjectName(QStringLiteral("promptNoticeEdit"));
  promptNotice_->setFixedHeight(70);
  grid->addWidget(promptNotice_, row++, 0, 1, 4);

  musicOn_ = box(QStringLiteral("默认背景音乐开"), "musicOnBox", page);
  scrolling_ = box(QStringLiteral("网页双击自滚动"), "scrollingBox", page);
  scrollSpeed_ = field("scrollSpeedEdit", page);
  scrollSpeed_->setMaximumWidth(50);
  grid->addWidget(musicOn_, row, 0);
  grid->addWidget(scrolling_, row, 1);
  auto* speed = new QHBoxLayout;
  speed->addWidget(new QLabel(QStringLiteral("滚动速度"), page));
  speed->addWidget(scrollSpeed_);
  speed->addWidget(new QLabel(QStringLiteral("(范围1-200)"), page));
  grid->addLayout(speed, row++, 2, 1, 2);

  links_ = field("linksEdit", page);
  linksOnOpen_ = box(QStringLiteral("打开图书时"), "linksOnOpenBox", page);
  grid->addWidget(new QLabel(QStringLiteral("链接网址："), page), row, 0);
  grid->addWidget(links_, row, 1, 1, 2);
  grid->addWidget(linksOnOpen_, row++, 3);

  auto* bannerButton = new QPushButton(QStringLiteral("浏览"), page);
  bannerButton->setObjectName(QStringLiteral("bannerButton"));
  connect(bannerButton, &QPushButton::clicked, this, &BookSettingsDialog::chooseBanner);
  bannerPreview_ = new QLabel(page);
  bannerPreview_->setFixedSize(200, 30);
  grid->addWidget(new QLabel(QStringLiteral("主窗体标头图片(打开方式为只读或浏览时有效)"), page),
                  row, 0, 1, 2);
  grid->addWidget(bannerPreview_, row, 2);
  grid->addWidget(bannerButton, row++, 3);
  grid->addWidget(
      note(QStringLiteral("说明：当链接网址不为空时，点击主窗口标头图片会链接到上面的链接网址"),
           page),
      row++, 0, 1, 4);

  webBackground_ = box(QStringLiteral("默认网页背景图片"), "webBackgroundBox", page);
  auto* webButton = new QPushButton(QStringLiteral("浏览"), page);
  webButton->setObjectName(QStringLiteral("webBackgroundButton"));
  connect(webButton, &QPushButton::clicked, this, &BookSettingsDialog::chooseWebBackground);
  webBackgroundPreview_ = new QLabel(page);
  webBackgroundPreview_->setFixedSize(60, 40);
  grid->addWidget(webBackground_, row, 0);
  grid->addWidget(webBackgroundPreview_, row, 2);
  grid->addWidget(webButton, row++, 3);
  grid->setRowStretch(row, 1);
  return page;
}

QWidget* BookSettingsDialog::buildOpenMode() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  normal_ = new QRadioButton(QStringLiteral("普通模式打开"), page);
  normal_->setObjectName(QStringLiteral("normalMode"));
  readOnly_ = new QRadioButton(QStringLiteral("只读(另存为和生成可执行文件时有效)"), page);
  readOnly_->setObjectName(QStringLiteral("readOnlyMode"));
  readOnly_->hide();  // the read-only mode is not offered
  browse_ = new QRadioButton(QStringLiteral("浏览模式打开(另存为和生成可执行文件时有效)"), page);
  browse_->setObjectName(QStringLiteral("browseMode"));
  column->addWidget(normal_);
  column->addWidget(readOnly_);
  column->addWidget(browse_);
  column->addWidget(note(QStringLiteral("普通方式：文书打开可编辑、可新建文书"), page));
  column->addWidget(note(
      QStringLiteral("浏览方式：文书打开不可编辑、也不可新建文书，一般在图书要发布时用"), page));
  floatingWindow_ = box(QStringLiteral("显示悬浮窗"), "floatingWindowBox", page);
  fontCommand_ = box(QStringLiteral("显示字体设置"), "fontCommandBox", page);
  hideToolbar_ = box(QStringLiteral("不显示图标栏"), "hideToolbarBox", page);
  hideSettingsButton_ = box(QStringLiteral("不显示设置选项"), "hideSettingsButtonBox", page);
  packedSite_ =
      box(QStringLiteral("文件为多链接打包(打个整个网站要设该选项)"), "packedSiteBox", page);
  for (QCheckBox* b :
       {floatingWindow_, fontCommand_, hideToolbar_, hideSettingsButton_, packedSite_})
    column->addWidget(b);
  column->addStretch(1);
  return page;
}

QWidget* BookSettingsDialog::buildPermissions() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  noCopy_ = box(QStringLiteral("所有目录的文档内容都不允许复制(在不可编辑状态时有效)"), "noCopyBox",
                page);
  column->addWidget(noCopy_);
  auto* group = new QGroupBox(QStringLiteral("文书不显示的菜单设置"), page);
  auto* grid = new QGridLayout(group);
  int shown = 0;
  for (const store::HiddenCommandBox& b : store::hiddenCommandBoxes()) {
    auto* check = new QCheckBox(QString::fromUtf8(b.caption), group);
    check->setObjectName(QStringLiteral("hide-") + QString::number(static_cast<int>(b.command)));
    hidden_.emplace_back(check, b.command);
    if (!b.visible) {
      check->hide();
      continue;
    }
    grid->addWidget(check, shown / 4, shown % 4);
    ++shown;
  }
  column->addWidget(group);
  column->addWidget(note(QStringLiteral("说明：单个目录不允许复制请到目录的属性中设置"), page));
  column->addStretch(1);
  return page;
}

QWidget* BookSettingsDialog::buildCover() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  coverPicture_ = new QRadioButton(QStringLiteral("启动图片设计"), page);
  coverPicture_->setObjectName(QStringLiteral("coverPicture"));
  coverText_ = new QRadioButton(QStringLiteral("显示文字(网址可直接进行链接)"), page);
  coverText_->setObjectName(QStringLiteral("coverText"));
  noCover_ = new QRadioButton(QStringLiteral("不显示封面"), page);
  noCover_->setObjectName(QStringLiteral("noCover"));
  auto* import = new QPushButton(QStringLiteral("导入图片"), page);
  import->setObjectName(QStringLiteral("coverImportButton"));
  connect(import, &QPushButton::clicked, this, &BookSettingsDialog::chooseCoverPicture);
  coverPreview_ = new QLabel(page);
  coverPreview_->setObjectName(QStringLiteral("coverPreview"));
  coverPreview_->setFixedSize(200, 130);
  coverPreview_->setFrameShape(QFrame::Box);
  coverTextEdit_ = new QPlainTextEdit(page);
  coverTextEdit_->setObjectName(QStringLiteral("coverTextEdit"));
  grid->addWidget(coverPicture_, 0, 0);
  grid->addWidget(import, 0, 1);
  grid->addWidget(coverPreview_, 1, 0, 1, 2);
  grid->addWidget(coverText_, 0, 2);
  grid->addWidget(coverTextEdit_, 1, 2);
  grid->addWidget(noCover_, 2, 0);

  clickDelay_ = field("clickDelayEdit", page);
  closeDelay_ = field("closeDelayEdit", page);
  for (QLineEdit* e : {clickDelay_, closeDelay_}) {
    e->setMaxLength(1);
    e->setMaximumWidth(30);
  }
  auto* delays = new QHBoxLayout;
  delays->addWidget(clickDelay_);
  delays->addWidget(new QLabel(QStringLiteral("秒可点击进入"), page));
  delays->addWidget(new QLabel(QStringLiteral("等待"), page));
  delays->addWidget(closeDelay_);
  delays->addWidget(new QLabel(QStringLiteral("秒自动进入"), page));
  delays->addStretch(1);
  grid->addLayout(delays, 3, 0, 1, 3);
  auto* preview = new QPushButton(QStringLiteral("封面预览"), page);
  preview->setObjectName(QStringLiteral("coverPreviewButton"));
  connect(preview, &QPushButton::clicked, this, &BookSettingsDialog::previewCover);
  grid->addWidget(preview, 4, 0);
  grid->addWidget(note(QStringLiteral("说明：生成可执行文件才有效"), page), 4, 1, 1, 2);
  grid->setRowStretch(5, 1);
  return page;
}

QWidget* BookSettingsDialog::buildSkin() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  skins_ = new QButtonGroup(page);
  const QStringList captions = {QStringLiteral("默认界面(无皮肤)"), QStringLiteral("皮肤1"),
                                QStringLiteral("皮肤2"), QStringLiteral("皮肤3")};
  for (int i = 0; i < captions.size(); ++i) {
    auto* choice = new QRadioButton(captions[i], page);
    choice->setObjectName(QStringLiteral("skin%1").arg(i));
    skins_->addButton(choice, i);
    grid->addWidget(choice, i, 0);
  }
  skinPreview_ = new QLabel(page);
  skinPreview_->setObjectName(QStringLiteral("skinPreview"));
  skinPreview_->setFixedSize(240, 160);
  skinPreview_->setAlignment(Qt::AlignCenter);
  skinPreview_->hide();
  grid->addWidget(skinPreview_, 0, 1, 4, 1);
  grid->setRowStretch(4, 1);
  connect(skins_, &QButtonGroup::idClicked, this, &BookSettingsDialog::showSkin);
  return page;
}

QWidget* BookSettingsDialog::buildUpgrade() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  auto* passwordRow = new QHBoxLayout;
  upgradePassword_ = field("upgradePasswordEdit", page);
  upgradePassword_->setMaxLength(15);
  passwordRow->addWidget(new QLabel(QStringLiteral("升级密码设置："), page));
  passwordRow->addWidget(upgradePassword_);
  column->addLayout(passwordRow);
  column->addWidget(note(QStringLiteral("升级密码为空表示不支持文书升级"), page));
  column->addWidget(note(QStringLiteral("只读或浏览打开方式、升级密码不为空才支持文书升级"), page));

  auto* group = new QGroupBox(QStringLiteral("做为升级文件设置"), page);
  auto* grid = new QGridLayout(group);
  auto* browse = new QPushButton(QStringLiteral("浏览"), group);
  browse->setObjectName(QStringLiteral("mainFileButton"));
  connect(browse, &QPushButton::clicked, this, &BookSettingsDialog::chooseMainFile);
  mainFile_ = new QLabel(group);
  mainFile_->setObjectName(QStringLiteral("mainFileLabel"));
  typedPassword_ = field("typedUpgradePasswordEdit", group);
  typedPassword_->setMaxLength(15);
  auto* save = new QPushButton(QStringLiteral("保存生级文件"), group);
  save->setObjectName(QStringLiteral("saveUpgradeButton"));
  connect(save, &QPushButton::clicked, this, &BookSettingsDialog::saveUpgradeFile);
  upgradeResult_ = new QLabel(group);
  upgradeResult_->setObjectName(QStringLiteral("upgradeResultLabel"));
  upgradeResult_->setWordWrap(true);
  grid->addWidget(new QLabel(QStringLiteral("选择支持文书升级的主文件"), group), 0, 0);
  grid->addWidget(browse, 0, 1);
  grid->addWidget(mainFile_, 1, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("升级密码："), group), 2, 0);
  grid->addWidget(typedPassword_, 2, 1);
  grid->addWidget(save, 3, 0);
  grid->addWidget(upgradeResult_, 4, 0, 1, 2);
  column->addWidget(group);
  column->addStretch(1);
  return page;
}

// ---- loading and storing ----

void BookSettingsDialog::load() {
  store::Book& book = session_.book();
  store::BookSettings s(book);
  caption_->setText(Session::fromBook(s.caption()));
  notice_->setText(Session::fromBook(s.noticeLine()));
  promptNotice_->clear();
  if (!s.promptNotice().empty()) promptNotice_->loadFromMemory(s.promptNotice());
  musicOn_->setChecked(s.musicOn());
  scrolling_->setChecked(s.doubleClickScrolling());
  scrollSpeed_->setText(QString::number(s.scrollSpeedShown()));
  links_->setText(Session::fromBook(s.startupLinks()));
  linksOnOpen_->setChecked(s.linksOnOpen());
  newBanner_.reset();
  newWebBackground_.reset();
  showPicture(bannerPreview_, book.banner.present ? book.banner.bytes : std::string());
  webBackground_->setChecked(book.webBackground.present);
  showPicture(webBackgroundPreview_,
              book.webBackground.present ? book.webBackground.bytes : std::string());

  normal_->setChecked(s.openMode() == store::OpenMode::Normal);
  readOnly_->setChecked(s.openMode() == store::OpenMode::ReadOnly);
  browse_->setChecked(s.openMode() == store::OpenMode::Browse);
  floatingWindow_->setChecked(s.floatingWindow());
  fontCommand_->setChecked(s.fontCommand());
  hideToolbar_->setChecked(s.hideToolbar());
  hideSettingsButton_->setChecked(s.hideSettingsButton());
  packedSite_->setChecked(s.packedSite());

  noCopy_->setChecked(s.copyDenied());
  for (auto& [check, command] : hidden_) check->setChecked(s.hidden(command));

  coverBmp_.clear();
  coverTextEdit_->clear();
  switch (s.coverKind()) {
    case store::CoverKind::Picture:
      coverPicture_->setChecked(true);
      coverBmp_ = s.coverBytes();
      break;
    case store::CoverKind::Text:
      coverText_->setChecked(true);
      coverTextEdit_->setPlainText(Session::fromBook(s.coverText()));
      break;
    case store::CoverKind::None:
      noCover_->setChecked(true);
      break;
  }
  showPicture(coverPreview_, coverBmp_);
  // A book that never had a cover holds 0; the fields then show the usual delays.
  clickDelay_->setText(QString::number(s.coverClickDelay() > 0 ? s.coverClickDelay() : 1));
  closeDelay_->setText(QString::number(s.coverCloseDelay() > 0 ? s.coverCloseDelay() : 3));

  skins_->setExclusive(false);
  for (QAbstractButton* b : skins_->buttons()) b->setChecked(false);
  skins_->setExclusive(true);
  const int skin = s.skin();
  if (skin >= 1 && skin <= 3) skins_->button(skin)->setChecked(true);
  showSkin(skin >= 1 && skin <= 3 ? skin : 0);

  upgradePassword_->setText(Session::fromBook(s.upgradePassword()));
  typedPassword_->clear();
  mainFile_->clear();
  upgradeResult_->clear();
  target_.reset();
}

void BookSettingsDialog::store() {
  store::BookSettings s(session_.book());
  // Every field goes into one value that is checked whole before anything is written, so a
  // value refused leaves the book as it was.
  store::BookSettingsValue v = s.value();
  v.packedSite = packedSite_->isChecked();
  v.scrollSpeed =
      store::BookSettings::scrollSpeedFromText(Session::toBook(scrollSpeed_->text().trimmed()));
  v.hideSettingsButton = hideSettingsButton_->isChecked();
  v.hideToolbar = hideToolbar_->isChecked();
  v.doubleClickScrolling = scrolling_->isChecked();
  v.fontCommand = fontCommand_->isChecked();
  v.linksOnOpen = linksOnOpen_->isChecked();
  v.startupLinks = Session::toBook(links_->text());
  if (!webBackground_->isChecked())
    v.webBackground.reset();
  else if (newWebBackground_)
    v.webBackground = {newWebBackground_->first, newWebBackground_->second};
  // An empty field keeps the upgrade password the book has.
  if (!upgradePassword_->text().isEmpty())
    v.upgradePassword = Session::toBook(upgradePassword_->text());
  v.floatingWindow = floatingWindow_->isChecked();
  v.caption = Session::toBook(caption_->text());
  v.notice = Session::toBook(notice_->text());
  v.copyDenied = noCopy_->isChecked();
  v.openMode = browse_->isChecked()     ? store::OpenMode::Browse
               : readOnly_->isChecked() ? store::OpenMode::ReadOnly
                                        : store::OpenMode::Normal;
  v.promptNotice =
      promptNotice_->toPlainText().trimmed().isEmpty() ? std::string() : promptNotice_->rtf();
  v.hidden.clear();
  for (const auto& [check, command] : hidden_)
    if (check->isChecked()) v.hidden.insert(command);
  v.musicOn = musicOn_->isChecked();
  // No skin ticked keeps the one the book has.
  if (skins_->checkedId() >= 0) v.skin = skins_->checkedId();
  v.cover = store::CoverKind::None;
  v.coverBytes.clear();
  if (coverPicture_->isChecked() && !coverBmp_.empty()) {
    v.cover = store::CoverKind::Picture;
    v.coverBytes = coverBmp_;
  } else if (coverText_->isChecked() && !coverTextEdit_->toPlainText().trimmed().isEmpty()) {
    v.cover = store::CoverKind::Text;
    v.coverBytes = text::rtf::plainTextToRtf(coverTextEdit_->toPlainText().toStdString());
  }
  if (v.cover != store::CoverKind::None) {
    v.coverClickDelay = store::BookSettings::delayFromText(Session::toBook(clickDelay_->text()), 1);
    v.coverCloseDelay = store::BookSettings::delayFromText(Session::toBook(closeDelay_->text()), 3);
  }
  if (newBanner_) v.banner = *newBanner_;

  try {
    s.apply(v);
  } catch (const Error& e) {
    ++asking_;
    session_.prompter().message(e.systemMessage().empty() ? QString::fromUtf8(e.what())
                                                          : Session::fromBook(e.systemMessage()));
    --asking_;
    return;
  }
  if (!caption_->text().isEmpty()) emit captionApplied(caption_->text());
  if (!notice_->text().isEmpty()) emit noticeApplied(notice_->text());
  if (newBanner_)
    emit bannerApplied(QByteArray(newBanner_->data(), static_cast<qsizetype>(newBanner_->size())));
  emit session_.bookStateChanged();
  ++asking_;
  session_.prompter().message(QStringLiteral("保存文件或生成可执行文件后，设置生效!"));
  --asking_;
  accept();
}

// ---- the buttons ----

QString BookSettingsDialog::pickFile(const QString& title, const QString& filter, int pickedLine) {
  const session::PickedFiles picked(session_.work().file("mwsinipz"));
  ++asking_;
  const QString path = session_.prompter().openFile(title, filter, picked.line(pickedLine));
  --asking_;
  if (!path.isEmpty()) picked.setLine(pickedLine, path);
  return path;
}

void BookSettingsDialog::chooseBanner() {
  const QString path = pickFile(QStringLiteral("打开"), QStringLiteral("BMP图 (*.bmp)|*.bmp"),
                                session::PickedFiles::kBanner);
  if (path.isEmpty()) return;
  std::optional<std::string> bytes = readFile(path);
  // Only a bitmap can be shown as the banner; anything else would travel in the book unseen.
  if (!bytes || bytes->compare(0, 2, "BM") != 0) return;
  newBanner_ = std::move(*bytes);
  showPicture(bannerPreview_, *newBanner_);
}

void BookSettingsDialog::chooseWebBackground() {
  const QString path =
      pickFile(QStringLiteral("打开"),
               QStringLiteral("JPEG图 (*.jpg)|*.jpg|BMP图 (*.bmp)|*.bmp|GIF图 (*.gif)|*.gif"),
               session::PickedFiles::kWebBackground);
  if (path.isEmpty()) return;
  const QString suffix = QFileInfo(path).suffix().toLower();
  const int type = suffix == QLatin1String("bmp")   ? 1
                   : suffix == QLatin1String("jpg") ? 2
                   : suffix == QLatin1String("gif") ? 3
                                                    : 0;
  std::optional<std::string> bytes = readFile(path);
  if (!bytes || type == 0) return;
  // The run's copy is what web pages show as their background from now on; a picture that
  // could not be copied there is not taken.
  const QString copy = QString::fromStdString(session_.work().runFolder().string()) +
                       QStringLiteral("/mzbkimage.") + suffix;
  if (!content::writeBytes(copy, *bytes)) {
    ++asking_;
    session_.prompter().message(QStringLiteral("不能写入文件：") + copy);
    --asking_;
    return;
  }
  newWebBackground_.emplace(std::move(*bytes), type);
  webBackground_->setChecked(true);
  showPicture(webBackgroundPreview_, newWebBackground_->first);
}

void BookSettingsDialog::chooseCoverPicture() {
  const QString path = pickFile(QStringLiteral("打开"), QStringLiteral("BMP图 (*.bmp)|*.bmp"),
                                session::PickedFiles::kCoverPicture);
  if (path.isEmpty()) return;
  std::optional<std::string> bytes = readFile(path);
  if (!bytes || bytes->compare(0, 2, "BM") != 0) return;
  coverBmp_ = std::move(*bytes);
  coverPicture_->setChecked(true);
  showPicture(coverPreview_, coverBmp_);
}

void BookSettingsDialog::previewCover() {
  const bool text = coverText_->isChecked() && !coverTextEdit_->toPlainText().trimmed().isEmpty();
  const bool picture = coverPicture_->isChecked() && !coverBmp_.empty();
  if (!text && !picture) {
    ++asking_;
    session_.prompter().message(QStringLiteral("必须先导入启动封面图片或设置显示文字!!"));
    --asking_;
    return;
  }
  const int click = store::BookSettings::delayFromText(Session::toBook(clickDelay_->text()), 1);
  const int close = store::BookSettings::delayFromText(Session::toBook(closeDelay_->text()), 3);
  const std::string bytes =
      picture ? coverBmp_ : text::rtf::plainTextToRtf(coverTextEdit_->toPlainText().toStdString());
  CoverScreen::preview(bytes, picture, click, close, this, &session_.desktop());
}

void BookSettingsDialog::showSkin(int skin) {
  if (skin <= 0) {
    skinPreview_->hide();
    return;
  }
  skinPreview_->setPixmap(SkinPictures::preview(skin, skinPreview_->size()));
  skinPreview_->show();
}

void BookSettingsDialog::chooseMainFile() {
  const QString path = pickFile(QStringLiteral("选择升级的主文件"),
                                QStringLiteral("墨舟格式升级主文件(*.exe)|*.EXE"), -1);
  if (path.isEmpty()) return;
  try {
    std::optional<store::UpgradeTarget> target =
        store::UpgradeFiles::chooseMainFile(path.toStdString());
    if (!target) return;
    target_ = std::move(target);
    mainFile_->setText(path);
  } catch (const store::UpgradeError& e) {
    session_.notices().raise(e.noticeCode());
  } catch (const std::exception&) {
    // A file that cannot be read carries no book to upgrade.
  }
}

void BookSettingsDialog::saveUpgradeFile() {
  upgradeResult_->clear();
  try {
    const bool written = store::UpgradeFiles::saveUpgradeFile(
        session_.book(), target_, Session::toBook(typedPassword_->text()));
    upgradeResult_->setText(written ? QStringLiteral("保存在：") +
                                          QString::fromStdString(target_->upgradeFile.string())
                                    : QStringLiteral("没有数据可保存!"));
  } catch (const store::UpgradeError& e) {
    session_.notices().raise(e.noticeCode());
  } catch (const Error& e) {
    ++asking_;
    session_.prompter().message(Session::fromBook(
        e.systemMessage().empty() ? stageMessage(20, e.what()) : e.systemMessage()));
    --asking_;
  }
}

bool BookSettingsDialog::ownsFocus() const {
  if (asking_ > 0) return true;
  // The cover preview it opened keeps it, whichever window has the focus meanwhile.
  const CoverScreen* cover = CoverScreen::current();
  if (cover && cover->isPreview() && cover->backWindow() == this) return true;
  for (const QWidget* w = QApplication::activeWindow(); w; w = w->parentWidget())
    if (w == this) return true;
  return false;
}

void BookSettingsDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The dialog goes away when a window that is not its own takes over.
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() && !ownsFocus())
    reject();
}

}  // namespace mzws::publish
