#include "store/page_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace mzws::store {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(PageReferences, WhichLocalFileAValueNames) {
  using F = ReferenceForm;
  const fs::path page = "/book/run";
  struct Case {
    const char* value;
    F form;
    const char* file;  // "" when no local file is named
    const char* name;
  } cases[] = {
      {"file:///home/u/pics/a%20b.jpg", F::Picture, "/home/u/pics/a b.jpg", "a b.jpg"},
      {"FILE:///Home/U/X.JPG", F::Picture, "/Home/U/X.JPG", "X.JPG"},
      {"file:///c:/pics/a.jpg", F::Picture, "/c:/pics/a.jpg", "a.jpg"},
      {"pics/x.jpg", F::Picture, "/book/run/pics/x.jpg", "x.jpg"},
      {"a.files\\x.jpg", F::Picture, "/book/run/a.files/x.jpg", "x.jpg"},
      {"../img/x.jpg", F::Picture, "/book/img/x.jpg", "x.jpg"},
      {"  /abs/x.gif ", F::Picture, "/abs/x.gif", "x.gif"},
      {"http://host/x.jpg", F::Picture, "", ""},
      {"data:image/png;base64,AAAA", F::Picture, "", ""},
      {"c:\\pics\\x.jpg", F::Picture, "", ""},
      {"", F::Picture, "", ""},
      {"pics/", F::Picture, "", ""},
      {"file:///home/u/Film.SWF", F::Film, "/home/u/Film.SWF", "Film.SWF"},
      {"film.swf", F::Film, "/book/run/film.swf", "film.swf"},
      {"file:///home/u/clip.mpg", F::Film, "", ""},
      {"file:///home/u/My%20Doc.TXT", F::Link, "/home/u/My Doc.TXT", "My Doc.TXT"},
      {"FILE://\\home\\u\\b.doc", F::Link, "/home/u/b.doc", "b.doc"},
      {"file://c:\\docs\\a.doc", F::Link, "", ""},
      {"second.htm", F::Link, "", ""},
      {"http://host/a.htm", F::Link, "", ""},
  };
  for (const Case& c : cases) {
    const std::optional<PageReference> r = localReference(c.value, c.form, page);
    if (*c.file == '\0') {
      EXPECT_FALSE(r.has_value()) << c.value;
      continue;
    }
    ASSERT_TRUE(r.has_value()) << c.value;
    EXPECT_EQ(r->file, fs::path(c.file)) << c.value;
    EXPECT_EQ(r->name, c.name) << c.value;
  }
}

TEST(PageReferences, TheCompanionFolderAndItsRelativeForm) {
  const fs::path folder = "/run/a.files";
  struct Case {
    const char* value;
    bool inside;
  } cases[] = {
      {"a.files/x.jpg", true},  {"a.files\\sub\\y.gif", true}, {"file:///run/a.files/x.jpg", true},
      {"b.files/x.jpg", false}, {"a.files/../x.jpg", false},   {"x.jpg", false},
  };
  for (const Case& c : cases) {
    const auto r = localReference(c.value, ReferenceForm::Picture, "/run");
    ASSERT_TRUE(r.has_value()) << c.value;
    EXPECT_EQ(insideFolder(*r, folder), c.inside) << c.value;
  }
  EXPECT_EQ(companionReference("/run/a.htm", "x y.jpg"), "a.files/x y.jpg");
  EXPECT_EQ(companionReference("/run/imp/a_mtmpf.htm", "x.jpg"), "a.files/x.jpg");
}

TEST(CollectFile, CopiesBytesAndFollowsNoLinkOutOfItsFolder) {
  TempDir dir;
  test::writeFile(dir / "pics/a.jpg", "picture");
  test::writeFile(dir / "secret/key", "secret");
  fs::create_symlink(dir / "pics/a.jpg", dir / "pics/same.jpg");
  fs::create_symlink(dir / "secret/key", dir / "pics/out.jpg");
  fs::create_symlink(dir / "pics/none.jpg", dir / "pics/dangling.jpg");
  const fs::path folder = dir / "run/page.files";
  struct Case {
    const char* from;
    CollectResult result;
  } cases[] = {
      {"pics/a.jpg", CollectResult::Copied},        {"pics/same.jpg", CollectResult::Copied},
      {"pics/out.jpg", CollectResult::LeadsOut},    {"pics/dangling.jpg", CollectResult::Missing},
      {"pics/missing.jpg", CollectResult::Missing}, {"pics", CollectResult::Missing},
  };
  for (const Case& c : cases) {
    const std::string name = fs::path(c.from).filename().string();
    EXPECT_EQ(collectFile(dir / c.from, folder, name), c.result) << c.from;
    const fs::path copy = folder / name;
    EXPECT_EQ(test::present(copy), c.result == CollectResult::Copied) << c.from;
    if (c.result != CollectResult::Copied) continue;
    EXPECT_FALSE(fs::is_symlink(copy)) << c.from;
    EXPECT_EQ(test::readFile(copy), "picture") << c.from;
    EXPECT_EQ(test::modeOf(copy), 0600) << c.from;
  }
  EXPECT_EQ(test::modeOf(folder), 0700);

  // A link planted at the name is replaced; what it pointed to is not written.
  fs::create_symlink(dir / "secret/key", folder / "b.jpg");
  EXPECT_EQ(collectFile(dir / "pics/a.jpg", folder, "b.jpg"), CollectResult::Copied);
  EXPECT_FALSE(fs::is_symlink(folder / "b.jpg"));
  EXPECT_EQ(test::readFile(dir / "secret/key"), "secret");
  // The file itself, already in the folder.
  EXPECT_EQ(collectFile(folder / "a.jpg", folder, "a.jpg"), CollectResult::Copied);
  EXPECT_EQ(test::readFile(folder / "a.jpg"), "picture");
}

TEST(CopyFolder, CopiesFilesAndFoldersButNoLinkThatLeadsOut) {
  TempDir dir;
  test::writeFile(dir / "site/a.files/x.jpg", "x");
  test::writeFile(dir / "site/a.files/sub/y.gif", "y");
  test::writeFile(dir / "elsewhere/z.jpg", "z");
  fs::create_symlink(dir / "elsewhere/z.jpg", dir / "site/a.files/z.jpg");
  fs::create_symlink(dir / "elsewhere", dir / "site/a.files/linked");
  const std::vector<fs::path> left = copyFolder(dir / "site/a.files", dir / "run/a.files");
  EXPECT_EQ(std::set<fs::path>(left.begin(), left.end()),
            (std::set<fs::path>{dir / "site/a.files/z.jpg", dir / "site/a.files/linked"}));
  EXPECT_EQ(test::readFile(dir / "run/a.files/x.jpg"), "x");
  EXPECT_EQ(test::readFile(dir / "run/a.files/sub/y.gif"), "y");
  EXPECT_EQ(test::fileNames(dir / "run/a.files"), (std::set<std::string>{"sub", "x.jpg"}));
}

}  // namespace
}  // namespace mzws::store
