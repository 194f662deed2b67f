// FramePacer: how long a windowed frame loop waits between frames, so a still screen costs
// next to nothing and a moving one runs at the display's rate or the frame cap.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

namespace engine {

class Engine;

// Busy (the last frame changed the screen, or input came in, within idleAfter seconds): when
// presenting waits for the display's refresh the present paces the loop, otherwise frames are
// held to the engine's cap (Engine::MaxFps). A driver that claims vsync but returns from
// presents at once (a virtual X server) is caught by timing back-to-back drawn frames, and gets
// the cap. Idle: the loop naps until input arrives, a timed call is due, or napMax passes, and
// the frames it then runs are not drawn unless something changed.
class FramePacer {
 public:
  struct Settings {
    bool idle = true;         // nap when nothing changes (off for scripted runs)
    double idleAfter = 0.5;   // seconds without a change or input before napping
    double napMax = 0.1;      // longest nap; also how late a change nobody announced can show
  };

  // What to do after a frame: wait until `seconds` from now, waking early on input if napping.
  struct Plan {
    double seconds = 0.0;
    bool napping = false;
  };
  // What the pacer learns about one finished frame.
  struct Frame {
    double now;                   // seconds, any steady origin
    bool drew;                    // the screen changed
    bool inputBusy;               // input arrived or a press or touch is held
    std::optional<double> timerIn;  // seconds until the earliest timed call
    int maxFps;                   // the cap (0: none)
    bool vsync;                   // the driver says presents wait for the refresh
    int refreshRate;              // Hz, 0 when unknown
  };

  FramePacer() = default;
  explicit FramePacer(Settings settings) : settings_(settings) {}

  // After Engine::RunFrame: waits as planned (on the engine's back end for naps).
  void AfterFrame(Engine& engine);
  // The decision alone, for a frame that ended at f.now.
  Plan Decide(const Frame& f);
  // Whether presents were found not to wait for the display after all.
  bool VsyncDisproved() const { return vsyncDisproved_; }

 private:
  static constexpr int kVsyncSamples = 30;

  Settings settings_;
  double lastActive_ = -1e9;
  double deadline_ = -1e9;
  double lastDrawnAt_ = -1e9;
  bool lastWaited_ = true;
  bool vsyncDisproved_ = false;
  std::vector<double> intervals_;
};

}  // namespace engine
