#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "store/hidden_commands.h"
#include "store/upgrade_files.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;

namespace mzws::session {
class Session;
}
namespace mzws::platform {
class RichTextEdit;
}

namespace mzws::publish {

// "设置": the author's settings of the open book in six tabs ("基本信息", "打开方式",
// "权限设置", "封面设计", "皮肤设置", "升级设置"). Loads them from the book, writes them back on
// "确定"; "取消" and losing the focus change nothing. It closes when it loses the focus to a window
// that is not its own (its prompts, its cover preview).
class BookSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit BookSettingsDialog(session::Session& session, QWidget* parent = nullptr);
  ~BookSettingsDialog() override;

  // Shows the values of the open book.
  void load();
  // "确定": stores every setting, marks the book changed, says when they take effect, closes.
  void store();

  QTabWidget& tabs() const { return *tabs_; }

 signals:
  // The caption or notice typed on "确定", to be shown at once.
  void captionApplied(const QString& caption);
  void noticeApplied(const QString& notice);
  // A banner picture chosen in the dialog (a bitmap file), to be shown at once.
  void bannerApplied(const QByteArray& bmp);
  // "帮助" at a topic of the help book.
  void helpRequested(const QString& topic);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QWidget* buildBasic();
  QWidget* buildOpenMode();
  QWidget* buildPermissions();
  QWidget* buildCover();
  QWidget* buildSkin();
  QWidget* buildUpgrade();
  // True while the focus is with a window the dialog opened, or its cover preview shows.
  bool ownsFocus() const;
  void chooseBanner();
  void chooseWebBackground();
  void chooseCoverPicture();
  void previewCover();
  void showSkin(int skin);
  void chooseMainFile();
  void saveUpgradeFile();
  // An open dialog starting on the file last chosen for that line of "mwsinipz".
  QString pickFile(const QString& title, const QString& filter, int pickedLine);

  session::Session& session_;
  QTabWidget* tabs_ = nullptr;
  // 基本信息
  QLineEdit* caption_ = nullptr;
  QLineEdit* notice_ = nullptr;
  platform::RichTextEdit* promptNotice_ = nullptr;
  QCheckBox* musicOn_ = nullptr;
  QCheckBox* scrolling_ = nullptr;
  QLineEdit* scrollSpeed_ = nullptr;
  QLineEdit* links_ = nullptr;
  QCheckBox* linksOnOpen_ = nullptr;
  QLabel* bannerPreview_ = nullptr;
  QCheckBox* webBackground_ = nullptr;
  QLabel* webBackgroundPreview_ = nullptr;
  std::optional<std::string> newBanner_;
  std::optional<std::pair<std::string, int>> newWebBackground_;
  // 打开方式
  QRadioButton* normal_ = nullptr;
  QRadioButton* readOnly_ = nullptr;
  QRadioButton* browse_ = nullptr;
  QCheckBox* floatingWindow_ = nullptr;
  QCheckBox* fontCommand_ = nullptr;
  QCheckBox* hideToolbar_ = nullptr;
  QCheckBox* hideSettingsButton_ = nullptr;
  QCheckBox* packedSite_ = nullptr;
  // 权限设置
  QCheckBox* noCopy_ = nullptr;
  std::vector<std::pair<QCheckBox*, store::HiddenCommand>> hidden_;
  // 封面设计
  QRadioButton* coverPicture_ = nullptr;
  QRadioButton* coverText_ = nullptr;
  QRadioButton* noCover_ = nullptr;
  QLabel* coverPreview_ = nullptr;
  QPlainTextEdit* coverTextEdit_ = nullptr;
  QLineEdit* clickDelay_ = nullptr;
  QLineEdit* closeDelay_ = nullptr;
  std::string coverBmp_;
  // 皮肤设置
  QButtonGroup* skins_ = nullptr;
  QLabel* skinPreview_ = nullptr;
  // 升级设置
  QLineEdit* upgradePassword_ = nullptr;
  QLabel* mainFile_ = nullptr;
  QLineEdit* typedPassword_ = nullptr;
  QLabel* upgradeResult_ = nullptr;
  std::optional<store::UpgradeTarget> target_;
  int asking_ = 0;  // a prompt of ours is up: losing the focus to it does not close the dialog
};

}  // namespace mzws::publish
