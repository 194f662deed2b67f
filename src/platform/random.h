// Process-wide uniform random numbers; tests seed them to get repeatable draws.
#pragma once

#include <cstdint>

namespace platform {

class Random {
 public:
  static void Seed(uint64_t seed);
  // Whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // Float in [0, 1].
  static float Value();
};

// Bytes from the operating system's cryptographic generator (never seeded, never repeatable).
bool SecureRandomBytes(void* buffer, unsigned size);

}  // namespace platform
