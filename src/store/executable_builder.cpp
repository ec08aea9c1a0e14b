#include "store/executable_builder.h"

#include "store/book_writer.h"
#include "store/error.h"
#include "store/exe_slots.h"
#include "store/file_io.h"
#include "store/le.h"
#include "store/replacing_file.h"
#include "store/temp_file.h"
#include "text/cp936.h"

namespace mzws::store {
namespace fs = std::filesystem;

ExecutableBuilder::ExecutableBuilder(Book& book, Random& random) : book_(book), random_(random) {}

void ExecutableBuilder::saveexefile(const fs::path& source, const fs::path& destination,
                                    std::int64_t slot) {
  step_ = Step::Program;
  if (isReadOnlyFile(destination))
    throw Error(ErrorKind::Refused, 0, text::cp936("该文件的属性是只读或不可写！请另存一文件!"),
                "the destination is read-only");
  InFile program(source);
  requireSlotProgram(program);
  const std::int32_t oldBook = readSlotOffset(program, slot);
  if (oldBook > 256 && oldBook > program.size())
    throw Error(ErrorKind::Damaged, 0, {}, source.string() + ": its book slot points past its end");
  const std::int64_t programSize = oldBook > 256 ? oldBook : program.size();

  // The book copy: a name of this run's own, gone with this call whatever happens.
  step_ = Step::Book;
  const TempFile bookCopy(book_.work().root(), book_.work().stem() + "-", ".mws");
  BookWriter writer(book_, random_);
  if (!writer.Savefile(bookCopy.path(), SaveMode::Executable))
    throw Error(ErrorKind::Refused, 0, {}, "the book is empty or locked");

  step_ = Step::Destination;
  const InFile bookFile(bookCopy.path());
  if (programSize > 0x7FFFFFFF || bookFile.size() > 0x7FFFFFFF - programSize)
    throw Error(ErrorKind::Refused, 0, {}, "an executable book cannot pass 2 GiB");
  ReplacingFile result(destination, ReplacingFile::Links::Follow, true);
  OutFile& out = result.out();
  out.copyFrom(program, 0, programSize);
  std::string fields;
  appendI32(fields, random_.range(345, 682));
  appendI32(fields, static_cast<std::int32_t>(programSize));
  appendI32(fields, 0);
  appendI32(fields, static_cast<std::int32_t>(bookFile.size()));
  out.writeAt(slot, fields);
  out.copyFrom(bookFile, 0, bookFile.size());
  out.writeAt(kReservedWord, std::string(4, '\0'));
  result.commit();
}

}  // namespace mzws::store
