/*
 * Chooses a wait after each frame and carries it out. AfterFrame gathers the facts and sleeps;
 * Decide holds the state that lasts between frames and reads time only from its argument, so it
 * can be driven with made-up times. It must see the frames in order, since it measures gaps
 * between them.
 */
#include "engine/frame_pacer.h"

#include <algorithm>
#include <thread>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

FramePacer::Plan FramePacer::Decide(const Frame& f) {
  const double refresh = f.refreshRate > 0 ? f.refreshRate : 60.0;
  // Back-to-back drawn frames under a vsync that works come one refresh apart; much faster
  // means the present did not wait.
  if (f.vsync && !vsyncDisproved_ && f.drew && !lastWaited_ && f.now - lastDrawnAt_ < 1.0) {
    // Gaps after a wait of the pacer's own are left out, as they would say nothing about the
    // present.
    intervals_.push_back(f.now - lastDrawnAt_);
    if (static_cast<int>(intervals_.size()) >= kVsyncSamples) {
      std::nth_element(intervals_.begin(), intervals_.begin() + kVsyncSamples / 2, intervals_.end());
      // The median of 30 samples ignores a few odd frames. At 60 Hz the limit is 12.5 ms against a
      // refresh of 16.7 ms.
      if (intervals_[kVsyncSamples / 2] < 0.75 / refresh) {
        vsyncDisproved_ = true;
        LogInfo("presents do not wait for the display: frames held to the cap instead");
      }
      intervals_.clear();
    }
  }
  if (f.drew) lastDrawnAt_ = f.now;
  if (f.drew || f.inputBusy) lastActive_ = f.now;

  Plan plan;
  if (settings_.idle && f.now - lastActive_ >= settings_.idleAfter) {
    plan.napping = true;
    plan.seconds = settings_.napMax;
    // A timer due in 0.03 s shortens a 0.1 s nap to 0.03 s; an overdue one gives no wait.
    if (f.timerIn) plan.seconds = std::clamp(*f.timerIn, 0.0, plan.seconds);
    deadline_ = f.now + plan.seconds;
  } else if (f.vsync && !vsyncDisproved_ && f.drew) {
    deadline_ = f.now;  // the present already waited for the refresh
  } else if (f.maxFps > 0) {
    // Stepping from the previous deadline evens out frame times: at a cap of 60, a deadline of
    // 10.000 and a frame ending at 10.005 leave a wait of about 11.7 ms.
    deadline_ = std::max(deadline_ + 1.0 / f.maxFps, f.now);  // fell behind: no catching up
    // A nap cut short by input leaves the old deadline well ahead, so the wait is limited to one
    // frame interval.
    if (deadline_ - f.now > 1.0 / f.maxFps) deadline_ = f.now + 1.0 / f.maxFps;
    plan.seconds = deadline_ - f.now;
  } else {
    deadline_ = f.now;
  }
  lastWaited_ = plan.seconds > 0.0;
  return plan;
}

void FramePacer::AfterFrame(Engine& engine) {
  using Steady = std::chrono::steady_clock;
  static const Steady::time_point origin = Steady::now();
  const auto now = Steady::now();
  Frame f;
  f.now = std::chrono::duration<double>(now - origin).count();
  f.drew = engine.LastFrameDrawn();
  f.inputBusy = engine.GetInput().Busy();
  if (auto due = engine.NextTimerDue()) f.timerIn = *due - engine.Time();
  f.maxFps = engine.MaxFps();
  Backend* backend = engine.GetBackend();
  f.vsync = backend && backend->HasVsync();
  f.refreshRate = backend ? backend->RefreshRate() : 0;
  const Plan plan = Decide(f);
  if (plan.seconds <= 0.0) return;
  if (plan.napping && backend) {
    backend->WaitEvents(plan.seconds);
    return;
  }
  // Measured from the instant taken on entry, so time spent deciding does not lengthen the wait.
  std::this_thread::sleep_until(now + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(plan.seconds)));
}

}  // namespace engine
