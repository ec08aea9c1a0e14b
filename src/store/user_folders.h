#pragma once

#include <filesystem>

namespace mzws::store {

// Where the user's folders are: every read of HOME, MZWS_HOME and the XDG variables goes
// through here, so that they follow one rule.
class UserFolders {
 public:
  // $MZWS_HOME when set: the one folder of everything the program keeps; empty otherwise.
  static std::filesystem::path programHome();
  // $HOME when it is an absolute path, else the user's entry in the password database.
  static std::filesystem::path home();
  // An XDG base folder: the variable's value when it is an absolute path (relative values
  // are ignored), else home() / fallback (".cache", ".local/share", ...).
  static std::filesystem::path xdg(const char* variable, const char* fallback);
};

}  // namespace mzws::store
