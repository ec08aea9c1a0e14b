#pragma once

#include <optional>
#include <string>

#include "content/format_chooser.h"
#include "content/rich_text_content.h"
#include "content_fixture.h"
#include "platform/rich_text_edit.h"

namespace mzws::test {

// Answers the font and colour dialogs and records how they were preset.
struct ScriptedChooser : content::FormatChooser {
  std::optional<content::FontChoice> chooseFont(const platform::CharAttributes& preset,
                                                bool presetColour) override {
    fontPreset = preset;
    colourPreset = presetColour;
    ++fontAsked;
    return font;
  }
  std::optional<QColor> chooseColour(const QColor& preset) override {
    colourShown = preset;
    return colour;
  }
  std::optional<content::TableSize> chooseTableSize() override {
    ++tableAsked;
    return tableSize;
  }

  std::optional<content::FontChoice> font;  // nothing: cancelled
  std::optional<QColor> colour;
  platform::CharAttributes fontPreset;
  bool colourPreset = false;
  int fontAsked = 0;
  QColor colourShown;
  std::optional<content::TableSize> tableSize;  // nothing: cancelled
  int tableAsked = 0;
};

// The content fixture with the rich-text controller over its editor.
class RichTextTest : public ContentTest {
 protected:
  RichTextTest() {
    rich = std::make_unique<content::RichTextContent>(*session, *area, *engine);
    rich->setChooser(&chooser);
  }
  ~RichTextTest() override { rich.reset(); }

  platform::RichTextEdit& editor() { return area->textPane(); }
  // Adds a rich-text entry and shows it in the writable editor.
  int showRich(const std::string& rtf) {
    const int p = add(store::EntryStore::prepareRichText(rtf));
    engine->getdata(p);
    return p;
  }
  // Types UTF-8 text at the caret, as the user would.
  void type(const char* utf8) { editor().insertPlainText(QString::fromUtf8(utf8)); }

  ScriptedChooser chooser;
  std::unique_ptr<content::RichTextContent> rich;
};

}  // namespace mzws::test
