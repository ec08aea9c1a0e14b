#include <gtest/gtest.h>

#include <QTextBlock>
#include <filesystem>

#include "document_runs.h"
#include "platform/rich_text_edit.h"
#include "support/temp_dir.h"
#include "text/rtf_plain_text.h"

namespace mzws::platform {
namespace {

std::vector<std::filesystem::path> fixtures() {
  std::vector<std::filesystem::path> out;
  std::filesystem::path folder = std::filesystem::path(MZWS_TEST_DATA) / "rtf";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".rtf") out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(RtfFixtures, ControlTextAgreesWithThePlainTextReader) {
  auto files = fixtures();
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    std::string rtf = test::readFile(file);
    RichTextEdit edit;
    edit.loadFromMemory(rtf);
    EXPECT_EQ(edit.textCp936(), text::rtf::rtfToPlainText(rtf)) << file.filename();
  }
}

// Every fixture cut short still loads, and the control's text stays the plain-text reader's.
TEST(RtfFixtures, TruncatedFixturesAgreeToo) {
  for (const auto& file : fixtures()) {
    std::string rtf = test::readFile(file);
    std::size_t step = std::max<std::size_t>(1, rtf.size() / 97);
    for (std::size_t cut = 0; cut < rtf.size(); cut += step) {
      std::string_view prefix(rtf.data(), cut);
      RichTextEdit edit;
      edit.loadFromMemory(prefix);
      std::string plain = text::rtf::rtfToPlainText(prefix);
      ASSERT_EQ(edit.textCp936(), plain) << file.filename() << " cut at " << cut;
    }
  }
}

TEST(RtfFixtures, WhatTheControlWritesReadsBackTheSame) {
  for (const auto& file : fixtures()) {
    RichTextEdit edit;
    edit.loadFromMemory(test::readFile(file));
    std::string written = edit.rtf();
    RichTextEdit again;
    again.loadFromMemory(written);
    EXPECT_EQ(again.textCp936(), edit.textCp936()) << file.filename();
    EXPECT_EQ(test::paragraphsOf(*again.document()), test::paragraphsOf(*edit.document()))
        << file.filename();
    EXPECT_EQ(text::rtf::rtfToPlainText(written), edit.textCp936()) << file.filename();
  }
}

}  // namespace
}  // namespace mzws::platform

namespace mzws::platform {
namespace {

struct BadCase {
  const char* name;
  std::string rtf;
};

class RtfBadInput : public ::testing::TestWithParam<BadCase> {};

// Damaged RTF gives a best-effort document whose text is the plain-text reader's.
TEST_P(RtfBadInput, LoadsWithoutHarm) {
  RichTextEdit edit;
  edit.loadFromMemory(GetParam().rtf);
  EXPECT_EQ(edit.textCp936(), text::rtf::rtfToPlainText(GetParam().rtf));
  RichTextEdit again;
  again.loadFromMemory(edit.rtf());
  EXPECT_EQ(again.textCp936(), edit.textCp936());
}

std::string deep() {
  std::string s = "{\\rtf1 a";
  s += std::string(100000, '{');
  s += "deep\\par";
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfBadInput,
    ::testing::Values(
        BadCase{"truncated", "{\\rtf1\\ansi\\ansicpg936 {\\b \\'d6\\'d0"},
        BadCase{"unbalanced", "{\\rtf1 a}}}} b {{{"}, BadCase{"deep", deep()},
        BadCase{"pngJunk", "{\\rtf1 x{\\pict\\pngblip 89504e470d0a1a0a zz 123}y}"},
        BadCase{"oddHex", "{\\rtf1 {\\pict\\jpegblip ffd8f}}"},
        BadCase{"dibLies", "{\\rtf1 {\\pict\\dibitmap 28000000ffffff7fffffff7f01001800}}"},
        BadCase{"hugeGoal", "{\\rtf1 {\\pict\\emfblip\\picwgoal999999999\\pichgoal999999999 01}}"},
        BadCase{"hugeBitmap", "{\\rtf1 {\\pict\\wbitmap0\\picw100000\\pich100000 00}}"},
        BadCase{"binTooLong", "{\\rtf1 {\\pict\\pngblip\\bin999999999 ab}}"},
        BadCase{"colourPastTable",
                "{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cf99 text\\highlight77 x}"},
        BadCase{"unicodeOutOfRange", "{\\rtf1 \\u99999999 a\\u-99999999 b\\uc99999 c}"},
        BadCase{"fieldWithoutResult", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}} after}"},
        BadCase{"cellsWithoutRow", "{\\rtf1 a\\cell b\\cell\\row\\row\\cell}"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mzws::platform
