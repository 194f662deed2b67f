/*
 * Maps progress, clamped to 0..1, onto closed-form curves that start at 0 and end at 1.
 */
#include "engine/ease.h"

#include <algorithm>
#include <cmath>

#include "engine/math.h"

namespace engine {

float ApplyEase(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::InOutSine: return 0.5f - 0.5f * std::cos(kPi * t);
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1.0f, u = t - 1.0f;
      // Overshoots before settling: t = 0.5 gives u = -0.5 and 1 - 0.338 + 0.425, about 1.09.
      return 1.0f + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

}  // namespace engine
