#include "store/book_links.h"

#include <system_error>

#include "store/entry_data.h"
#include "text/annotation_text.h"
#include "text/bytes.h"
#include "text/cp936.h"
#include "text/link_rules.h"
#include "text/link_runs.h"
#include "text/link_table.h"

namespace mzws::store {
namespace {

namespace fs = std::filesystem;
using text::LinkKind;

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

}  // namespace

std::vector<BookLink> BookLinks::linksOf(int position) const {
  const CatalogEntry& e = book_.catalog.entry(position);
  if (e.kind() != static_cast<std::uint8_t>(ContentKind::RichText) || e.contentSize() <= 0 ||
      e.plainTextMarker())
    return {};
  const EntryData data(book_, position);
  const std::string document = data.document();
  if (!document.starts_with("{\\rtf")) return {};
  const text::LinkTable table(e.linkSize() > 0 ? data.linkTable() : std::string());
  std::vector<BookLink> out;
  for (text::LinkRun& run : text::rtf::linkRuns(document)) {
    std::string target = table.targetOf(run.text);
    out.push_back({position, run.kind, std::move(run.text), std::move(target)});
  }
  return out;
}

bool BookLinks::annotated(std::string_view name) const {
  const std::optional<std::string> body = text::findAnnotation(book_.annotations, name);
  return body && !body->empty();
}

int BookLinks::titled(std::string_view title) const {
  const Catalog& catalog = book_.catalog;
  for (int p = 0; p < catalog.size(); ++p)
    if (catalog.title(p) == title) return p;
  return -1;
}

LinkDestination BookLinks::destination(int from, std::string_view target, std::string_view linkText,
                                       LinkKind kind, bool fromPage) const {
  LinkDestination d;
  const std::string t = text::inBookTarget(text::trim(target));
  const std::string_view name = text::trim(linkText);
  if (kind == LinkKind::Note || t.starts_with("zs")) {
    const std::string_view shown =
        fromPage ? name.substr(std::min<std::size_t>(3, name.size())) : name;
    if (annotated(shown)) {
      d.annotation = std::string(shown);
      return d;
    }
  }
  d.position = titled(t);
  if (text::trim(target) == name) {
    switch (text::pageWord(t)) {
      case text::PageWord::Previous:
        d.position = from - 1;
        break;
      case text::PageWord::Next:
        d.position = from + 1;
        break;
      case text::PageWord::Home:
        d.position = 0;
        break;
      case text::PageWord::None:
        break;
    }
  }
  return d;
}

bool BookLinks::broken(const BookLink& link, const fs::path& folder) const {
  switch (link.kind) {
    case LinkKind::Entry: {
      if (link.target == link.text && text::pageWord(link.target) != text::PageWord::None)
        return false;
      const std::string t = text::inBookTarget(link.target);
      if (t.starts_with("zs") && annotated(link.text)) return false;
      if (!titles_) {
        titles_.emplace();
        for (int p = 0; p < book_.catalog.size(); ++p) titles_->insert(book_.catalog.title(p));
      }
      return !titles_->contains(t);
    }
    case LinkKind::Note:
      return !annotated(link.text);
    case LinkKind::File: {
      if (folder != filesFolder_) {
        filesFound_.clear();
        filesFolder_ = folder;
      }
      auto [it, fresh] = filesFound_.try_emplace(link.target, false);
      if (fresh) it->second = !fileCandidates(link.target, folder).empty();
      return !it->second;
    }
    case LinkKind::Web:
    case LinkKind::None:
      return false;
  }
  return false;
}

std::vector<fs::path> BookLinks::fileCandidates(std::string_view target, const fs::path& folder) {
  std::string name = text::cp936ToUtf8(text::trim(target));
  if (name.empty()) return {};
  // Targets written on other systems separate folders with backslashes.
  std::string local = name;
  for (char& c : local)
    if (c == '\\') c = '/';
  const fs::path named(local);
  std::vector<fs::path> tries;
  if (named.is_absolute()) tries.push_back(named);
  tries.push_back(folder / named.relative_path());
  if (named.has_filename()) tries.push_back(folder / named.filename());
  std::vector<fs::path> out;
  for (const fs::path& p : tries)
    if (present(p) && (out.empty() || out.back() != p)) out.push_back(p);
  return out;
}

}  // namespace mzws::store
