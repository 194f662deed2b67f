// AnimationClip: keyframed tracks of node properties and sprite swaps, loaded from JSON data.
//
// File format (JSON object, one clip per file, under assets/):
//   {
//     "name":   "walk",            string, required, not empty
//     "length": 1.0,               seconds, required, > 0
//     "loop":   true,              optional, default false
//     "tracks": [                  required (may be empty)
//       { "path": "body/arm_l",    node path relative to the animated root; "" is the root itself
//         "property": "rotation",  one of the properties below
//         "keys": [ {"time": 0.0, "value": 0}, {"time": 0.5, "value": 30} ] }   at least one key
//     ]
//   }
// Properties and their key values:
//   position.x position.y position.z rotation scale.x scale.y      number, linear
//   color.r color.g color.b color.a                                 number 0..1, linear (tint)
//   active                                                          true/false (or 0/1), stepped
//   sprite                                                          image path string, stepped
// Keys may come in any order (they are sorted); times must lie in [0, length]. Before the first
// key a track holds the first value, after the last key the last value.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class AnimationClip {
 public:
  enum class Property {
    PositionX, PositionY, PositionZ, Rotation, ScaleX, ScaleY,
    ColorR, ColorG, ColorB, ColorA, Active, Sprite
  };
  struct Key {
    float time = 0.0f;
    float value = 0.0f;   // numbers, and 0/1 for active
    std::string sprite;   // sprite tracks
  };
  struct Track {
    std::string path;
    Property property = Property::PositionX;
    std::vector<Key> keys;  // sorted by time, never empty
  };

  std::string name;
  float length = 1.0f;
  bool loop = false;
  std::vector<Track> tracks;

  // nullptr with `error` set for bad data; never throws.
  static std::shared_ptr<const AnimationClip> FromJson(const nlohmann::json& json, std::string& error);
  static std::shared_ptr<const AnimationClip> FromJsonText(const std::string& text, std::string& error);
  static std::shared_ptr<const AnimationClip> LoadFromFile(const std::string& path, std::string& error);

  static bool IsStepped(Property p) { return p == Property::Active || p == Property::Sprite; }
  static const char* PropertyName(Property p);

  // Value of a numeric or bool track at `time` (clamped into the clip by the caller).
  static float Evaluate(const Track& track, float time);
  // Sprite path of a sprite track at `time`.
  static const std::string& EvaluateSprite(const Track& track, float time);
};

}  // namespace engine
