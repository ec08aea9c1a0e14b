#include "store/program_blocks.h"

#include "store/error.h"
#include "store/file_io.h"
#include "store/le.h"
#include "store/office_template.h"
#include "store/replacing_file.h"

namespace mzws::store {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void refuse(const std::string& why) { throw Error(ErrorKind::Refused, 0, {}, why); }

// A program that carries any block already would be given a second set.
bool slotsEmpty(const InFile& program) {
  const std::string area = program.readAt(kHelpSlot, kExcelTemplateSlot + 8 - kHelpSlot);
  const std::string book = program.readAt(kBookSlot, 16);
  return area.find_first_not_of('\0') == std::string::npos &&
         book.find_first_not_of('\0') == std::string::npos;
}

bool carriesHelpBook(const fs::path& program) {
  try {
    return readBookSlot(InFile(program), kHelpSlot).has_value();
  } catch (const std::exception&) {
    // A slot that points outside the file still says the program was made to carry one.
    return true;
  }
}

}  // namespace

fs::path publishingProgram(const fs::path& program) {
  const fs::path distributed = program.parent_path() / kDistributedProgramName;
  std::error_code ec;
  if (!fs::is_regular_file(distributed, ec)) return program;
  if (fs::is_regular_file(program, ec) && carriesHelpBook(program)) return program;
  return distributed;
}

PlacedBlocks attachProgramBlocks(const fs::path& program, const ProgramBlocks& blocks,
                                 const fs::path& destination, Random& random) {
  const std::string word = packTemplate(readWholeFile(blocks.wordTemplate));
  const std::string excel = packTemplate(readWholeFile(blocks.excelTemplate));
  InFile help(blocks.helpBook);
  if (help.size() == 0) refuse(blocks.helpBook.string() + ": the help book is empty");
  if (help.size() >= kHelpBookLimit)
    refuse(blocks.helpBook.string() + ": the help book must be shorter than 16 MiB");

  InFile source(program);
  requireSlotProgram(source);
  if (!slotsEmpty(source))
    refuse(program.string() + ": the program carries books or templates already");

  PlacedBlocks placed;
  const std::int64_t padded =
      (source.size() + kTemplateAlignment - 1) / kTemplateAlignment * kTemplateAlignment;
  placed.word = {padded, static_cast<std::int64_t>(word.size())};
  placed.excel = {placed.word.offset + placed.word.length, static_cast<std::int64_t>(excel.size())};
  placed.help = {placed.excel.offset + placed.excel.length, help.size()};
  if (placed.help.offset + placed.help.length > 0x7FFFFFFF)
    refuse("the program with its blocks would pass 2 GiB");

  ReplacingFile file(destination, ReplacingFile::Links::Follow, true);
  OutFile& out = file.out();
  out.copyFrom(source, 0, source.size());
  out.write(std::string(static_cast<std::size_t>(padded - source.size()), '\0'));
  out.write(word);
  out.write(excel);
  out.copyFrom(help, 0, help.size());
  // The help slot's last byte is the Word slot's first: write the help slot first, and the
  // Word offset (a multiple of 256) leaves that byte 0, as the help length's top byte is.
  std::string slot;
  appendI32(slot, random.range(345, 682));
  appendI32(slot, static_cast<std::int32_t>(placed.help.offset));
  appendI32(slot, 0);
  appendI32(slot, static_cast<std::int32_t>(placed.help.length));
  out.writeAt(kHelpSlot, slot);
  std::string templates;
  for (const Span& s : {placed.word, placed.excel}) {
    appendI32(templates, static_cast<std::int32_t>(s.offset));
    appendI32(templates, static_cast<std::int32_t>(s.length));
  }
  out.writeAt(kWordTemplateSlot, templates);
  file.commit();
  return placed;
}

}  // namespace mzws::store
