// ScriptPlayer: plays the input steps of a --script file through the engine (taps, drags,
// pinches, typed text, keys, waits, screenshots, a click from outside), one fixed frame at a time.
#pragma once

#include <string>
#include <vector>

#include "engine/frame_pacer.h"

namespace engine {
class Engine;
class ManualClock;
}

struct ScriptStep {
  int line = 0;
  std::string command;
  std::vector<double> numbers;
  std::string text;  // "type" text, "key" name, "screenshot" path, "mark" text
};

// Reads a script file; false with the reason (and its line) in `error` on any bad line.
bool ParseScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error);

// A number as the command line and scripts write it; false on anything else or not finite.
bool ParseNumber(const std::string& text, double* out);

class ScriptPlayer {
 public:
  static constexpr double kFrameStep = 1.0 / 60.0;

  // `paced`: in a window, frames keep to the frame cap (vsync) so scripted moves look like a
  // person's; a free-running window (real clock) also naps while nothing changes.
  ScriptPlayer(engine::Engine& engine, bool paced);

  void Frame();
  bool Quit() const;
  static int FramesFor(double seconds);
  // Saves the current frame as PNG; false (reported on stderr) when it cannot.
  bool Screenshot(const std::string& path);
  // Plays one step; false when it failed (an unknown key, an unwritable screenshot, no click).
  bool Run(const ScriptStep& step);
  // A line on stdout at once: "mark TEXT textures=N device_textures=N text_strings=N nodes=N"
  // (live pictures, those on the device, rendered texts kept, nodes). Benchmarks time
  // a run by these lines and watch the counts over a long session.
  void Mark(const std::string& text) const;

 private:
  // Runs frames, napping between them, until no HTTP answer is pending anywhere (or a real-time
  // limit passes); true when it had to wait.
  bool Settle();
  static constexpr int kSettleSeconds = 120;  // a hang guard: a loaded or sanitized server is slow
  class HeldClock {
   public:
    explicit HeldClock(engine::Engine& engine);
    ~HeldClock();
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;

   private:
    engine::ManualClock* clock_;
  };

  engine::Engine& engine_;
  bool paced_;
  engine::FramePacer pacer_;
};
