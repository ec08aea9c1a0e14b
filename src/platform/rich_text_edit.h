#pragma once

#include <QCursor>
#include <QString>
#include <QTextEdit>
#include <string>
#include <string_view>

#include "platform/text_attributes.h"

class QPrinter;

namespace mzws::platform {

class AddressHighlighter;

// The rich-text control: a QTextEdit that reads and writes RTF and code page 936 plain text.
// Positions count document characters: a paragraph break is one character (CR) and so is
// a double-byte character or a picture; the plain text has CR LF between paragraphs.
// Read-only, visibility, focus, undo, cut, copy, paste and select all are QTextEdit's own.
class RichTextEdit : public QTextEdit {
  Q_OBJECT

 public:
  explicit RichTextEdit(QWidget* parent = nullptr);
  ~RichTextEdit() override;

  // Loads a file: ".txt" as code page 936 plain text, anything else as rich text (RTF, or plain
  // text when the file does not begin with "{\rtf"). False when the file cannot be read.
  bool loadFromFile(const QString& path);
  // Loads bytes: RTF when they begin with "{\rtf", else code page 936 plain text.
  void loadFromMemory(std::string_view bytes);
  // Saves a file: ".txt" as code page 936 plain text with CR LF, anything else as RTF.
  bool saveToFile(const QString& path) const;
  // The whole document as RTF.
  std::string rtf() const;

  // The whole text in code page 936, paragraphs and line breaks as CR LF, pictures as nothing,
  // as the plain-text RTF reader gives it; characters outside the code page become '?' (their
  // number goes to *replaced when given).
  std::string textCp936(std::size_t* replaced = nullptr) const;
  // The same text in UTF-8, every character kept.
  std::string textUtf8() const;
  // Replaces the whole text with code page 936 text (CR LF, CR or LF break paragraphs).
  void setTextCp936(std::string_view cp936);

  // Number of lines (paragraphs), not counting an empty last one.
  int lineCount() const;
  // Inserts a line of code page 936 text before the first one.
  void insertLineAtTop(std::string_view cp936);
  // Removes all lines.
  void clearLines();

  // Start and length of the selection in document characters.
  int selectionStart() const;
  int selectionLength() const;
  // Selects length characters from start (clamped to the document).
  void setSelection(int start, int length);
  // The selected text in code page 936 (paragraph breaks as CR LF).
  std::string selectedTextCp936() const;
  // Replaces the selection: RTF when the text begins "{\rtf", else code page 936 plain text.
  void replaceSelection(std::string_view text);
  // The document position of the character under a point of the viewport, or -1.
  int positionAt(const QPoint& point) const;

  // Character attributes of the selection (its first character; without a selection, those
  // that typing would use).
  CharAttributes charAttributes() const;
  // Character attributes of the character at a document position.
  CharAttributes charAttributesAt(int position) const;
  // Applies the chosen fields to the selection, or to what typing will use when none.
  void setCharAttributes(const CharAttributes& attributes, int fields = CharAttributes::AllFields);

  // Paragraph attributes of the selection's first paragraph.
  ParagraphAttributes paragraphAttributes() const;
  // Applies the chosen fields to every paragraph the selection touches.
  void setParagraphAttributes(const ParagraphAttributes& attributes,
                              int fields = ParagraphAttributes::AllFields);

  // Word wrap at the window's edge.
  bool wordWrap() const;
  void setWordWrap(bool on);

  // The mouse cursor over the text (addresses still show the pointing hand).
  QCursor mouseCursor() const;
  void setMouseCursor(const QCursor& cursor);

  // Origin and size of the text area, in the control's coordinates.
  QRect clientRect() const;

  // Prints the whole text as one job with the given title.
  void printDocument(QPrinter& printer, const QString& jobTitle) const;

 signals:
  // The text or its formats changed, by the user or by a call.
  void changed();
  // A key went down; a handler may replace the key code, or set it to 0 to swallow the key.
  void keyDown(int& key, Qt::KeyboardModifiers modifiers);
  // Mouse buttons and moves over the text, in viewport coordinates.
  void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
  void mouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint position);
  void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
  // Keyboard focus came or went.
  void focusEntered();
  void focusLeft();
  // A left click on an address found in the text, or on a hyperlink; comes before mouseUp.
  void linkClicked(const QString& address);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void loadRtf(std::string_view rtf);
  void insertCp936(QTextCursor& cursor, std::string_view cp936);
  CharAttributes attributesOf(const QTextCharFormat& format) const;
  void refreshOffsets(int start, int end);
  QString addressAt(const QPoint& point) const;
  void updateHoverCursor(const QPoint& point);

  AddressHighlighter* highlighter_;
  QCursor savedCursor_;  // the cursor to restore when the pointer leaves an address
  bool overAddress_ = false;
  QString pressedAddress_;
  QPoint pressPoint_;
};

}  // namespace mzws::platform
