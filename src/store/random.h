#pragma once

#include <cstdint>
#include <random>

namespace mzws::store {

// The source of the format's random bytes (filler, keys, slot markers); seedable for tests.
class Random {
 public:
  Random();
  explicit Random(std::uint64_t seed) : engine_(seed) {}

  std::uint8_t byte() { return static_cast<std::uint8_t>(engine_() & 0xFF); }
  // A uniform integer in [lo, hi].
  int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }

  // The process-wide source used where no other is given.
  static Random& shared();

 private:
  std::mt19937_64 engine_;
};

}  // namespace mzws::store
