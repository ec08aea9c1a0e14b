#include "store/executable_builder.h"

#include "store/book_writer.h"
#include "store/error.h"
#include "store/exe_slots.h"
#include "store/file_io.h"
#include "store/le.h"
#include "text/cp936.h"

namespace mzws::store {
namespace fs = std::filesystem;

fs::path ExecutableBuilder::programCopyPath(const WorkFolder& work, const fs::path& source) {
  return work.file(source.filename().string() + "1");
}

ExecutableBuilder::ExecutableBuilder(Book& book, Random& random) : book_(book), random_(random) {}

void ExecutableBuilder::saveexefile(const fs::path& source, const fs::path& destination,
                                    std::int64_t slot) {
  if (isReadOnlyFile(destination))
    throw Error(ErrorKind::Refused, 0, text::cp936("该文件的属性是只读或不可写！请另存一文件!"),
                "the destination is read-only");
  const fs::path exeCopy = programCopyPath(book_.work(), source);
  const fs::path bookCopy = book_.work().file("mwsexesave.tmp");
  std::error_code ec;
  {
    InFile program(source);
    if (!slotAreaUsable(program))
      throw Error(ErrorKind::Refused, 0, {},
                  source.string() +
                      ": bytes 824..1023 hold neither zeros nor a book slot table; "
                      "the program was not linked to carry books");
    const std::int32_t oldBook = readSlotOffset(program, slot);
    if (oldBook > 256 && oldBook > program.size())
      throw Error(ErrorKind::Damaged, 0, {},
                  source.string() + ": its book slot points past its end");
    OutFile out(exeCopy, OutFile::Mode::Create);
    out.copyFrom(program, 0, oldBook > 256 ? oldBook : program.size());
    out.close();
  }
  BookWriter writer(book_, random_);
  if (!writer.Savefile(bookCopy, SaveMode::Executable))
    throw Error(ErrorKind::Refused, 0, {}, "the book is empty or locked");
  {
    InFile bookFile(bookCopy);
    OutFile out(exeCopy, OutFile::Mode::Update);
    const std::int64_t end = out.position();
    if (end > 0x7FFFFFFF || bookFile.size() > 0x7FFFFFFF - end)
      throw Error(ErrorKind::Refused, 0, {}, "an executable book cannot pass 2 GiB");
    std::string fields;
    appendI32(fields, random_.range(345, 682));
    appendI32(fields, static_cast<std::int32_t>(end));
    appendI32(fields, 0);
    appendI32(fields, static_cast<std::int32_t>(bookFile.size()));
    out.writeAt(slot, fields);
    out.copyFrom(bookFile, 0, bookFile.size());
    out.writeAt(868, std::string(4, '\0'));
    out.close();
  }
  const fs::path part = BookWriter::partPath(destination);
  fs::copy_file(exeCopy, part, fs::copy_options::overwrite_existing, ec);
  if (!ec)
    fs::permissions(part,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
  if (!ec) fs::rename(part, destination, ec);
  if (ec) {
    fs::remove(part, ec);
    throw Error(ErrorKind::Io, 0, {}, "cannot write " + destination.string() + ": " + ec.message());
  }
  fs::remove(exeCopy, ec);
  fs::remove(bookCopy, ec);
}

}  // namespace mzws::store
