#include "text/rtf_code_pages.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace mzws::text::rtf {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

std::string iconvName(int codePage) {
  switch (codePage) {
    case 10000:
      return "MACINTOSH";
    case 65001:
      return "UTF-8";
    case 20127:
      return "ASCII";
    case 28591:
      return "ISO-8859-1";
    default:
      return "CP" + std::to_string(codePage);
  }
}

}  // namespace

int codePageForCharset(int charset, int ansiCodePage) {
  switch (charset) {
    case 0:
      return 1252;
    case 2:  // symbol fonts: their bytes are glyph numbers; 1252 keeps them visible
      return 1252;
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 130:
      return 1361;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 255:
      return 437;
    default:
      return ansiCodePage;
  }
}

bool isDoubleByteCodePage(int codePage) {
  return codePage == 936 || codePage == 932 || codePage == 949 || codePage == 950 ||
         codePage == 1361;
}

CodePageDecoder::~CodePageDecoder() {
  for (auto& [codePage, cd] : converters_)
    if (cd) iconv_close(static_cast<iconv_t>(cd));
}

void* CodePageDecoder::converter(int codePage) {
  auto it = converters_.find(codePage);
  if (it != converters_.end()) return it->second;
  void* result = nullptr;
  if (codePage > 0 && codePage < 65536) {
    iconv_t cd = iconv_open("UTF-8", iconvName(codePage).c_str());
    if (cd != kNoConverter) result = cd;
  }
  // Unknown code pages are few in a document, so remembering the failure is cheap.
  converters_.emplace(codePage, result);
  return result;
}

bool CodePageDecoder::supports(int codePage) { return converter(codePage) != nullptr; }

void CodePageDecoder::decode(int codePage, std::string_view bytes, std::string& out) {
  std::size_t ascii = 0;
  while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
  if (ascii == bytes.size()) {
    out.append(bytes);  // every code page we read is ASCII below 0x80
    return;
  }
  void* cdv = converter(codePage);
  if (!cdv) cdv = converter(1252);
  if (!cdv) {
    for (char c : bytes) appendUtf8(out, static_cast<unsigned char>(c));
    return;
  }
  auto cd = static_cast<iconv_t>(cdv);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  std::size_t used = out.size();
  out.resize(used + bytes.size() * 2 + 16);
  while (inLeft > 0) {
    char* dst = out.data() + used;
    std::size_t dstLeft = out.size() - used;
    std::size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
    used = static_cast<std::size_t>(dst - out.data());
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno != E2BIG) {
      // Invalid or cut-off sequence: one replacement for its first byte, then go on.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      static const char kReplacement[] = "\xEF\xBF\xBD";
      if (out.size() - used < 3) out.resize(out.size() * 2 + 3);
      out.replace(used, 3, kReplacement, 3);
      used += 3;
      ++in;
      --inLeft;
    }
    if (out.size() - used < 16) out.resize(out.size() * 2 + 16);
  }
  out.resize(used);
}

void appendUtf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace mzws::text::rtf
