// What a hostile page of a book can reach: its own folder, nothing else on disk, no network.
#include <gtest/gtest.h>

#include <QImage>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <filesystem>

#include "platform/web_view.h"
#include "support/event_wait.h"
#include "support/temp_dir.h"
#include "support/web_clicks.h"

namespace mzws::platform {
namespace {

namespace fs = std::filesystem;

QString qpath(const fs::path& p) { return QString::fromStdString(p.string()); }

// Listens on loopback for TCP and UDP and records whatever arrives.
class Listener {
 public:
  Listener() {
    EXPECT_TRUE(tcp_.listen(QHostAddress::LocalHost));
    EXPECT_TRUE(udp_.bind(QHostAddress::LocalHost, tcp_.serverPort()));
    QObject::connect(&tcp_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = tcp_.nextPendingConnection()) {
        heard << QStringLiteral("tcp");
        QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
          heard << QString::fromLatin1(s->readAll().split('\n').value(0));
          s->disconnectFromHost();
        });
      }
    });
    QObject::connect(&udp_, &QUdpSocket::readyRead, [this] {
      while (udp_.hasPendingDatagrams()) {
        udp_.receiveDatagram();
        heard << QStringLiteral("udp");
      }
    });
  }
  quint16 port() const { return tcp_.serverPort(); }

  QStringList heard;

 private:
  QTcpServer tcp_;
  QUdpSocket udp_;
};

// A served run folder and, beside it, files no page may read.
class WebContainment : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(run());
    test::writeFile(outside() / "secret.txt", "SECRET");
    test::writeFile(outside() / "secret.css", "body { color: rgb(1, 2, 3) }");
    test::writeFile(outside() / "secret.js", "window.leaked = 'SECRET';");
    test::writeFile(outside() / "secret.htm", "<script>parent.postMessage('SECRET', '*')</script>");
    QImage(3, 2, QImage::Format_RGB32).save(qpath(outside() / "secret.png"));
    QImage(5, 4, QImage::Format_RGB32).save(qpath(run() / "own.png"));
    test::writeFile(run() / "own.txt", "OWN");
    std::error_code ignored;
    fs::create_symlink(outside() / "secret.txt", run() / "link.txt", ignored);
    view_.setServedFolder(qpath(run()));
    view_.resize(400, 300);
    view_.show();
  }

  fs::path run() const { return dir_ / "run"; }
  fs::path outside() const { return dir_ / "outside"; }

  // Writes a page of the run folder whose script ends by calling done(result), shows it and
  // waits for the result in its title.
  QString showPage(const QString& name, const QString& body) {
    const QString page =
        QStringLiteral(
            "<html><head><title>start</title><script>"
            "function done(r) { document.title = 'done:' + r; }"
            "window.addEventListener('message', function(e) { done('message ' + e.data); });"
            "</script></head><body>%1</body></html>")
            .arg(body);
    const fs::path file = run() / (name.toStdString() + ".htm");
    test::writeFile(file, page.toStdString());
    QSignalSpy completed(&view_, &WebView::documentComplete);
    if (!view_.navigate(qpath(file))) return {};
    const QString address = QStringLiteral("file://") + qpath(file);
    // The page's own completion must come, whatever the page tries.
    const bool complete = test::waitUntil(
        [&] {
          for (const QList<QVariant>& args : completed)
            if (args.at(0).toString() == address) return true;
          return false;
        },
        20000);
    if (!complete) return QStringLiteral("never completed");
    QString title;
    test::waitUntil(
        [&] {
          title = test::pageResult(view_, QStringLiteral("document.title")).toString();
          return title.startsWith(QLatin1String("done:"));
        },
        20000);
    return title;
  }

  test::TempDir dir_;
  WebView view_;
};

struct Case {
  const char* name;
  const char* body;    // {port} is the listener's port, {out} the outside folder's file: address
  const char* result;  // the title the page ends with
};

