#include "store/icon_replacement.h"

#include <gtest/gtest.h>

#include <functional>

#include "store/error.h"
#include "store/file_io.h"
#include "store/le.h"
#include "support/temp_dir.h"
#include "text/cp936.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using store::IconImage;
using store::IconReplacement;

// The image bytes (bitmap header onwards) of a square icon of the given width and colour
// depth, its colours and pixels made from seed.
std::string iconImage(int width, int bpp, unsigned char seed) {
  std::string b;
  store::appendI32(b, 40);
  store::appendI32(b, width);
  store::appendI32(b, 2 * width);
  b.append("\1\0", 2);
  b.push_back(static_cast<char>(bpp));
  b.push_back('\0');
  b.append(24, '\0');
  const int colours = bpp <= 8 ? 1 << bpp : 0;
  for (int i = 0; i < colours * 4; ++i) b.push_back(static_cast<char>(seed + i));
  const int xorBytes = (width * bpp + 31) / 32 * 4 * width,
            andBytes = (width + 31) / 32 * 4 * width;
  for (int i = 0; i < xorBytes; ++i) b.push_back(static_cast<char>(seed * 7 + i * 13));
  for (int i = 0; i < andBytes; ++i) b.push_back(static_cast<char>(i % 3 ? 0 : 0xF0));
  return b;
}

// An icon file of the given images.
std::string iconFile(const std::vector<std::string>& images) {
  std::string f("\0\0\1\0", 4);
  f.push_back(static_cast<char>(images.size()));
  f.push_back('\0');
  std::int32_t at = 6 + 16 * static_cast<std::int32_t>(images.size());
  for (const std::string& img : images) {
    const int width = store::getI32(img, 4), bpp = img[14];
    f.push_back(static_cast<char>(width));
    f.push_back(static_cast<char>(width));
    f.push_back(static_cast<char>(bpp == 4 ? 16 : bpp == 1 ? 2 : 0));
    f.append("\0\1\0", 3);
    f.push_back(static_cast<char>(bpp));
    f.push_back('\0');
    store::appendI32(f, static_cast<std::int32_t>(img.size()));
    store::appendI32(f, at);
    at += static_cast<std::int32_t>(img.size());
  }
  for (const std::string& img : images) f += img;
  return f;
}

std::string standardIcon(unsigned char seed) { return iconFile({iconImage(32, 4, seed)}); }

// A stand-in program: an ELF start, a free slot area, code, then its icon at iconAt.
std::string program(std::size_t iconAt, const std::string& icon, std::size_t tail = 4000) {
  std::string p =
      "\x7f"
      "ELF";
  p.resize(824, 'h');
  p.append(200, '\0');
  p.resize(iconAt, 'c');
  p += icon;
  p.append(tail, 'd');
  return p;
}

class IconReplacementTest : public ::testing::Test {
 protected:
  fs::path write(const std::string& name, const std::string& bytes, bool executable = true) {
    writeFile(dir_ / name, bytes);
    if (executable) fs::permissions(dir_ / name, fs::perms::owner_exec, fs::perm_options::add);
    return dir_ / name;
  }

  static std::string messageOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const Error& e) {
      return text::cp936ToUtf8(e.systemMessage());
    }
    return "(no error)";
  }

  TempDir dir_;
};

TEST_F(IconReplacementTest, TheImageDataIsReplacedInACopyAndTheTargetKept) {
  const std::string oldIcon = standardIcon(1), newIcon = standardIcon(90);
  const std::string target = program(5000, oldIcon);
  const fs::path exe = write("book.exe", target);
  const auto current = IconReplacement::targetIcon(exe);
  EXPECT_TRUE(current.sizeOk);
  EXPECT_EQ(current.icon.stream(), oldIcon);
  const auto done = IconReplacement::replace(exe, current, IconImage::fromIconFile(newIcon));

  EXPECT_EQ(done.result, dir_ / "Result.exe");
  EXPECT_EQ(done.offset, 5000 + 126);
  EXPECT_EQ(readFile(exe), target);
  const std::string result = readFile(done.result);
  std::string expected = target;
  expected.replace(5000 + 126, 640, newIcon.substr(126));
  EXPECT_EQ(result, expected);  // the colour table stays the target's
  EXPECT_NE(fs::status(done.result).permissions() & fs::perms::owner_exec, fs::perms::none);

  // Result.exe as the next target: its icon is now the new one, and the copy may not be
  // written over it.
  const auto again = IconReplacement::targetIcon(done.result);
  EXPECT_EQ(again.icon.imageData(), std::string_view(newIcon).substr(126));
  const auto second =
      IconReplacement::replace(done.result, again, IconImage::fromIconFile(oldIcon));
  EXPECT_EQ(second.result, dir_ / "Resultfile.exe");
  EXPECT_EQ(readFile(second.result).substr(5000 + 126, 640), oldIcon.substr(126));
  EXPECT_EQ(readFile(done.result), expected);
}

TEST_F(IconReplacementTest, AnUnwritableResultExeGivesResultfileExe) {
  const fs::path exe = write("book.exe", program(3000, standardIcon(3)));
  fs::create_directories(dir_ / "Result.exe" / "in-the-way");
  const auto done = IconReplacement::replace(exe, IconReplacement::targetIcon(exe),
                                             IconImage::fromIconFile(standardIcon(4)));
  EXPECT_EQ(done.result, dir_ / "Resultfile.exe");
  EXPECT_TRUE(fs::is_directory(dir_ / "Result.exe"));
}

