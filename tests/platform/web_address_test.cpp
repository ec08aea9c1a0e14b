#include "platform/web_address.h"

#include <gtest/gtest.h>

#include <QDir>

namespace mzws::platform {
namespace {

struct TargetCase {
  const char* target;
  const char* url;      // as QUrl::toString gives it; "" for invalid
  const char* address;  // the text handed back out
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << '"' << c.target << '"'; }

class WebTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(WebTarget, TargetsBecomeUrlsAndAddressesKeepPathsReadable) {
  const TargetCase& c = GetParam();
  QUrl url = webTargetUrl(QString::fromUtf8(c.target));
  if (!*c.url) {
    EXPECT_FALSE(url.isValid());
    return;
  }
  EXPECT_EQ(url.toString(), QString::fromUtf8(c.url));
  EXPECT_EQ(webAddressText(url), QString::fromUtf8(c.address));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, WebTarget,
    ::testing::Values(TargetCase{"about:blank", "about:blank", "about:blank"},
                      TargetCase{"/tmp/书/第一 章.htm", "file:///tmp/书/第一 章.htm",
                                 "file:///tmp/书/第一 章.htm"},
                      TargetCase{"file:///tmp/a%20b.htm", "file:///tmp/a b.htm",
                                 "file:///tmp/a b.htm"},
                      TargetCase{"http://example.org/x?y=1", "http://example.org/x?y=1",
                                 "http://example.org/x?y=1"},
                      TargetCase{"  /tmp/x.pdf ", "file:///tmp/x.pdf", "file:///tmp/x.pdf"},
                      TargetCase{"", "", ""}));

TEST(WebTargetRelative, RelativePathsAreTakenFromTheCurrentFolder) {
  QUrl url = webTargetUrl(QStringLiteral("sub/a.htm"));
  EXPECT_EQ(url.toLocalFile(), QDir::current().absoluteFilePath(QStringLiteral("sub/a.htm")));
}

}  // namespace
}  // namespace mzws::platform
