#include "store/office_template.h"

#include "store/error.h"
#include "store/exe_slots.h"
#include "store/le.h"
#include "store/packing.h"
#include "store/replacing_file.h"

namespace mzws::store {

const char* templateName(std::int64_t slot) {
  return slot == kExcelTemplateSlot ? kExcelTemplateName : kWordTemplateName;
}

std::string packTemplate(std::string_view document) {
  if (static_cast<std::int64_t>(document.size()) > kTemplateMax)
    throw Error(ErrorKind::Refused, 0, {}, "a template holds at most 64 MiB");
  return packItem(document);
}

bool readTemplate(const InFile& program, std::int64_t slot,
                  const std::filesystem::path& destination) {
  const auto span = readTemplateSlot(program, slot);
  if (!span) return false;
  auto damaged = [](const std::string& why) {
    throw Error(ErrorKind::Damaged, 0, {}, "the program's template block " + why);
  };
  if (span->length < 4) damaged("is shorter than its length word");
  if (span->length > kTemplateMax) damaged("is larger than any template");
  const std::string block = program.readAt(span->offset, static_cast<std::size_t>(span->length));
  const std::int32_t length = getI32(block, 0);
  // Deflate never packs more than about 1032 bytes into one, so a larger claim is a lie.
  if (length < 0 || length > kTemplateMax || length > (span->length - 4) * 1032 + 64)
    damaged("states an impossible length");
  const std::string document =
      inflateExact(std::string_view(block).substr(4), static_cast<std::uint64_t>(length));
  writeFileAtomically(destination, document);
  return true;
}

}  // namespace mzws::store
