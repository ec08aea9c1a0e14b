/*
 * Checks how a background picture is found from its line file, and how it travels inside a saved
 * book. The first test changes the files on disk step by step and asks again after each change, so
 * every expectation depends on the files left by the steps before. The second saves and reopens a
 * book in two modes and looks for the picture in the reopened one.
 */
#include "store/background_picture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "book_fixture.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using store::OpenMode;

void write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary, so the file is closed, and its bytes written out, when the
  // statement ends.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(BackgroundPicture, TheLineFileNamesTheCopyBesideIt) {
  TempDir dir;
  const fs::path line = dir / "mwsinid";
  EXPECT_EQ(store::backgroundPictureOf(line), fs::path()) << "no line file";
  // The path comes from another folder and its ending is in capitals, yet the copy found later is
  // the lower-case one beside the line file.
  write(line, "\r\nC:\\a\\mwsinid.files\\softbkimg.BMP\r\n");
  EXPECT_EQ(store::backgroundPictureOf(line), fs::path()) << "no copy";
  write(dir / "mwsinid.files" / "softbkimg.jpg", "jpg");
  EXPECT_EQ(store::backgroundPictureOf(line), fs::path()) << "line 1 asks for the bitmap";
  write(dir / "mwsinid.files" / "softbkimg.bmp", "bmp");
  EXPECT_EQ(store::backgroundPictureOf(line), dir / "mwsinid.files" / "softbkimg.bmp");
  // Both copies exist by now; without a second line the jpg is taken.
  write(line, "only one line");
  EXPECT_EQ(store::backgroundPictureOf(line), dir / "mwsinid.files" / "softbkimg.jpg");
}

TEST(BackgroundPicture, ABrowseModeBookBringsItsPictureIntoTheRunFolder) {
  for (const OpenMode mode : {OpenMode::Browse, OpenMode::Normal}) {
    BookFixture f;
    f.addText("章", "正文");
    const fs::path line = f.dir / "author" / "mwsinid";
    write(line, "\r\nsoftbkimg.jpg\r\n");
    write(f.dir / "author" / "mwsinid.files" / "softbkimg.jpg", "JPEG bytes");
    f.book.openMode = mode;
    f.book.backgroundLineFile = line;
    const fs::path path = f.save("bg.mws", store::SaveMode::SaveAs);

    std::unique_ptr<store::Book> b = f.reopen(path);
    const fs::path picture = store::backgroundPictureOf(b->backgroundLineFile);
    if (mode == OpenMode::Browse) {
      EXPECT_EQ(b->backgroundLineFile.parent_path(), b->work().runFolder());
      EXPECT_EQ(read(picture), "JPEG bytes");
    } else {
      EXPECT_TRUE(b->backgroundLineFile.empty()) << "only browse-mode books carry one";
      EXPECT_TRUE(picture.empty());
    }
  }
}

}  // namespace
}  // namespace mzws::test
