#include "store/exe_slots.h"

#include "store/error.h"
#include "store/le.h"
#include "text/cp936.h"

namespace mzws::store {

std::optional<Span> readBookSlot(const InFile& exe, std::int64_t slot) {
  if (!exe.contains(slot, 16)) return std::nullopt;
  const std::string s = exe.readAt(slot, 16);
  const std::int32_t marker = getI32(s, 0), offset = getI32(s, 4), length = getI32(s, 12);
  if (marker <= 256 || length == 0) return std::nullopt;
  if (offset < kSlotAreaEnd || length < 0 || !exe.contains(offset, length))
    throw Error(ErrorKind::Damaged, 0, text::cp936("文件格式错误！"),
                "the executable's book slot points outside the file");
  return Span{offset, length};
}

std::int32_t readSlotOffset(const InFile& exe, std::int64_t slot) {
  if (!exe.contains(slot, 8)) return 0;
  return getI32(exe.readAt(slot + 4, 4), 0);
}

std::optional<Span> readTemplateSlot(const InFile& exe, std::int64_t slot) {
  if (!exe.contains(slot, 8)) return std::nullopt;
  const std::string s = exe.readAt(slot, 8);
  const std::int32_t offset = getI32(s, 0), length = getI32(s, 4);
  if (offset <= 0 || length <= 0 || !exe.contains(offset, length)) return std::nullopt;
  return Span{offset, length};
}

bool slotAreaUsable(const InFile& exe) {
  if (!exe.contains(0, kSlotAreaEnd)) return false;
  const std::string area = exe.readAt(kSlotAreaStart, kSlotAreaEnd - kSlotAreaStart);
  auto inField = [](std::int64_t at) {
    return (at >= kReservedWord && at < kReservedWord + 4) ||
           (at >= kBookSlot && at < kBookSlot + 16) ||
           (at >= kHelpSlot && at < kExcelTemplateSlot + 8);
  };
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(area.size()); ++i)
    if (area[static_cast<std::size_t>(i)] != 0 && !inField(kSlotAreaStart + i)) return false;
  return true;
}

void requireSlotProgram(const InFile& program) {
  if (!isExecutableFile(program))
    throw Error(ErrorKind::Refused, 0, {},
                program.path().string() + " is not an ELF program; it cannot carry books");
  if (!slotAreaUsable(program))
    throw Error(ErrorKind::Refused, 0, {},
                program.path().string() +
                    ": bytes 824..1023 are not free; the program was not linked to carry books");
}

bool isExecutableFile(const InFile& file) {
  return file.size() >= 4 && file.readAt(0, 4) ==
                                 "\x7f"
                                 "ELF";
}

BookSource locateBook(const std::filesystem::path& path) {
  InFile f(path);
  if (!isExecutableFile(f)) return {path, 0, false};
  auto span = readBookSlot(f);
  if (!span)
    throw Error(ErrorKind::BadFormat, 0, text::cp936("文件格式错误！"),
                "the executable carries no book");
  return {path, span->offset, true};
}

}  // namespace mzws::store