TEST_F(IconReplacementTest, RefusalsCarryTheSystemsMessages) {
  const fs::path plain = write("plain.exe", program(2000, std::string(766, 'x')));
  EXPECT_EQ(messageOf([&] { IconReplacement::targetIcon(""); }), "目标文件不能为空!");
  EXPECT_EQ(messageOf([&] { IconReplacement::targetIcon(plain); }), "目的程序没有图标!");

  // An icon starting past the first 2,000,000 bytes is not found.
  const fs::path far = write("far.exe", program(2000100, standardIcon(5)));
  const auto farIcon = IconReplacement::targetIcon(far);
  EXPECT_TRUE(farIcon.sizeOk);
  const std::string notFound = text::cp936ToUtf8(IconReplacement::notFoundMessage());
  EXPECT_EQ(notFound,
            "该文件不是墨舟格式的文件或是4.5版以下，图标不是32*32 16色图标!\n"
            "请用4.5版以上的墨舟文书软件重新生成可执行文件，再更换图标!");
  EXPECT_EQ(messageOf([&] {
              IconReplacement::replace(far, farIcon, IconImage::fromIconFile(standardIcon(6)));
            }),
            notFound);
  EXPECT_FALSE(fs::exists(dir_ / "Result.exe"));

  // Just below the limit the icon is found.
  const fs::path near = write("near.exe", program(1999999 - 126, standardIcon(5)));
  EXPECT_EQ(IconReplacement::replace(near, IconReplacement::targetIcon(near),
                                     IconImage::fromIconFile(standardIcon(6)))
                .offset,
            1999999);
  fs::remove(dir_ / "Result.exe");

  // A target whose first icon is another size warns, and its data cannot be matched.
  const fs::path small = write("small.exe", program(2000, iconFile({iconImage(16, 4, 7)})));
  const auto smallIcon = IconReplacement::targetIcon(small);
  EXPECT_FALSE(smallIcon.sizeOk);
  EXPECT_EQ(messageOf([&] {
              IconReplacement::replace(small, smallIcon, IconImage::fromIconFile(standardIcon(8)));
            }),
            notFound);
  // A new icon of another format is refused before anything is written.
  const auto sixteen = IconImage::findInFile(store::InFile(small), 1 << 20);
  ASSERT_TRUE(sixteen);
  const fs::path exe = write("book.exe", program(2000, standardIcon(9)));
  EXPECT_EQ(
      messageOf([&] { IconReplacement::replace(exe, IconReplacement::targetIcon(exe), *sixteen); }),
      "图标格式出错!图标要是大小32*32 16色的图标!");
  EXPECT_FALSE(fs::exists(dir_ / "Result.exe"));
}

TEST_F(IconReplacementTest, IconFilesAreReadWithTheirBoundsChecked) {
  const std::string good = standardIcon(11);
  EXPECT_EQ(IconImage::fromIconFile(good).stream(), good);
  // Several images: the 32 x 32 16-colour one is taken.
  const std::string several =
      iconFile({iconImage(16, 4, 1), iconImage(32, 8, 2), iconImage(32, 4, 3)});
  EXPECT_EQ(IconImage::fromIconFile(several).stream(), standardIcon(3));

  struct Case {
    std::string bytes;
    const char* message;
  };
  std::string lying = good;
  lying[4] = '\x7f';  // 127 images in a file of one
  std::string outside = good;
  store::putI32(reinterpret_cast<unsigned char*>(outside.data()) + 18, 0x7FFFFFF0);
  const char* wrong = "图标格式出错!图标要是大小32*32 16色的图标!";
  for (const Case& c :
       {Case{"", "该文件没有图标!"}, Case{"GIF89a......", "该文件没有图标!"},
        Case{outside, "该文件没有图标!"}, Case{iconFile({iconImage(32, 8, 1)}), wrong},
        Case{iconFile({iconImage(48, 4, 1), iconImage(16, 1, 2)}), wrong},
        Case{iconFile({"\x89PNG\r\n\x1a\n" + std::string(60, '\0')}), "该文件没有图标!"}})
    EXPECT_EQ(messageOf([&] { IconImage::fromIconFile(c.bytes); }), c.message);
  EXPECT_EQ(IconImage::fromIconFile(lying).stream(), good);
  for (std::size_t cut = 0; cut < good.size(); ++cut)
    EXPECT_THROW(IconImage::fromIconFile(good.substr(0, cut)), Error) << cut;
}

TEST_F(IconReplacementTest, AChosenSourceGivesItsIcon) {
  const std::string icon = standardIcon(21);
  EXPECT_EQ(IconImage::load(write("new.ICO", icon, false)).stream(), icon);
  // Any other file gives its first 32 x 32 16-colour icon.
  const fs::path other = write("other.exe", program(3000, iconFile({iconImage(16, 4, 1)}) + icon));
  EXPECT_EQ(IconImage::load(other).stream(), icon);
  EXPECT_EQ(messageOf([&] { IconImage::load(write("none.exe", program(3000, ""))); }),
            "该文件没有图标!");
}

}  // namespace
}  // namespace mzws::test
