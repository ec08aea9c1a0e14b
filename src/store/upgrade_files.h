#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "store/book.h"
#include "store/error.h"
#include "store/random.h"

namespace mzws::store {

// The most upgrade files one book takes, numbered 1 to 20 without gaps.
inline constexpr int kMaxUpgradeFiles = 20;

// Why the author side refuses; the value is the deferred notice code of the system's message.
enum class UpgradeProblem {
  BadFormat = 17,        // "文件格式错误！"
  PasswordDiffers = 18,  // "升级文件密码与主文件密码不一致！"
  NoPassword = 19,       // "主文件的升级密码不能为空！"
  TooMany = 20,          // "升级文件最多不能超过20个！"
  NoMainFile = 21,       // "先选择升级的主文件！"
  NormalMode = 23,       // "主文件要是只读或浏览打开模式！"
};

// A refusal of the author side: the condition, and the system's text as systemMessage().
class UpgradeError : public Error {
 public:
  UpgradeError(UpgradeProblem problem, std::string detail);
  UpgradeProblem problem() const { return problem_; }
  // The deferred notice that shows the message.
  int noticeCode() const { return static_cast<int>(problem_); }

 private:
  UpgradeProblem problem_;
};

// The system's text (code page 936) for a condition.
std::string upgradeMessage(UpgradeProblem problem);

// The main file chosen for upgrade files: where the next one goes and the password it needs.
struct UpgradeTarget {
  std::filesystem::path mainFile;
  std::filesystem::path upgradeFile;  // folder + base + "-" + k + ".wsj"
  int number = 0;                     // k
  std::string password;               // the main book's upgrade password
};

// What merging found.
struct UpgradeMerge {
  int files = 0;                       // upgrade files merged
  int entries = 0;                     // entries appended to the catalog
  std::optional<std::string> caption;  // caption text (S0) of the last merged file with one
};

// Upgrade files ".wsj": small books of extra entries that a published book in the read-only or
// browse mode appends to its catalog when it opens, tied to it by its upgrade password.
class UpgradeFiles {
 public:
  // The name base: the reading-notes name (S268) without ".bj", the eight digits of the
  // book's creation time; empty when the name is not of that form.
  static std::string baseName(const SettingsBlock& settings);
  // folder + base + "-" + k + ".wsj".
  static std::filesystem::path fileName(const std::filesystem::path& folder,
                                        const std::string& base, int k);

  // Choosing the main file (a published executable book): nothing when it carries no book;
  // throws UpgradeError (BadFormat, NormalMode, NoPassword, TooMany). The next free number
  // is chosen now, so saving twice writes the same file again.
  static std::optional<UpgradeTarget> chooseMainFile(const std::filesystem::path& mainFile);

  // "保存生级文件": writes the open book as the chosen upgrade file, under the typed upgrade
  // password (the book keeps its own). Throws UpgradeError (PasswordDiffers, NoMainFile) and
  // the writer's errors; false when nothing was written (empty catalog or locked book).
  static bool saveUpgradeFile(Book& book, const std::optional<UpgradeTarget>& target,
                              const std::string& typedPassword, Random& random = Random::shared());

  // True when the open book takes upgrade files: read-only or browse mode, an upgrade
  // password, and none merged yet.
  static bool takesUpgrades(const Book& book);
  // Appends the entries of upgrade files 1, 2, ... in folder to the book's catalog; their
  // items stay in the files (ContentStore k + 1). Numbering stops at the first missing file;
  // a file that is no upgrade file, damaged, too old or of another password is skipped; a
  // file that would take the catalog past its limit stops the merge. Never throws for a bad
  // file; does nothing unless takesUpgrades.
  static UpgradeMerge merge(Book& book, const std::filesystem::path& folder);
};

}  // namespace mzws::store
