#pragma once

// Deterministic HTML-like text for the store benchmarks: tags, attributes, English and code
// page 936 words and numbers, so that it deflates about as well as real pages do.

#include <cstdint>
#include <string>
#include <vector>

#include "text/cp936.h"

namespace mzws::bench {

// `size` bytes of page text; each seed gives other text.
inline std::string htmlText(std::size_t size, std::uint64_t seed = 1) {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> w = {
        "the",      "book",      "chapter", "of",     "and",    "reader",  "page",    "entry",
        "catalog",  "text",      "search",  "index",  "note",   "link",    "picture", "music",
        "settings", "window",    "open",    "save",   "author", "version", "format",  "store",
        "item",     "packed",    "folder",  "file",   "help",   "press",   "select",  "title",
        "line",     "paragraph", "font",    "colour", "size",
    };
    for (const char* c : {"墨舟", "文书", "目录", "章节", "内容", "阅读", "书签", "注释", "搜索",
                          "索引", "网页", "图片", "音乐", "设置", "打开", "保存", "作者", "版本"})
      w.push_back(text::cp936(c));
    return w;
  }();
  static const char* const opens[] = {
      "<p>", "<div class=\"c", "<span style=\"color:#", "<a href=\"page", "<td>", "<li>", "<h2>",
      "<b>"};
  static const char* const closes[] = {"</p>\r\n", "</div>\r\n", "</span>",   "</a>",
                                       "</td>",    "</li>\r\n",  "</h2>\r\n", "</b>"};
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  std::string out;
  out.reserve(size + 256);
  out += "<html><head><meta charset=\"gb2312\"><title>page</title></head><body>\r\n";
  while (out.size() < size) {
    const unsigned tag = next() % 8;
    out += opens[tag];
    if (tag == 1 || tag == 3) out += std::to_string(next() % 100) + (tag == 1 ? "\">" : ".htm\">");
    if (tag == 2) out += std::to_string(100000 + next() % 900000) + "\">";
    const unsigned n = 3 + next() % 14;
    for (unsigned i = 0; i < n; ++i) {
      out += words[next() % words.size()];
      if (next() % 9 == 0) out += std::to_string(next() % 10000);
      out += ' ';
    }
    out += closes[tag];
  }
  out.resize(size);
  return out;
}

}  // namespace mzws::bench