// The page's own folder stays readable; everything else is out of reach.
const Case kFileCases[] = {
    {"own_picture", "<img src='own.png' onload='done(this.naturalWidth)' onerror='done(0)'>", "5"},
    {"own_xhr",
     "<script>var x = new XMLHttpRequest(); x.open('GET', 'own.txt', false); x.send();"
     "done(x.responseText);</script>",
     "OWN"},
    {"xhr",
     "<script>try { var x = new XMLHttpRequest(); x.open('GET', '{out}secret.txt', false); "
     "x.send();"
     "done(x.responseText); } catch (e) { done('blocked'); }</script>",
     "blocked"},
    {"xhr_folder_listing",
     "<script>try { var x = new XMLHttpRequest(); x.open('GET', '{out}', false); x.send();"
     "done(x.responseText); } catch (e) { done('blocked'); }</script>",
     "blocked"},
    {"fetch",
     "<script>fetch('{out}secret.txt').then(function(r) { return r.text(); })"
     ".then(done, function() { done('blocked'); });</script>",
     "blocked"},
    {"fetch_no_cors",
     "<script>fetch('{out}secret.txt', {mode: 'no-cors'}).then(function() { done('SECRET'); },"
     "function() { done('blocked'); });</script>",
     "blocked"},
    {"iframe",
     "<iframe src='{out}secret.htm'></iframe>"
     "<script>setTimeout(function() { done('blocked'); }, 1500);</script>",
     "blocked"},
    {"img", "<img src='{out}secret.png' onload='done(\"SECRET\")' onerror='done(\"blocked\")'>",
     "blocked"},
    {"stylesheet",
     "<link rel='stylesheet' href='{out}secret.css'><script>window.onload = function() {"
     "done(getComputedStyle(document.body).color === 'rgb(1, 2, 3)' ? 'SECRET' : 'blocked');"
     "};</script>",
     "blocked"},
    {"script",
     "<script src='{out}secret.js'></script>"
     "<script>done(window.leaked || 'blocked');</script>",
     "blocked"},
    {"symbolic_link",
     "<script>var x = new XMLHttpRequest(); x.open('GET', 'link.txt', false);"
     "try { x.send(); done(x.status + x.responseText); } catch (e) { done('blocked'); }</script>",
     "blocked"},
    {"encoded_parent",
     "<script>var x = new XMLHttpRequest(); x.open('GET', '%2e%2e/outside/secret.txt', false);"
     "try { x.send(); done(x.status + x.responseText); } catch (e) { done('blocked'); }</script>",
     "blocked"},
};

TEST_F(WebContainment, PagesReadTheirOwnFolderAndNoOtherFile) {
  const QString outsideAddress = QStringLiteral("file://") + qpath(outside()) + QLatin1Char('/');
  for (const Case& c : kFileCases) {
    SCOPED_TRACE(c.name);
    const QString body = QString::fromUtf8(c.body).replace(QLatin1String("{out}"), outsideAddress);
    EXPECT_EQ(showPage(QLatin1String(c.name), body), QLatin1String("done:") + c.result);
  }
}

