#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace mzws::cli {

// Writes indented JSON to a stream. Strings are UTF-8; keys and values are written in call
// order, commas and indentation are the writer's business.
class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  // Opens and closes objects and arrays.
  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // The key of the next value inside an object.
  JsonWriter& key(std::string_view name);
  // A value: in an array, or after key() in an object.
  void value(std::string_view utf8);
  void value(const char* utf8) { value(std::string_view(utf8)); }
  void value(std::int64_t number);
  void value(int number) { value(static_cast<std::int64_t>(number)); }
  void value(bool b);
  void null();

  // Ends the document with a line feed.
  void finish();

 private:
  void beforeValue();
  void newline();

  std::ostream& out_;
  std::vector<bool> hasItems_;  // one per open container
  bool afterKey_ = false;
};

// The JSON form of a UTF-8 string, quotes included.
std::string jsonQuote(std::string_view utf8);

}  // namespace mzws::cli
