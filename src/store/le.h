#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace mzws::store {

// Little-endian access to raw bytes; records are byte arrays, never C++ structs on disk.
inline std::int32_t getI32(const unsigned char* p) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

inline void putI32(unsigned char* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  p[0] = static_cast<unsigned char>(u);
  p[1] = static_cast<unsigned char>(u >> 8);
  p[2] = static_cast<unsigned char>(u >> 16);
  p[3] = static_cast<unsigned char>(u >> 24);
}

inline std::int32_t getI32(std::string_view s, std::size_t at) {
  return getI32(reinterpret_cast<const unsigned char*>(s.data()) + at);
}

inline void appendI32(std::string& out, std::int32_t v) {
  unsigned char b[4];
  putI32(b, v);
  out.append(reinterpret_cast<const char*>(b), 4);
}

// A fixed-size record: every byte kept as read, fields reached through named accessors.
template <std::size_t N>
class FixedRecord {
 public:
  static constexpr std::size_t kSize = N;

  FixedRecord() { std::memset(bytes_, 0, N); }
  explicit FixedRecord(const void* raw) { std::memcpy(bytes_, raw, N); }

  const unsigned char* data() const { return bytes_; }
  unsigned char* data() { return bytes_; }
  std::string_view view() const { return {reinterpret_cast<const char*>(bytes_), N}; }

  std::int32_t i32(std::size_t at) const { return getI32(bytes_ + at); }
  void setI32(std::size_t at, std::int32_t v) { putI32(bytes_ + at, v); }
  std::uint8_t u8(std::size_t at) const { return bytes_[at]; }
  void setU8(std::size_t at, std::uint8_t v) { bytes_[at] = v; }

  // A string[n]: a length byte then n bytes of room; the length is clamped to the room.
  std::string str(std::size_t at, std::size_t room) const {
    std::size_t len = bytes_[at];
    if (len > room) len = room;
    return std::string(reinterpret_cast<const char*>(bytes_ + at + 1), len);
  }
  // Stores at most `room` bytes; the bytes after the length keep what they held.
  void setStr(std::size_t at, std::size_t room, std::string_view s) {
    const std::size_t len = s.size() < room ? s.size() : room;
    bytes_[at] = static_cast<unsigned char>(len);
    std::memcpy(bytes_ + at + 1, s.data(), len);
  }

  bool operator==(const FixedRecord& o) const { return std::memcmp(bytes_, o.bytes_, N) == 0; }

 private:
  unsigned char bytes_[N];
};

}  // namespace mzws::store
