#include "cli/document_export.h"

#include <fstream>

#include "cli/failure.h"
#include "store/entry_data.h"
#include "store/error.h"
#include "store/work_folder.h"
#include "text/cp936.h"

namespace mzws::cli {
namespace fs = std::filesystem;

bool knownKind(std::uint8_t kind) { return kind <= 7 || (kind >= 10 && kind <= 13); }

void DocumentExport::check(int position) const {
  const store::Book& book = ws_.book();
  if (ws_.copyProtected(position))
    throw Failure(kExitRefused, "entry " + std::to_string(position) +
                                    " may not be copied (copy protection of a locked book; give "
                                    "the modify password with --modify-password-file F)");
  if (!knownKind(book.catalog.entry(position).kind()))
    throw Error(ErrorKind::Refused, 0,
                text::cp936("该文书是用更高版本的软件制作!请用大等于") + book.versionString() +
                    text::cp936("版本的墨舟文书打开!"),
                "entry " + std::to_string(position) + " has content kind " +
                    std::to_string(book.catalog.entry(position).kind()));
}

void DocumentExport::write(int position, const Sink& sink) const {
  const store::Book& book = ws_.book();
  const store::EntryData data(book, position);
  const store::CatalogEntry& e = data.entry();
  if (e.contentSize() <= 0) return;
  if (e.kind() == static_cast<std::uint8_t>(store::ContentKind::WebPage)) {
    struct Staging {
      fs::path path;
      ~Staging() { store::MYRemoveDir(path); }
    } staging{ws_.work().runFolder() / ("page" + std::to_string(position))};
    const fs::path page = data.extractWebPage(staging.path);
    std::ifstream in(page, std::ios::binary);
    if (page.empty() || !in)
      throw Failure(kExitRefused,
                    "entry " + std::to_string(position) + ": its file set has no page");
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
      sink(std::string_view(buffer, static_cast<std::size_t>(in.gcount())));
    return;
  }
  if (e.kind() == 0 && e.plainTextMarker()) {
    sink(text::cp936ToUtf8(data.document()));
    return;
  }
  data.document(sink);
}

fs::path DocumentExport::extractPage(int position, const fs::path& dest) const {
  return store::EntryData(ws_.book(), position).extractWebPage(dest);
}

}  // namespace mzws::cli
