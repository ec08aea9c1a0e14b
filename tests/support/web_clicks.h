#pragma once

// For the Qt test binaries that click in a web view; header-only, like event_wait.h.

#include <QApplication>
#include <QInputMethodEvent>
#include <QPoint>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/web_view.h"
#include "support/event_wait.h"

namespace mzws::test {

// Runs a script in the page and waits for its result; invalid when none comes.
inline QVariant pageResult(platform::WebView& view, const QString& script) {
  auto out = std::make_shared<std::optional<QVariant>>();
  view.runScript(script, [out](const QVariant& v) { *out = v; });
  waitUntil([&] { return out->has_value(); }, 20000);
  return out->value_or(QVariant());
}

// The widget of the engine that takes mouse input.
inline QWidget* mouseTarget(platform::WebView& view) {
  QWidget* engine = view.focusProxy();
  return engine->focusProxy() ? engine->focusProxy() : engine;
}

// The centre of an element of the top document, in view coordinates; null when there is none.
inline QPoint centreOf(platform::WebView& view, const QString& id) {
  const QVariantList r = pageResult(view, QStringLiteral("(function(){var e=document."
                                                         "getElementById('%1');if(!e)return null;"
                                                         "var b=e.getBoundingClientRect();"
                                                         "return [b.left+b.width/2, "
                                                         "b.top+b.height/2];})()")
                                              .arg(id))
                             .toList();
  return r.size() == 2 ? QPoint(r[0].toInt(), r[1].toInt()) : QPoint();
}

// A real mouse click where the page shows the element, as the reader's own.
inline void clickElement(platform::WebView& view, const QString& id) {
  QTest::mouseClick(mouseTarget(view), Qt::LeftButton, {}, centreOf(view, id));
}

// Puts the caret at the end of an element of a page in design mode and types text there as an
// input method commits it (Chinese arrives so); false when nothing has the focus to take it.
inline bool typeAtEnd(platform::WebView& view, const QString& id, const QString& text) {
  pageResult(view, QStringLiteral("(function(){var p=document.getElementById('%1');"
                                  "var r=document.createRange();r.selectNodeContents(p);"
                                  "r.collapse(false);var s=getSelection();"
                                  "s.removeAllRanges();s.addRange(r);})()")
                       .arg(id));
  view.activate();
  QWidget* input = QApplication::focusWidget();
  if (!input) return false;
  QInputMethodEvent typed;
  typed.setCommitString(text);
  QApplication::sendEvent(input, &typed);
  return true;
}

}  // namespace mzws::test
