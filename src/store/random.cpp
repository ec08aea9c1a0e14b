#include "store/random.h"

namespace mzws::store {

Random::Random() : engine_(std::random_device{}()) {}

Random& Random::shared() {
  static Random instance;
  return instance;
}

}  // namespace mzws::store
