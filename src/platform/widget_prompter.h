#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/prompter.h"

namespace mzws::platform {

// Message boxes and file dialogs of the desktop, parented to a window.
class WidgetPrompter : public Prompter {
 public:
  explicit WidgetPrompter(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }

  void message(const QString& text, const QString& caption) override;
  Answer question(const QString& text, Buttons buttons, const QString& caption) override;
  QString openFile(const QString& title, const QString& filter, const QString& folder) override;
  QStringList openFiles(const QString& title, const QString& filter,
                        const QString& folder) override;
  QString saveFile(const QString& title, const QString& filter, const QString& folder,
                   const QString& name, bool overwritePrompt) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace mzws::platform
