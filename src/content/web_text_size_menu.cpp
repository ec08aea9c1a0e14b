#include "content/web_text_size_menu.h"

#include <QActionGroup>
#include <QMenu>
#include <array>

#include "platform/web_view.h"

namespace mzws::content {

QMenu* addWebTextSizeMenu(QMenu& menu, platform::WebView& view) {
  QMenu* sizes = menu.addMenu(QStringLiteral("网页字体大小(&N)"));
  auto* group = new QActionGroup(sizes);
  const std::array<QString, platform::WebView::kTextSizes> captions = {
      QStringLiteral("最小(&A)"), QStringLiteral("较小(&S)"), QStringLiteral("中(&M)"),
      QStringLiteral("较大(&L)"), QStringLiteral("最大(&G)")};
  // Largest first, as the menu has always listed them.
  for (int level = platform::WebView::kTextSizes - 1; level >= 0; --level) {
    QAction* a = sizes->addAction(captions[static_cast<std::size_t>(level)]);
    a->setCheckable(true);
    a->setData(level);
    group->addAction(a);
    QObject::connect(a, &QAction::triggered, &view, [&view, level] {
      if (view.location().contains(QLatin1String(".htm"))) view.setTextSize(level);
    });
  }
  QObject::connect(sizes, &QMenu::aboutToShow, &view, [sizes, &view] {
    for (QAction* a : sizes->actions()) a->setChecked(a->data().toInt() == view.textSize());
  });
  return sizes;
}

}  // namespace mzws::content
