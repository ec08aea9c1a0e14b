#include "platform/web_start.h"

#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QWebEngineUrlScheme>
#include <optional>

#include "platform/web_folder_server.h"

namespace mzws::platform {
namespace {

constexpr char kSwitchesVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

// 255.255.255.255 is refused by the system before any packet leaves; loopback is not exempt.
// The program speaks Chinese whatever the desktop's language, and so do the engine's error
// pages.
constexpr char kEngineSwitches[] =
    " --proxy-server=socks5://255.255.255.255:1 --proxy-bypass-list=<-loopback>"
    " --force-webrtc-ip-handling-policy=disable_non_proxied_udp --lang=zh-CN";

// The user's own switches, to put back once the engine has read ours; empty when unset.
std::optional<QByteArray> g_userSwitches;
bool g_switchesPending = false;

}  // namespace

void prepareWebEngine() {
  QWebEngineUrlScheme scheme(kContentScheme);
  // A host makes the folder one origin: its pages may read each other and their frames. No
  // flag: the scheme is neither secure nor local, so its pages may load no file: address.
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags({});
  QWebEngineUrlScheme::registerScheme(scheme);

  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

  if (qEnvironmentVariableIsSet(kSwitchesVariable)) g_userSwitches = qgetenv(kSwitchesVariable);
  qputenv(kSwitchesVariable, g_userSwitches.value_or(QByteArray()) + kEngineSwitches);
  g_switchesPending = true;
}

void webEngineStarted() {
  if (!g_switchesPending) return;
  g_switchesPending = false;
  if (g_userSwitches)
    qputenv(kSwitchesVariable, *g_userSwitches);
  else
    qunsetenv(kSwitchesVariable);
}

}  // namespace mzws::platform