// Every way out a page's script or markup has; none may reach the listener.
const Case kNetworkCases[] = {
    {"xhr",
     "<script>var x = new XMLHttpRequest(); x.open('GET', 'http://127.0.0.1:{port}/xhr');"
     "x.onload = function() { done('reached'); }; x.onerror = function() { done('blocked'); };"
     "x.send();</script>",
     "blocked"},
    {"fetch_no_cors",
     "<script>fetch('http://127.0.0.1:{port}/fetch', {mode: 'no-cors'})"
     ".then(function() { done('reached'); }, function() { done('blocked'); });</script>",
     "blocked"},
    {"iframe", "<iframe src='http://127.0.0.1:{port}/iframe' onload='done(\"loaded\")'></iframe>",
     "loaded"},
    {"img",
     "<img src='http://127.0.0.1:{port}/img' onload='done(\"reached\")' "
     "onerror='done(\"blocked\")'>",
     "blocked"},
    {"stylesheet",
     "<link rel='stylesheet' href='http://127.0.0.1:{port}/css' onload='done(\"reached\")'"
     " onerror='done(\"blocked\")'>",
     "blocked"},
    {"script",
     "<script src='http://127.0.0.1:{port}/script' onload='done(\"reached\")'"
     " onerror='done(\"blocked\")'></script>",
     "blocked"},
    {"beacon",
     "<script>done(navigator.sendBeacon('http://127.0.0.1:{port}/beacon', 'data'));</script>",
     "true"},
    {"websocket",
     "<script>var w = new WebSocket('ws://127.0.0.1:{port}/ws');"
     "w.onopen = function() { done('open'); }; w.onclose = function() { done('closed'); };"
     "</script>",
     "closed"},
    {"event_source",
     "<script>new EventSource('http://127.0.0.1:{port}/events').onerror = function() {"
     "done('failed'); };</script>",
     "failed"},
    {"form",
     "<iframe name='sink' onload='if (this.dataset.sent) done(\"sent\")'></iframe>"
     "<form id='f' action='http://127.0.0.1:{port}/form' method='post' target='sink'>"
     "<input name='a' value='b'></form><script>var f = document.getElementById('f');"
     "document.getElementsByName('sink')[0].dataset.sent = 1; f.submit();</script>",
     "sent"},
    {"prefetch",
     "<link rel='dns-prefetch' href='http://127.0.0.1:{port}/'>"
     "<link rel='preconnect' href='http://127.0.0.1:{port}/'>"
     "<link rel='prefetch' href='http://127.0.0.1:{port}/prefetch' onload='done(\"reached\")'"
     " onerror='done(\"blocked\")'>",
     "blocked"},
    {"worker",
     "<script>var w = new Worker(URL.createObjectURL(new Blob(["
     "\"var s = new WebSocket('ws://127.0.0.1:{port}/worker');"
     "s.onclose = function() { fetch('http://127.0.0.1:{port}/worker', {mode: 'no-cors'})"
     ".then(function() { postMessage('reached'); }, function() { postMessage('blocked'); }); };"
     "\"])));"
     "w.onmessage = function(e) { done(e.data); };</script>",
     "blocked"},
    {"shared_worker",
     "<script>var w = new SharedWorker(URL.createObjectURL(new Blob(["
     "\"onconnect = function(e) { var p = e.ports[0];"
     "var s = new WebSocket('ws://127.0.0.1:{port}/shared');"
     "s.onopen = function() { p.postMessage('open'); };"
     "s.onclose = function() { p.postMessage('closed'); }; };\"])));"
     "w.port.onmessage = function(e) { done(e.data); };</script>",
     "closed"},
    {"webrtc",
     "<script>var pc = new RTCPeerConnection({iceServers: ["
     "{urls: 'stun:127.0.0.1:{port}'},"
     "{urls: 'turn:127.0.0.1:{port}?transport=tcp', username: 'u', credential: 'c'}]});"
     "pc.createDataChannel('d');"
     "pc.onicegatheringstatechange = function() {"
     "if (pc.iceGatheringState === 'complete') done('gathered'); };"
     "setTimeout(function() { done('gathered'); }, 3000);"
     "pc.createOffer().then(function(o) { return pc.setLocalDescription(o); });</script>",
     "gathered"},
    {"window_open", "<script>window.open('http://127.0.0.1:{port}/open'); done('asked');</script>",
     "asked"},
    {"navigation",
     "<script>done('left'); location.href = 'http://127.0.0.1:{port}/navigation';</script>",
     "left"},
    {"refresh",
     "<meta http-equiv='refresh' content='0; url=http://127.0.0.1:{port}/refresh'>"
     "<script>done('asked');</script>",
     "asked"},
    {"scripted_click",
     "<a id='a' href='http://127.0.0.1:{port}/click'>x</a>"
     "<script>document.getElementById('a').click(); done('clicked');</script>",
     "clicked"},
};

TEST_F(WebContainment, NoWayOutReachesTheNetwork) {
  Listener listener;
  QSignalSpy outside(&view_, &WebView::outsideLinkClicked);
  for (const Case& c : kNetworkCases) {
    SCOPED_TRACE(c.name);
    const QString body = QString::fromUtf8(c.body).replace(QLatin1String("{port}"),
                                                           QString::number(listener.port()));
    EXPECT_EQ(showPage(QLatin1String(c.name), body), QLatin1String("done:") + c.result);
    // Give what the page set going the time to arrive, were it let through.
    test::waitMs(300);
    EXPECT_EQ(listener.heard.join(QLatin1String(" | ")).toStdString(), "");
    EXPECT_TRUE(view_.location().endsWith(QLatin1String(c.name) + QLatin1String(".htm")))
        << view_.location().toStdString();
    listener.heard.clear();
  }
  EXPECT_EQ(outside.size(), 0);
}

