#include "content_fixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QThread>

#include "content/navigation_cycle.h"
#include "platform/web_view.h"
#include "text/cp936.h"

namespace mzws::test {

ContentTest::ContentTest() {
  session = std::make_unique<session::Session>(dir / "work", prompter, desktop);
  area = std::make_unique<content::ContentArea>();
  area->resize(640, 480);
  area->show();
  engine = std::make_unique<content::ContentEngine>(*session, *area);
  QObject::connect(&engine->cycle(), &content::NavigationCycle::pageLoaded,
                   [this] { ++pagesLoaded; });
}

ContentTest::~ContentTest() {
  engine.reset();
  area.reset();
  session.reset();
}

QString ContentTest::run() const {
  return QString::fromStdString(session->work().runFolder().string());
}
QString ContentTest::work() const {
  return QString::fromStdString(session->work().root().string()) + "/";
}

int ContentTest::add(const store::PreparedContent& content, const std::string& title) {
  const int p = book().catalog.append(text::cp936(title), store::CatalogEntry::fresh());
  store::EntryStore::commit(book(), p, content);
  return p;
}

int ContentTest::addEmpty(std::uint8_t kind) {
  store::CatalogEntry e = store::CatalogEntry::fresh();
  e.setKind(kind);
  return book().catalog.append(text::cp936("empty"), e);
}

int ContentTest::addPlain(const std::string& utf8) {
  return add(store::EntryStore::preparePlainText(text::cp936(utf8)));
}

int ContentTest::addFile(const std::string& name, const std::string& bytes,
                         store::ContentKind kind) {
  const auto path = dir / ("source") / name;
  writeFile(path, bytes);
  return add(store::EntryStore::prepareFile(path, kind));
}

int ContentTest::addWebPage(const std::string& html, const std::string& textCopy) {
  const auto page = dir / "site" / "page.htm";
  writeFile(page, html);
  writeFile(dir / "site" / "page.files" / "pic.jpg", jpegBytes());
  return add(store::EntryStore::prepareWebPage(page, textCopy));
}

bool ContentTest::showAndWait(int position) {
  const int before = pagesLoaded;
  engine->getdata(position);
  return waitFor([&] { return pagesLoaded > before; });
}

bool ContentTest::waitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

QString ContentTest::shownFile() {
  const QString location = area->webView().location();
  return location.startsWith("file://") ? location.mid(7) : QString();
}

std::string fileBytes(const QString& path) { return readFile(path.toStdString()); }

namespace {
std::string imageBytes(const char* format) {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}
}  // namespace

std::string jpegBytes() { return imageBytes("JPG"); }
std::string gifBytes() {
  // A 1x1 GIF; Qt reads GIF but does not write it.
  static const unsigned char gif[] = {
      0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xff, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
  return std::string(reinterpret_cast<const char*>(gif), sizeof gif);
}

std::string pdfBytes() {
  // Made once: the writer stamps the time into every file.
  static const std::string pdf = [] {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
      QPdfWriter writer(&buffer);
      QPainter painter(&writer);
      painter.drawText(100, 100, QStringLiteral("pdf"));
    }
    return bytes.toStdString();
  }();
  return pdf;
}

}  // namespace mzws::test
