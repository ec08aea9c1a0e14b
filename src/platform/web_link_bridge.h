#pragma once

#include <QObject>
#include <QString>

namespace mzws::platform {

// The object the page's link script talks to over the web channel: it reports clicks on
// links whose address the engine would rewrite, with the href exactly as written.
class WebLinkBridge : public QObject {
  Q_OBJECT

 public:
  // A bridge owned by parent.
  explicit WebLinkBridge(QObject* parent) : QObject(parent) {}

  // Called by the page: raw is getAttribute('href'), resolved the engine's address for it,
  // target the link's target frame name.
  Q_INVOKABLE void linkClicked(const QString& raw, const QString& resolved, const QString& target) {
    emit clicked(raw, resolved, target);
  }

 signals:
  // A caught link was clicked.
  void clicked(const QString& raw, const QString& resolved, const QString& target);
};

}  // namespace mzws::platform
