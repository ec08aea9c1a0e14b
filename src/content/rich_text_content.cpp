#include "content/rich_text_content.h"

#include "session/session.h"

namespace mzws::content {

RichTextContent::RichTextContent(session::Session& session, ContentArea& area, ContentEngine& engine,
                                 QObject* parent)
    : QObject(parent) {
  (void)session, (void)area, (void)engine;
}

RichTextContent::~RichTextContent() = default;

void RichTextContent::savedata(int position) { (void)position; }

bool RichTextContent::hasUnsavedEdits() const { return false; }

void RichTextContent::storePendingEdits() {}

}  // namespace mzws::content
