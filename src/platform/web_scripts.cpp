#include "platform/web_scripts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "platform/web_address.h"
#include "platform/web_folder_server.h"

namespace mzws::platform::webscripts {
namespace {

// JSON is valid script, so arguments travel as a JSON array literal.
QString args(const QJsonArray& values) {
  return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

// Shared by the collection scripts: the collection, and attribute access where an OBJECT
// without the attribute falls back to its <param> of that name (how "MOVIE" is kept).
const char* kCollectionHelpers = R"JS(
  function list(kind) {
    if (kind === 0) return Array.prototype.slice.call(document.images);
    if (kind === 1) return Array.prototype.slice.call(document.querySelectorAll('object, embed'));
    return Array.prototype.slice.call(document.links);
  }
  function param(el, name) {
    if (el.tagName.toUpperCase() !== 'OBJECT' || el.hasAttribute(name)) return null;
    var ps = el.getElementsByTagName('param');
    for (var i = 0; i < ps.length; ++i)
      if ((ps[i].getAttribute('name') || '').toLowerCase() === name) return ps[i];
    return null;
  }
)JS";

}  // namespace

QString linkCatcher() {
  QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  QString channel;
  if (file.open(QIODevice::ReadOnly)) channel = QString::fromUtf8(file.readAll());
  // The channel library is wrapped in the same function so that the world's globals stay clean.
  return QStringLiteral("(function(names) {\n") + channel + QStringLiteral(R"JS(
  var bridge = null, queue = [], tries = 0, isTop = window === window.top;
  var bridgeName = names[0], bookForm = new RegExp(names[1], 'i');
  var inBook = new RegExp(names[2], 'i');
  function send(raw, resolved, target) {
    if (bridge) bridge.linkClicked(raw, resolved, target);
    else queue.push([raw, resolved, target]);
  }
  // Only the top document has the channel. A frame of the book shares its origin, and this
  // world of the frame reaches this world of the top document; any other frame keeps its clicks.
  if (isTop) window.mzwsSendLink = send;
  function hand(raw, resolved, target) {
    try {
      (isTop ? send : window.top.mzwsSendLink)(raw, resolved, target);
      return true;
    } catch (e) {
      return false;
    }
  }
  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
      if (++tries < 200) setTimeout(connect, 10);
      return;
    }
    new QWebChannel(qt.webChannelTransport, function(ch) {
      bridge = ch.objects[bridgeName];
      var q = queue; queue = [];
      q.forEach(function(c) { bridge.linkClicked(c[0], c[1], c[2]); });
    });
  }
  window.addEventListener('click', function(e) {
    if (e.button !== 0) return;
    var el = e.target;
    while (el && !(el.nodeType === 1 && /^(a|area)$/i.test(el.tagName) && el.hasAttribute('href')))
      el = el.parentNode;
    if (!el || document.designMode === 'on' || el.isContentEditable) return;
    var raw = el.getAttribute('href');
    // Only the reader's own click may leave the book; a page's scripts cannot fake one.
    var leaves = e.isTrusted && !inBook.test(el.protocol);
    if (!bookForm.test(raw) && !leaves) return;
    if (hand(raw, el.href, el.target || '')) e.preventDefault();
  }, true);
  if (isTop) connect();
}))JS") +
         QStringLiteral("(%1)\n").arg(
             args({QLatin1String(kBridgeName), QLatin1String(kBookLinkPattern),
                   QStringLiteral("^(%1|about|javascript|data|blob):$")
                       .arg(QLatin1String(kContentScheme))}));
}

QString readCollection(int collection, const QStringList& attributes) {
  QJsonArray names;
  for (const QString& a : attributes) names.append(a.toLower());
  return QStringLiteral("(function(kind, names) {") + QLatin1String(kCollectionHelpers) +
         QStringLiteral(R"JS(
  var urlNames = ['src', 'href', 'movie', 'data', 'lowsrc', 'dynsrc', 'background', 'code',
                  'codebase', 'poster'];
  return list(kind).map(function(el) {
    var attrs = {}, urls = {};
    names.forEach(function(n) {
      var p = param(el, n), v = p ? p.getAttribute('value') : el.getAttribute(n);
      if (v === null) return;
      attrs[n] = v;
      if (urlNames.indexOf(n) >= 0 && v !== '') {
        try { urls[n] = new URL(v, document.baseURI).href; } catch (e) { urls[n] = v; }
      }
    });
    return {tag: el.tagName, attrs: attrs, urls: urls};
  });
}))JS") + QStringLiteral("(%1, %2)").arg(collection).arg(args(names));
}

QString collectionCount(int collection) {
  return QStringLiteral("(function(kind) {") + QLatin1String(kCollectionHelpers) +
         QStringLiteral("return list(kind).length; })(%1)").arg(collection);
}

QString setAttribute(int collection, int index, const QString& name, const QString& value) {
  return QStringLiteral("(function(kind, index, name, value) {") +
         QLatin1String(kCollectionHelpers) + QStringLiteral(R"JS(
  var el = list(kind)[index];
  if (!el) return false;
  var p = param(el, name);
  if (p) p.setAttribute('value', value); else el.setAttribute(name, value);
  return true;
}))JS") +
         QStringLiteral("(%1, %2, %3[0], %3[1])")
             .arg(collection)
             .arg(index)
             .arg(args({name.toLower(), value}));
}

QString pageSource() {
  return QStringLiteral(R"JS((function() {
  var d = document, t = d.doctype, s = '';
  if (t) {
    s = '<!DOCTYPE ' + t.name;
    if (t.publicId) s += ' PUBLIC "' + t.publicId + '"';
    else if (t.systemId) s += ' SYSTEM';
    if (t.systemId) s += ' "' + t.systemId + '"';
    s += '>\r\n';
  }
  return {html: d.documentElement ? s + d.documentElement.outerHTML : '',
          charset: d.characterSet, type: d.contentType};
})())JS");
}

QString bodyText() { return QStringLiteral("(document.body ? document.body.innerText : '')"); }

QString setDesignMode(bool on) {
  return on ? QStringLiteral("document.designMode = 'on'")
            : QStringLiteral("document.designMode = 'off'");
}

}  // namespace mzws::platform::webscripts
