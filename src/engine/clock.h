// Frame clocks: the real one for the app, a manual one that tests and scripted runs advance.
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

// The app's running clock. Time() is the time at the start of the current frame; everything
// timed (Invoke, animators, tweens) reads it, so a frame sees one consistent instant.
class Clock {
 public:
  virtual ~Clock() = default;
  // Called by the engine once at the start of every frame.
  virtual void Tick() = 0;

  double Time() const { return time_; }
  float DeltaTime() const { return static_cast<float>(deltaTime_); }
  double DeltaTimeExact() const { return deltaTime_; }
  uint64_t FrameCount() const { return frameCount_; }
  // Seconds since the clock was made, stalls included (Time() caps them); for time-outs that
  // must count time spent in the background. A manual clock reports Time().
  virtual double RealTimeSinceStartup() const { return time_; }

 protected:
  void Step(double dt) {
    deltaTime_ = dt;
    time_ += dt;
    ++frameCount_;
  }

 private:
  double time_ = 0.0;
  double deltaTime_ = 0.0;
  uint64_t frameCount_ = 0;
};

// Wall clock. A long stall (window dragged, debugger) counts as at most kMaxDelta so timers and
// animation do not leap.
class RealClock : public Clock {
 public:
  static constexpr double kMaxDelta = 1.0 / 3.0;
  void Tick() override;
  double RealTimeSinceStartup() const override;

 private:
  std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
  bool started_ = false;
  std::chrono::steady_clock::time_point last_;
};

// Time moves only when told: Advance(s) sets the next frame's deltaTime. With a step, a frame
// that nobody advanced moves by that step (scripted headless runs at a fixed rate).
class ManualClock : public Clock {
 public:
  explicit ManualClock(double step = 0.0) : step_(step) {}
  void Advance(double seconds) {
    if (seconds > 0) pending_ += seconds;
  }
  void SetStep(double step) { step_ = step; }
  void Tick() override;

 private:
  double step_;
  double pending_ = 0.0;
};

}  // namespace engine
