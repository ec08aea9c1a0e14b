#include "platform/widget_prompter.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <utility>

namespace mzws::platform {

QString qtFilter(const QString& systemFilter) {
  const QStringList parts = systemFilter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString label = parts[i];
    const int paren = label.indexOf(QLatin1Char('('));
    if (paren > 0) label = label.left(paren).trimmed();
    out << label + QStringLiteral(" (") + patterns + QStringLiteral(")");
  }
  return out.join(QStringLiteral(";;"));
}

void WidgetPrompter::message(const QString& text, const QString& caption) {
  QMessageBox::information(parent_, caption, text, QMessageBox::Ok);
}

Prompter::Answer WidgetPrompter::question(const QString& text, Buttons buttons,
                                          const QString& caption) {
  QMessageBox::StandardButtons b = QMessageBox::Yes | QMessageBox::No;
  if (buttons == Buttons::YesNoCancel) b |= QMessageBox::Cancel;
  if (buttons == Buttons::Ok) b = QMessageBox::Ok;
  const QMessageBox::StandardButton defaultButton =
      buttons == Buttons::YesNoDefaultNo ? QMessageBox::No : QMessageBox::NoButton;
  switch (QMessageBox::question(parent_, caption, text, b, defaultButton)) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    case QMessageBox::Ok:
      return Answer::Ok;
    default:
      return Answer::Cancel;
  }
}

QString WidgetPrompter::openFile(const QString& title, const QString& filter,
                                 const QString& folder) {
  return QFileDialog::getOpenFileName(parent_, title, folder, qtFilter(filter));
}

QStringList WidgetPrompter::openFiles(const QString& title, const QString& filter,
                                      const QString& folder) {
  return QFileDialog::getOpenFileNames(parent_, title, folder, qtFilter(filter));
}

QString WidgetPrompter::saveFile(const QString& title, const QString& filter, const QString& folder,
                                 const QString& name, bool overwritePrompt) {
  QFileDialog::Options options;
  if (!overwritePrompt) options |= QFileDialog::DontConfirmOverwrite;
  const QString start = name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
  return QFileDialog::getSaveFileName(parent_, title, start, qtFilter(filter), nullptr, options);
}

}  // namespace mzws::platform
