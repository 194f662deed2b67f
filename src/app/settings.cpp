/*
 * Overlays the values of a JSON file on the defaults set in the header. Each reader writes to its
 * output only after the type check has passed, so a partial file is valid and one bad member does
 * not affect the others.
 */
#include "app/settings.h"

#include "platform/data_folder.h"
#include "platform/json.h"
#include "platform/log.h"

namespace {

void ReadFloat(const platform::Json& j, const char* key, float& out) {
  const platform::Json* v = platform::GetMember(j, key);
  if (v && v->is_number()) out = v->get<float>();
}

// A value written as 25.0 counts as a float, not an integer, and is ignored.
void ReadInt(const platform::Json& j, const char* key, int& out) {
  const platform::Json* v = platform::GetMember(j, key);
  if (v && v->is_number_integer()) out = v->get<int>();
}

// Three channels are enough: [0.2, 0.4, 0.6] gets alpha 1. The colour is built in a local copy, so
// a bad channel halfway leaves out untouched.
void ReadColor(const platform::Json& j, const char* key, engine::Color& out) {
  const platform::Json* v = platform::GetMember(j, key);
  if (!v || !v->is_array() || v->size() < 3 || v->size() > 4) return;
  engine::Color c{1, 1, 1, 1};
  for (size_t i = 0; i < v->size(); ++i) {
    if (!(*v)[i].is_number()) return;
    c.Channel(static_cast<int>(i)) = (*v)[i].get<float>();
  }
  out = c;
}

}  // namespace

bool Settings::LoadFrom(const std::filesystem::path& file) {
  std::string error;
  auto text = platform::ReadFile(file, &error);
  if (!text) {
    platform::Log::Warning("Settings: " + file.string() + " not read (" + error + "); defaults apply");
    return false;
  }
  auto json = platform::ParseJson(*text, &error);
  if (!json || !json->is_object()) {
    platform::Log::Warning("Settings: " + file.string() + " is not a JSON object; defaults apply");
    return false;
  }
  ReadFloat(*json, "keyframe_duration", keyframe_duration);
  ReadInt(*json, "initialScore", initialScore);
  ReadInt(*json, "scoreAddStep", scoreAddStep);
  ReadInt(*json, "maxKeyframes", maxKeyframes);
  ReadInt(*json, "maxFps", maxFps);
  // Zero is kept because it means no cap; a negative value such as -1 becomes 60.
  if (maxFps < 0) maxFps = 60;
  ReadColor(*json, "button_add_bg_color", button_add_bg_color);
  ReadColor(*json, "button_close_bg_color", button_close_bg_color);
  ReadColor(*json, "button_ok_bg_color", button_ok_bg_color);
  ReadColor(*json, "button_idle", button_idle);
  ReadColor(*json, "button_active", button_active);
  return true;
}
