#include "store/text_export.h"

#include <algorithm>
#include <exception>

#include "store/constants.h"
#include "store/entry_data.h"
#include "store/error.h"
#include "text/control_text.h"
#include "text/cp936.h"

namespace mzws::store {
namespace {

bool isRichText(const CatalogEntry& e) {
  return e.kind() == static_cast<std::uint8_t>(ContentKind::RichText);
}

// The last characters of a cut text may read otherwise once the rest follows (a character or
// control word cut in two, line breaks still pending).
constexpr std::size_t kCutSlack = 64;

// The plain text of an entry as the export takes it (its text copy, else its document), from
// no more of the stored text than the export keeps: more is unpacked only while the plain
// text is still short of an entry's share.
std::string exportedText(const EntryData& data) {
  const bool copy = data.hasTextCopy();
  std::size_t want = TextExport::kEntryBytes;
  for (;;) {
    bool complete = false;
    const std::string stored =
        copy ? data.textCopyPrefix(want, complete) : data.documentPrefix(want, complete);
    std::string text = text::controlText(stored);
    if (complete || text.size() >= TextExport::kEntryBytes + kCutSlack) return text;
    if (stored.size() >= kMaxHeldItem)
      throw Error(ErrorKind::Damaged, 0, {}, "no text within the first bytes that may be held");
    want = std::min(std::max(want, stored.size()) * 2, kMaxHeldItem);
  }
}

}  // namespace

std::string TextExport::allTextRefusal() const {
  if (book_.catalog.empty()) return text::cp936("没数据可导出!");
  if (book_.locked()) return text::cp936("当前文件要处于可修改模式下才可导出文件!");
  return {};
}

std::string TextExport::titleLine(std::string_view title) {
  std::string line(title);
  line += "\r\n";
  if (line.size() > kTitleLineBytes) line.resize(kTitleLineBytes);
  return line;
}

std::string TextExport::part(int position, std::string_view text) const {
  // The line goes in as plain text, and the control ends it with a paragraph break of its
  // own: a title of up to 48 bytes is so followed by an empty line.
  std::string out = text::controlPlainText(titleLine(book_.catalog.title(position)));
  out += "\r\n";
  out.append(text.substr(0, kEntryBytes));
  if (out.size() > kEntryBytes) out.resize(kEntryBytes);
  return out;
}

std::string TextExport::entryPart(int position) const {
  const CatalogEntry& e = book_.catalog.entry(position);
  if (e.contentSize() <= 0) return part(position, {});
  return part(position, exportedText(EntryData(book_, position)));
}

std::vector<int> TextExport::writeAllText(const ByteSink& sink) const {
  std::vector<int> unreadable;
  const int size = book_.catalog.size();
  for (int p = 0; p < size; ++p) {
    if (!isRichText(book_.catalog.entry(p))) continue;
    std::string piece;
    try {
      piece = entryPart(p);
    } catch (const std::exception&) {
      // A damaged item costs this entry's text only, as in the program's bulk commands.
      unreadable.push_back(p);
      piece = part(p, {});
    }
    sink(piece);
  }
  return unreadable;
}

std::string TextExport::allText(std::vector<int>* unreadable) const {
  std::string out;
  std::vector<int> failed = writeAllText([&](std::string_view piece) { out.append(piece); });
  if (unreadable) *unreadable = std::move(failed);
  return out;
}

std::string TextExport::catalogText() const { return book_.catalog.toText(); }

}  // namespace mzws::store
