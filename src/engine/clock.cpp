/*
 * Turns measured or manually advanced time into the one delta per frame that Step adds to the
 * running time.
 */
#include "engine/clock.h"

#include <algorithm>

namespace engine {

void RealClock::Tick() {
  const auto now = std::chrono::steady_clock::now();
  double dt = 0.0;
  // The first tick has no earlier instant to measure from, so its delta is zero.
  if (started_) dt = std::chrono::duration<double>(now - last_).count();
  started_ = true;
  last_ = now;
  Step(std::clamp(dt, 0.0, kMaxDelta));
}

double RealClock::RealTimeSinceStartup() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
}

void ManualClock::Tick() {
  // Pending advances replace the step for this frame; they are not added to it.
  const double dt = pending_ > 0.0 ? pending_ : step_;
  pending_ = 0.0;
  Step(dt);
}

}  // namespace engine