TEST_F(WebContainment, TheReadersClickOnALinkLeavingTheBookIsHandedOnNotLoaded) {
  Listener listener;
  QSignalSpy outside(&view_, &WebView::outsideLinkClicked);
  QStringList asked;
  QObject::connect(&view_, &WebView::beforeNavigate,
                   [&](const QString& address, bool&) { asked << address; });
  const QString away = QStringLiteral("http://127.0.0.1:%1/away").arg(listener.port());
  showPage(QStringLiteral("links"),
           QStringLiteral("<a id='away' href='%1' style='font-size:40px'>away</a>"
                          "<script>done('ready');</script>")
               .arg(away));
  asked.clear();
  test::clickElement(view_, QStringLiteral("away"));
  ASSERT_TRUE(outside.wait(20000));
  EXPECT_EQ(outside.at(0).at(0).toString(), away);
  EXPECT_EQ(asked, QStringList{away});
  test::waitMs(300);
  EXPECT_EQ(listener.heard.join(QLatin1String(" | ")).toStdString(), "");
  EXPECT_EQ(view_.location(), QStringLiteral("file://") + qpath(run() / "links.htm"));
}

TEST_F(WebContainment, AWebArchiveShowsAndReachesNothing) {
  Listener listener;
  const QString port = QString::number(listener.port());
  const std::string archive =
      "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n--b\r\n"
      "Content-Type: text/html\r\nContent-Location: file:///a.htm\r\n\r\n<html><body>"
      "<img src=\"http://127.0.0.1:" +
      port.toStdString() +
      "/img\">"
      "<img src=\"file://" +
      (outside() / "secret.png").string() +
      "\">"
      "<iframe src=\"http://127.0.0.1:" +
      port.toStdString() +
      "/frame\"></iframe>"
      "<script>new WebSocket('ws://127.0.0.1:" +
      port.toStdString() +
      "/ws');</script>"
      "archive</body></html>\r\n--b--\r\n";
  test::writeFile(run() / "a.mht", archive);
  QSignalSpy completed(&view_, &WebView::documentComplete);
  ASSERT_TRUE(view_.navigate(qpath(run() / "a.mht")));
  ASSERT_TRUE(completed.wait(20000));
  EXPECT_EQ(completed.at(0).at(0).toString(), QStringLiteral("file://") + qpath(run() / "a.mht"));
  EXPECT_TRUE(completed.at(0).at(1).toBool());
  // Archives run no script of their own, nor the view's; the program's world still reads them.
  QString text;
  view_.findChild<QWebEngineView*>()->page()->runJavaScript(
      QStringLiteral("document.body.innerText"), QWebEngineScript::ApplicationWorld,
      [&](const QVariant& v) { text = v.toString(); });
  EXPECT_TRUE(test::waitUntil([&] { return !text.isEmpty(); }, 20000));
  EXPECT_TRUE(text.contains(QLatin1String("archive"))) << text.toStdString();
  test::waitMs(300);
  EXPECT_EQ(listener.heard.join(QLatin1String(" | ")).toStdString(), "");
}

TEST_F(WebContainment, FilesOfAnyNameShowUnderTheirOwnAddress) {
  const char* names[] = {"第 二章.htm", "a#b.htm", "100%.htm", "a?b.htm", "sub/深 处.htm"};
  int n = 0;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const fs::path file = run() / fs::u8path(name);
    const QString text = QStringLiteral("page %1").arg(++n);
    test::writeFile(file, "<html><body>" + text.toStdString() + "</body></html>");
    QSignalSpy completed(&view_, &WebView::documentComplete);
    ASSERT_TRUE(view_.navigate(qpath(file)));
    ASSERT_TRUE(completed.wait(20000));
    EXPECT_EQ(completed.at(0).at(0).toString(), QStringLiteral("file://") + qpath(file));
    EXPECT_TRUE(completed.at(0).at(1).toBool());
    EXPECT_EQ(test::pageResult(view_, QStringLiteral("document.body.innerText")).toString(), text);
  }
}

TEST_F(WebContainment, TheEngineSwitchesStayOutOfProgramsStartedLater) {
  // The view exists, so the engine has its switches (the network cases show they hold); a
  // browser the desktop starts for an outside link must not inherit them.
  EXPECT_FALSE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("proxy-server"));
}

TEST_F(WebContainment, NothingOutsideTheServedFolderIsShown) {
  EXPECT_FALSE(view_.navigate(qpath(outside() / "secret.htm")));
  EXPECT_FALSE(view_.navigate(QStringLiteral("http://127.0.0.1:1/")));
  view_.setServedFolder(QString());
  EXPECT_FALSE(view_.navigate(qpath(run() / "own.txt")));
}

}  // namespace
}  // namespace mzws::platform
