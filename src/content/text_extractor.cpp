#include "content/text_extractor.h"

#include "content/content_area.h"
#include "content/temp_names.h"
#include "content/unpack.h"
#include "platform/rich_text_edit.h"
#include "platform/web_view.h"
#include "session/deferred_notice.h"
#include "session/session.h"
#include "store/entry_data.h"
#include "store/error.h"

namespace mzws::content {

TextExtractor::TextExtractor(session::Session& session, ContentArea& area, TempNames& names,
                             QObject* parent)
    : QObject(parent),
      session_(session),
      area_(area),
      names_(names),
      export_(std::make_unique<platform::RichTextEdit>()),
      search_(std::make_unique<platform::RichTextEdit>()),
      searchView_(std::make_unique<platform::WebView>()) {
  export_->setAccessibleName(QStringLiteral("导出缓冲"));
  search_->setAccessibleName(QStringLiteral("搜索缓冲"));
  searchView_->setAccessibleName(QStringLiteral("搜索网页"));
  searchView_->setServedFolder(names_.runFolder());
}

TextExtractor::~TextExtractor() = default;

bool TextExtractor::extract(int position, int mode) {
  int stage = 70;
  try {
    return run(position, mode, stage);
  } catch (const std::exception&) {
    session_.prompter().message(session::Session::fromBook(stageMessage(stage)));
    return false;
  }
}

bool TextExtractor::run(int position, int mode, int& stage) {
  platform::RichTextEdit& buffer = mode == kExportMode ? *export_ : *search_;
  area_.hideZoomButtons();
  area_.clearMessage();
  buffer.clear();
  if (position < 0 || position >= session_.book().catalog.size()) return false;
  const store::CatalogEntry& entry = session_.book().catalog.entry(position);
  if (entry.contentSize() <= 0) return true;
  ++stage;
  store::EntryData data(session_.book(), position);
  if (session_.book().contentPlace(entry).missing()) {
    session_.notices().raise(22);
    return false;
  }
  ++stage;
  const auto kind = static_cast<store::ContentKind>(entry.kind());
  if (data.hasTextCopy()) {
    buffer.loadFromMemory(data.textCopy());
    return true;
  }
  if (kind == store::ContentKind::RichText) {
    buffer.loadFromMemory(data.document());
    return true;
  }
  if (mode == kSearchMode && kind == store::ContentKind::WebArchive) {
    removeFile(searchPage_);
    searchPage_ = names_.nextSearchArchive();
    ++stage;
    unpackDocument(data, searchPage_);
    searchView_->navigate(QStringLiteral("about:blank"));
  }
  return true;
}

}  // namespace mzws::content
