#include "store/program_blocks.h"

#include <gtest/gtest.h>

#include "book_fixture.h"
#include "store/error.h"
#include "store/exe_slots.h"
#include "store/executable_builder.h"
#include "store/le.h"
#include "store/office_template.h"
#include "store/packing.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using store::InFile;

// A stand-in program: an ELF start, a free slot area, and a length that is no multiple of 256.
std::string fakeProgram(std::size_t size = 4123) {
  std::string p =
      "\x7f"
      "ELF";
  p.resize(824, 'h');
  p.append(200, '\0');
  p.resize(size, 'c');
  return p;
}

struct ProgramBlocksTest : BookFixture, ::testing::Test {
  std::string word = std::string(
                         "\xD0\xCF\x11\xE0"
                         "word-document",
                         17) +
                     std::string(3000, 'w');
  std::string excel = std::string(
                          "\xD0\xCF\x11\xE0"
                          "excel-book",
                          14) +
                      std::string(2000, 'x');

  store::ProgramBlocks parts(const fs::path& help) {
    writeFile(dir / "blank.doc", word);
    writeFile(dir / "blank.xls", excel);
    return {dir / "blank.doc", dir / "blank.xls", help};
  }
  fs::path helpBook() {
    addText("墨舟文书使用帮助", "概述");
    addText("用户反馈", "反馈的方法");
    return save("help.mws");
  }
};

TEST_F(ProgramBlocksTest, ProgramCarriesTheTemplatesAndTheHelpBookInTheirSlots) {
  const std::string program = fakeProgram();
  writeFile(dir / "prog", program);
  const fs::path help = helpBook();
  store::Random random(7);
  const store::PlacedBlocks placed =
      store::attachProgramBlocks(dir / "prog", parts(help), dir / "dist", random);

  const std::string dist = readFile(dir / "dist");
  // The program's own bytes stay, then zeros up to the Word block at a multiple of 256.
  EXPECT_EQ(dist.substr(0, 970), program.substr(0, 970));
  EXPECT_EQ(dist.substr(1001, program.size() - 1001), program.substr(1001));
  EXPECT_EQ(placed.word.offset, 4352);
  EXPECT_EQ(dist.substr(program.size(), 4352 - program.size()),
            std::string(4352 - program.size(), '\0'));
  EXPECT_EQ(placed.excel.offset, placed.word.offset + placed.word.length);
  EXPECT_EQ(placed.help.offset, placed.excel.offset + placed.excel.length);
  EXPECT_EQ(placed.help.offset + placed.help.length, static_cast<std::int64_t>(dist.size()));
  EXPECT_EQ(dist.substr(static_cast<std::size_t>(placed.help.offset)), readFile(help));
  const std::int32_t marker = store::getI32(dist, 970);
  EXPECT_GE(marker, 345);
  EXPECT_LE(marker, 682);
  EXPECT_EQ(store::getI32(dist, 978), 0);

  const InFile in(dir / "dist");
  const auto helpSlot = store::readBookSlot(in, store::kHelpSlot);
  ASSERT_TRUE(helpSlot);
  EXPECT_EQ(helpSlot->offset, placed.help.offset);
  EXPECT_EQ(helpSlot->length, placed.help.length);
  EXPECT_FALSE(store::readBookSlot(in));
  for (auto [slot, span, document] : {std::tuple{store::kWordTemplateSlot, placed.word, word},
                                      std::tuple{store::kExcelTemplateSlot, placed.excel, excel}}) {
    const auto read = store::readTemplateSlot(in, slot);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->offset, span.offset);
    EXPECT_EQ(read->length, span.length);
    const fs::path out = dir / store::templateName(slot);
    writeFile(out, "an older template");
    ASSERT_TRUE(store::readTemplate(in, slot, out));
    EXPECT_EQ(readFile(out), document);
  }
  EXPECT_TRUE(fs::status(dir / "dist").permissions() ==
              (fs::status(dir / "dist").permissions() | fs::perms::owner_exec));

  // The help book opens through its slot, and an executable book made from the program
  // inherits the help book and the templates unchanged.
  store::WorkFolder otherWork(dir / "work2");
  store::Book opened(otherWork);
  store::BookReader::open(opened, {dir / "dist", helpSlot->offset, true});
  EXPECT_EQ(text::cp936ToUtf8(opened.catalog.title(1)), "用户反馈");
  store::ExecutableBuilder(book).saveexefile(dir / "dist", dir / "book.exe");
  const InFile exe(dir / "book.exe");
  const auto inherited = store::readBookSlot(exe, store::kHelpSlot);
  ASSERT_TRUE(inherited);
  EXPECT_EQ(inherited->offset, helpSlot->offset);
  EXPECT_EQ(readFile(dir / "book.exe").substr(0, dist.size()).substr(1024), dist.substr(1024));
  EXPECT_EQ(store::readBookSlot(exe)->offset, static_cast<std::int64_t>(dist.size()));
}

