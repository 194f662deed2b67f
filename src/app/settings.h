// Settings: the app's tuning values, read from config/settings.json with built-in defaults.
#pragma once

#include <filesystem>
#include <string>

#include "engine/component.h"
#include "engine/math.h"

class Settings : public engine::Component {
 public:
  float keyframe_duration = 2.0f;
  int initialScore = 499;
  int scoreAddStep = 1;
  int maxKeyframes = 25;
  // Frames per second at most in a window whose driver has no vsync (0: no cap).
  int maxFps = 60;
  engine::Color button_add_bg_color{0.33f, 0.75f, 0.36f, 1.0f};
  engine::Color button_close_bg_color{0.90f, 0.33f, 0.30f, 1.0f};
  engine::Color button_ok_bg_color{0.25f, 0.60f, 0.95f, 1.0f};
  engine::Color button_idle{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Color button_active{1.0f, 0.84f, 0.25f, 1.0f};

  // Reads the values present in the file; absent or ill-typed members keep their defaults.
  // False (with a log line) when the file is missing or not a JSON object.
  bool LoadFrom(const std::filesystem::path& file);
};
