#include "store/old_form.h"

#include "store/book_codes.h"
#include "store/constants.h"

namespace mzws::store {
namespace {

// Applies delta to the scrambled bytes of a payload: all of them for large keys, else two runs
// in every block.
std::string apply(std::string_view in, std::uint32_t key, int sign) {
  std::string out(in);
  const auto k = static_cast<unsigned char>(key);
  auto shift = [&](std::size_t i) {
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) + sign * k);
  };
  if (key >= static_cast<std::uint32_t>(kOldScrambleThreshold)) {
    for (std::size_t i = 0; i < out.size(); ++i) shift(i);
    return out;
  }
  const std::size_t run = key + kOldRunExtra;
  for (std::size_t block = 0; block < out.size(); block += kOldBlockSize) {
    const std::size_t end = std::min(out.size(), block + kOldBlockSize);
    for (std::size_t i = block; i < std::min(end, block + run); ++i) shift(i);
    const std::size_t second = block + kOldSecondRunEnd - run;
    for (std::size_t i = second; i < std::min(end, block + kOldSecondRunEnd); ++i) shift(i);
  }
  return out;
}

}  // namespace

std::string descrambleContent(std::string_view stored, std::uint32_t key) {
  return apply(stored, key, -1);
}
std::string scrambleContent(std::string_view plain, std::uint32_t key) {
  return apply(plain, key, 1);
}

std::string descrambleKindData(std::string_view stored, std::uint32_t key) {
  return subtractKey(stored, static_cast<unsigned char>(key + 1));
}
std::string scrambleKindData(std::string_view plain, std::uint32_t key) {
  return addKey(plain, static_cast<unsigned char>(key + 1));
}

std::string descrambleLinkTable(std::string_view stored, std::uint32_t key) {
  return subtractKey(stored, static_cast<unsigned char>(key));
}

}  // namespace mzws::store
