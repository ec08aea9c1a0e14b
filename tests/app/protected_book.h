#pragma once

#include <filesystem>
#include <string>

#include "app_fixture.h"
#include "store/header_record.h"

namespace mzws::test {

// What a protected test book carries (passwords in UTF-8).
struct Protection {
  std::string openPassword;
  std::string modifyPassword;
  store::OpenMode mode = store::OpenMode::Normal;
};

// Writes a book of two text entries, "甲" and "乙", with the given passwords and open mode.
std::filesystem::path writeProtectedBook(AppFixture& fixture, const std::string& name,
                                         const Protection& protection);

// Reads a book file or executable book into the fixture's session and announces it, as the
// opener does; the open password in UTF-8.
void openIntoSession(AppFixture& fixture, const std::filesystem::path& path,
                     const std::string& openPassword = {});

}  // namespace mzws::test
