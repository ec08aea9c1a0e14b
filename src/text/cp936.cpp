#include "text/cp936.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <stdexcept>

#include "text/cp936_encoder.h"

namespace mzws::text {
namespace {

// A conversion descriptor; its state is not shareable between threads.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Converts as much as possible; returns false on an invalid or unconvertible sequence,
  // leaving in/inLeft at the offending byte.
  bool run(const char*& in, std::size_t& inLeft, std::string& out) {
    char buffer[4096];
    while (inLeft > 0) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      char* src = const_cast<char*>(in);
      std::size_t r = iconv(cd_, &src, &inLeft, &dst, &dstLeft);
      in = src;
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (r == static_cast<std::size_t>(-1)) {
        if (errno == E2BIG) continue;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return false;
      }
    }
    return true;
  }

 private:
  iconv_t cd_;
};

// Converts through an open descriptor; invalid bytes become U+FFFD.
std::string toUtf8(Iconv& cv, std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  const char* in = bytes.data();
  std::size_t left = bytes.size();
  while (!cv.run(in, left, out)) {
    ++in;
    --left;
    out += "\xEF\xBF\xBD";
  }
  return out;
}

std::size_t utf8SeqLen(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

Cp936Result utf8ToCp936(std::string_view utf8) {
  Cp936Result result{{}, 0};
  result.bytes.reserve(utf8.size());
  result.replaced = Cp936Encoder::instance().append(utf8, result.bytes);
  return result;
}

Cp936Result utf8ToCp936ViaIconv(std::string_view utf8) {
  Cp936Result result{{}, 0};
  result.bytes.reserve(utf8.size());
  Iconv cv("CP936", "UTF-8");
  const char* in = utf8.data();
  std::size_t left = utf8.size();
  while (!cv.run(in, left, result.bytes)) {
    std::size_t skip = std::min(left, utf8SeqLen(static_cast<unsigned char>(*in)));
    in += skip;
    left -= skip;
    result.bytes.push_back('?');
    ++result.replaced;
  }
  return result;
}

std::string cp936ToUtf8(std::string_view cp936) {
  // ASCII is the same in both.
  if (std::all_of(cp936.begin(), cp936.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(cp936);
  // Opening a descriptor costs more than converting a title or a line: one serves every call,
  // a call at a time. It is never closed, so that calls during the program's end still work.
  static std::mutex lock;
  static Iconv& cv = *new Iconv("UTF-8", "CP936");
  const std::lock_guard<std::mutex> guard(lock);
  return toUtf8(cv, cp936);
}

std::optional<std::string> charsetToUtf8(std::string_view bytes, const char* charset) {
  std::optional<Iconv> cv;
  try {
    cv.emplace("UTF-8", charset);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
  return toUtf8(*cv, bytes);
}

bool isValidCp936(std::string_view cp936) {
  Iconv cv("UTF-8", "CP936");
  std::string sink;
  const char* in = cp936.data();
  std::size_t left = cp936.size();
  return cv.run(in, left, sink);
}

}  // namespace mzws::text
