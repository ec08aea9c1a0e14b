#include <gtest/gtest.h>

#include "book_fixture.h"
#include "store/entry_data.h"
#include "store/error.h"
#include "store/exe_slots.h"
#include "store/executable_builder.h"
#include "store/file_io.h"
#include "store/le.h"

namespace mzws::test {
namespace {

namespace fs = std::filesystem;
using store::ExecutableBuilder;
using store::InFile;

void setSlot(std::string& exe, std::int64_t at, std::int32_t marker, std::int32_t offset,
             std::int32_t length) {
  std::string s;
  store::appendI32(s, marker);
  store::appendI32(s, offset);
  store::appendI32(s, 0);
  store::appendI32(s, length);
  exe.replace(static_cast<std::size_t>(at), 16, s);
}

TEST(Executable, BuiltFromAProgramWithoutABook) {
  BookFixture f;
  f.addText("章", "正文");
  const std::set<std::string> work = fileNames(f.work->root());
  const std::string program = fakeProgram();
  writeFile(f.dir / "prog", program);
  ExecutableBuilder(f.book).saveexefile(f.dir / "prog", f.dir / "book.exe");
  const std::string exe = readFile(f.dir / "book.exe");
  EXPECT_EQ(exe.substr(0, program.size()),
            program.substr(0, 940) + exe.substr(940, 16) + program.substr(956));
  InFile in(f.dir / "book.exe");
  const auto slot = store::readBookSlot(in);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->offset, static_cast<std::int64_t>(program.size()));
  EXPECT_EQ(slot->offset + slot->length, in.size());
  const std::int32_t marker = store::getI32(exe, 940);
  EXPECT_GE(marker, 345);
  EXPECT_LE(marker, 682);
  EXPECT_TRUE(fs::status(f.dir / "book.exe").permissions() ==
              (fs::status(f.dir / "book.exe").permissions() | fs::perms::owner_exec));
  auto b = f.reopen(f.dir / "book.exe");
  EXPECT_TRUE(b->fromExecutable);
  EXPECT_TRUE(b->bookPath.empty());
  EXPECT_EQ(b->state, 3);
  EXPECT_EQ(text::cp936ToUtf8(store::EntryData(*b, 0).document()), "正文");
  EXPECT_EQ(fileNames(f.work->root()), work);
}

TEST(Executable, BuiltFromAnExecutableBookReplacesItsBook) {
  BookFixture f;
  f.addText("旧", "old book with a longer text than the new one");
  writeFile(f.dir / "prog", fakeProgram());
  ExecutableBuilder(f.book).saveexefile(f.dir / "prog", f.dir / "first.exe");
  const std::int64_t oldOffset = store::readBookSlot(InFile(f.dir / "first.exe"))->offset;

  auto b = f.reopen(f.dir / "first.exe");
  b->catalog.setTitle(0, "new");
  store::BookWriter(*b).stage();
  ExecutableBuilder(*b).saveexefile(f.dir / "first.exe", f.dir / "second.exe");
  const std::string first = readFile(f.dir / "first.exe"), second = readFile(f.dir / "second.exe");
  InFile in(f.dir / "second.exe");
  const auto slot = store::readBookSlot(in);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->offset, oldOffset);
  EXPECT_EQ(slot->offset + slot->length, in.size());
  // Everything before the old book is kept, apart from the slot itself.
  EXPECT_EQ(second.substr(0, 940), first.substr(0, 940));
  EXPECT_EQ(second.substr(956, static_cast<std::size_t>(oldOffset) - 956),
            first.substr(956, static_cast<std::size_t>(oldOffset) - 956));
  EXPECT_EQ(f.reopen(f.dir / "second.exe")->catalog.title(0), "new");
}

TEST(Executable, ProgramWhoseSlotAreaIsInUseIsRefused) {
  BookFixture f;
  f.addText("a", "b");
  std::string program = fakeProgram();
  program[900] = 'X';  // a program header reaching into the slot area
  writeFile(f.dir / "prog", program);
  EXPECT_THROW(ExecutableBuilder(f.book).saveexefile(f.dir / "prog", f.dir / "out.exe"), Error);
  EXPECT_FALSE(fs::exists(f.dir / "out.exe"));
}

TEST(Executable, SlotsReadAsTheLayoutSays) {
  TempDir dir;
  std::string exe = fakeProgram();
  exe.append(10, 'b');
  setSlot(exe, store::kBookSlot, 374, 0, 0);  // marker but no length: empty
  writeFile(dir / "e", exe);
  EXPECT_FALSE(store::readBookSlot(InFile(dir / "e")));
  setSlot(exe, store::kBookSlot, 0, 0, 0);
  writeFile(dir / "e", exe);
  EXPECT_FALSE(store::readBookSlot(InFile(dir / "e")));
  EXPECT_THROW(store::locateBook(dir / "e"), Error);
  setSlot(exe, store::kBookSlot, 400, static_cast<std::int32_t>(exe.size()) - 5,
          10);  // past the end
  writeFile(dir / "e", exe);
  EXPECT_THROW(store::readBookSlot(InFile(dir / "e")), Error);
  // The help slot's top length byte is the Word template slot's low offset byte.
  setSlot(exe, store::kHelpSlot, 400, 1100, 0x00000100);
  std::string word;
  store::appendI32(word, 0x1200);  // multiple of 256: low byte 0
  store::appendI32(word, 7);
  exe.replace(store::kWordTemplateSlot, 8, word);
  writeFile(dir / "e", exe);
  InFile in(dir / "e");
  EXPECT_EQ(store::readBookSlot(in, store::kHelpSlot)->length, 0x100);
  EXPECT_FALSE(store::readTemplateSlot(in, store::kWordTemplateSlot));  // 0x1200 is past this file
  EXPECT_TRUE(store::slotAreaUsable(in));
}

TEST(Executable, BuiltProgramsKeepTheirSlotAreaFree) {
  InFile mws(fs::path(MZWS_BINARY_DIR) / "src/cli/mws");
  EXPECT_TRUE(store::slotAreaUsable(mws));
  EXPECT_EQ(mws.readAt(824, 200), std::string(200, '\0'));
}

}  // namespace
}  // namespace mzws::test
