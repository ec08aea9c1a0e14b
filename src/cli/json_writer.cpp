#include "cli/json_writer.h"

namespace mzws::cli {

std::string jsonQuote(std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

void JsonWriter::newline() {
  out_ << '\n';
  for (std::size_t i = 0; i < hasItems_.size(); ++i) out_ << "  ";
}

void JsonWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasItems_.empty()) {
    if (hasItems_.back()) out_ << ',';
    hasItems_.back() = true;
    newline();
  }
}

void JsonWriter::beginObject() {
  beforeValue();
  out_ << '{';
  hasItems_.push_back(false);
}

void JsonWriter::endObject() {
  const bool any = hasItems_.back();
  hasItems_.pop_back();
  if (any) newline();
  out_ << '}';
}

void JsonWriter::beginArray() {
  beforeValue();
  out_ << '[';
  hasItems_.push_back(false);
}

void JsonWriter::endArray() {
  const bool any = hasItems_.back();
  hasItems_.pop_back();
  if (any) newline();
  out_ << ']';
}

JsonWriter& JsonWriter::key(std::string_view name) {
  beforeValue();
  out_ << jsonQuote(name) << ": ";
  afterKey_ = true;
  return *this;
}

void JsonWriter::value(std::string_view s) {
  beforeValue();
  out_ << jsonQuote(s);
}

void JsonWriter::value(std::int64_t n) {
  beforeValue();
  out_ << n;
}

void JsonWriter::value(bool b) {
  beforeValue();
  out_ << (b ? "true" : "false");
}

void JsonWriter::null() {
  beforeValue();
  out_ << "null";
}

void JsonWriter::finish() { out_ << '\n'; }

}  // namespace mzws::cli
