/*
 * Supplies pseudo-random numbers from one shared engine and, separately, unpredictable bytes from
 * getrandom. Both Range overloads and Value draw from Generator(), so Seed affects them but not
 * SecureRandomBytes.
 */
#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>
#include <random>

namespace platform {
namespace {

std::mt19937_64& Generator() {
  static std::mt19937_64 generator{std::random_device{}()};
  return generator;
}

}  // namespace

void Random::Seed(uint64_t seed) { Generator().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> dist(minInclusive, maxExclusive - 1);
  return dist(Generator());
}

float Random::Range(float minInclusive, float maxInclusive) {
  // The negated test also catches a NaN bound.
  if (!(maxInclusive > minInclusive)) return minInclusive;
  // Drawing on the closed interval: a 24-bit grid over [0, 1] with both ends reachable.
  float t = static_cast<float>(Generator()() >> 40) / static_cast<float>((1u << 24) - 1);
  float value = minInclusive + (maxInclusive - minInclusive) * t;
  return value > maxInclusive ? maxInclusive : value;  // rounding must not step past the end
}

float Random::Value() { return Range(0.0f, 1.0f); }

bool SecureRandomBytes(void* buffer, unsigned size) {
  auto* out = static_cast<unsigned char*>(buffer);
  unsigned filled = 0;
  // getrandom may deliver fewer bytes than asked, so the rest is requested again.
  while (filled < size) {
    ssize_t n = ::getrandom(out + filled, size - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<unsigned>(n);
  }
  return true;
}

}  // namespace platform