TEST_F(ProgramBlocksTest, HelpLengthAndWordOffsetShareByte985) {
  // The top byte of the help length and the low byte of the Word offset are the same byte;
  // both read back when the help book is under 16 MiB and the block starts at 256 * n.
  struct Case {
    std::int32_t helpLength, wordOffset;
  };
  for (const Case c : {Case{1, 1024}, Case{0x00FFFFFF, 0x01000100}, Case{0x00123456, 0x00ABCD00}}) {
    std::string exe = fakeProgram(1024);
    std::string fields;
    store::appendI32(fields, 374);
    store::appendI32(fields, 2048);
    store::appendI32(fields, 0);
    store::appendI32(fields, c.helpLength);
    exe.replace(970, 16, fields);
    std::string word;
    store::appendI32(word, c.wordOffset);
    store::appendI32(word, 100);
    exe.replace(985, 8, word);
    writeFile(dir / "exe", exe);
    fs::resize_file(dir / "exe", 0x02000000);  // sparse: every span lies inside
    const InFile in(dir / "exe");
    const auto help = store::readBookSlot(in, store::kHelpSlot);
    ASSERT_TRUE(help);
    EXPECT_EQ(help->length, c.helpLength);
    const auto tpl = store::readTemplateSlot(in, store::kWordTemplateSlot);
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->offset, c.wordOffset);
    EXPECT_EQ(tpl->length, 100);
  }
}

TEST_F(ProgramBlocksTest, UnfitProgramsAndHelpBooksAreRefused) {
  const fs::path help = helpBook();
  writeFile(dir / "empty.mws", "");
  writeFile(dir / "huge.mws", "");
  fs::resize_file(dir / "huge.mws", store::kHelpBookLimit);
  std::string usedArea = fakeProgram();
  usedArea[900] = 'x';
  std::string carrying = fakeProgram();
  store::putI32(reinterpret_cast<unsigned char*>(carrying.data()) + 989, 64);  // a Word slot length
  struct Case {
    const char* name;
    std::string program;
    fs::path help;
  };
  for (const Case& c :
       {Case{"used slot area", usedArea, help}, Case{"carries a template", carrying, help},
        Case{"empty help book", fakeProgram(), dir / "empty.mws"},
        Case{"help book of 16 MiB", fakeProgram(), dir / "huge.mws"}}) {
    SCOPED_TRACE(c.name);
    writeFile(dir / "prog", c.program);
    try {
      store::attachProgramBlocks(dir / "prog", parts(c.help), dir / "dist");
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Refused);
    }
    EXPECT_FALSE(fs::exists(dir / "dist"));
    EXPECT_FALSE(fs::exists(dir / "dist.part"));
  }
}

TEST_F(ProgramBlocksTest, DamagedTemplateBlocksNeverInflateWrongly) {
  const std::string good = store::packTemplate(word);
  std::string badStream = good;
  badStream[badStream.size() / 2] ^= 0x55;
  std::string longer = good;
  store::putI32(reinterpret_cast<unsigned char*>(longer.data()),
                static_cast<std::int32_t>(word.size() + 1));
  std::string boastful = good;
  store::putI32(reinterpret_cast<unsigned char*>(boastful.data()), 0x7FFFFFFF);
  std::string negative = good;
  store::putI32(reinterpret_cast<unsigned char*>(negative.data()), -5);
  for (const std::string& block :
       {badStream, longer, boastful, negative, std::string("\x10\0", 2)}) {
    std::string exe = fakeProgram(1024);
    std::string fields;
    store::appendI32(fields, 1024);
    store::appendI32(fields, static_cast<std::int32_t>(block.size()));
    exe.replace(985, 8, fields);
    writeFile(dir / "exe", exe + block);
    EXPECT_THROW(
        store::readTemplate(InFile(dir / "exe"), store::kWordTemplateSlot, dir / "neww.doc"),
        Error);
    EXPECT_FALSE(fs::exists(dir / "neww.doc"));
  }
  // An empty slot, or one pointing past the end, holds no template.
  for (std::int32_t length : {0, 5000}) {
    std::string exe = fakeProgram(1024);
    std::string fields;
    store::appendI32(fields, 1024);
    store::appendI32(fields, length);
    exe.replace(985, 8, fields);
    writeFile(dir / "exe", exe + good);
    EXPECT_FALSE(
        store::readTemplate(InFile(dir / "exe"), store::kWordTemplateSlot, dir / "neww.doc"));
    EXPECT_FALSE(fs::exists(dir / "neww.doc"));
  }
}

}  // namespace
}  // namespace mzws::test
