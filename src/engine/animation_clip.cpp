/*
 * Turns JSON into read-only clips and samples their tracks at a given time. LoadFromFile reads the
 * text, FromJsonText parses it and FromJson checks and copies the fields; a failure at any stage
 * gives null and a message. Loading sorts the keys of a track by time, and sampling depends on
 * that because it finds keys by binary search. Sampling changes nothing in the clip, so several
 * animators can share one.
 */
#include "engine/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

struct PropertyEntry {
  const char* name;
  AnimationClip::Property property;
};
// Serves both directions: FromJson searches it by name, PropertyName by value. A property without
// a row can't be loaded and is printed as "?".
constexpr PropertyEntry kProperties[] = {
    {"position.x", AnimationClip::Property::PositionX}, {"position.y", AnimationClip::Property::PositionY},
    {"position.z", AnimationClip::Property::PositionZ}, {"rotation", AnimationClip::Property::Rotation},
    {"scale.x", AnimationClip::Property::ScaleX},       {"scale.y", AnimationClip::Property::ScaleY},
    {"color.r", AnimationClip::Property::ColorR},       {"color.g", AnimationClip::Property::ColorG},
    {"color.b", AnimationClip::Property::ColorB},       {"color.a", AnimationClip::Property::ColorA},
    {"active", AnimationClip::Property::Active},        {"sprite", AnimationClip::Property::Sprite},
};

// The type test must come first, since get<double> throws on a non-number and loading promises not
// to throw.
bool IsFiniteNumber(const nlohmann::json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

// Index of the last key at or before `time` (0 when time precedes every key).
size_t KeyAtOrBefore(const std::vector<AnimationClip::Key>& keys, float time) {
  // upper_bound gives the first key after `time`, so the wanted one is just before it. With keys
  // at 0, 0.5 and 1, time 0.5 lands on index 2 and yields 1. Among keys with equal times the last
  // is chosen.
  auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimationClip::Key& k) { return t < k.time; });
  return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

}  // namespace

const char* AnimationClip::PropertyName(Property p) {
  for (const auto& e : kProperties)
    if (e.property == p) return e.name;
  return "?";
}

// Fills a clip of its own and returns it only when everything has passed, so a caller never sees a
// half-loaded one. Each value's type is tested before its get, which would throw on a mismatch.
std::shared_ptr<const AnimationClip> AnimationClip::FromJson(const nlohmann::json& json, std::string& error) {
  error.clear();
  if (!json.is_object()) {
    error = "clip: not a JSON object";
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  auto name = json.find("name");
  if (name == json.end() || !name->is_string() || name->get<std::string>().empty()) {
    error = "clip: \"name\" must be a non-empty string";
    return nullptr;
  }
  clip->name = name->get<std::string>();
  const std::string where = "clip '" + clip->name + "': ";
  auto length = json.find("length");
  if (length == json.end() || !IsFiniteNumber(*length) || length->get<double>() <= 0.0) {
    error = where + "\"length\" must be a number > 0";
    return nullptr;
  }
  clip->length = length->get<float>();
  auto loop = json.find("loop");
  if (loop != json.end()) {
    if (!loop->is_boolean()) {
      error = where + "\"loop\" must be true or false";
      return nullptr;
    }
    clip->loop = loop->get<bool>();
  }
  auto tracks = json.find("tracks");
  if (tracks == json.end() || !tracks->is_array()) {
    error = where + "\"tracks\" must be an array";
    return nullptr;
  }
  for (size_t i = 0; i < tracks->size(); ++i) {
    const nlohmann::json& tj = (*tracks)[i];
    const std::string at = where + "track " + std::to_string(i) + ": ";
    if (!tj.is_object()) {
      error = at + "not an object";
      return nullptr;
    }
    Track track;
    auto path = tj.find("path");
    if (path != tj.end() && !path->is_string()) {
      error = at + "\"path\" must be a string";
      return nullptr;
    }
    // Without a path the field stays empty, which the animator takes as its own node.
    if (path != tj.end()) track.path = path->get<std::string>();
    auto prop = tj.find("property");
    if (prop == tj.end() || !prop->is_string()) {
      error = at + "\"property\" must be a string";
      return nullptr;
    }
    const std::string propName = prop->get<std::string>();
    auto entry = std::find_if(std::begin(kProperties), std::end(kProperties), [&](const PropertyEntry& e) { return propName == e.name; });
    if (entry == std::end(kProperties)) {
      error = at + "unknown property \"" + propName + "\"";
      return nullptr;
    }
    track.property = entry->property;
    auto keys = tj.find("keys");
    if (keys == tj.end() || !keys->is_array() || keys->empty()) {
      error = at + "\"keys\" must be a non-empty array";
      return nullptr;
    }
    for (size_t k = 0; k < keys->size(); ++k) {
      const nlohmann::json& kj = (*keys)[k];
      const std::string kat = at + "key " + std::to_string(k) + ": ";
      if (!kj.is_object()) {
        error = kat + "not an object";
        return nullptr;
      }
      auto time = kj.find("time");
      // The length was rounded to float while the time is compared as a double, so the margin lets
      // a key sit on the very end: a length of 0.7 is stored as about 0.69999999, and a key at 0.7
      // would otherwise be refused.
      if (time == kj.end() || !IsFiniteNumber(*time) || time->get<double>() < 0.0 ||
          time->get<double>() > clip->length + 1e-6) {
        error = kat + "\"time\" must be a number within [0, length]";
        return nullptr;
      }
      Key key;
      key.time = time->get<float>();
      auto value = kj.find("value");
      if (value == kj.end()) {
        error = kat + "\"value\" is missing";
        return nullptr;
      }
      if (track.property == Property::Sprite) {
        if (!value->is_string()) {
          error = kat + "a sprite value must be an image path string";
          return nullptr;
        }
        key.sprite = value->get<std::string>();
      } else if (track.property == Property::Active) {
        // Any non-zero number counts as on: 0.3 is stored as 1, so it passes the animator's 0.5
        // threshold.
        if (value->is_boolean())
          key.value = value->get<bool>() ? 1.0f : 0.0f;
        else if (IsFiniteNumber(*value))
          key.value = value->get<double>() != 0.0 ? 1.0f : 0.0f;
        else {
          error = kat + "an active value must be true or false";
          return nullptr;
        }
      } else {
        if (!IsFiniteNumber(*value)) {
          error = kat + "value must be a number";
          return nullptr;
        }
        key.value = value->get<float>();
      }
      track.keys.push_back(std::move(key));
    }
    // Stable, so keys with the same time keep their file order and can form a jump: with 0 at 0 s,
    // 10 and then 30 at 0.5 s, and 30 at 1 s, the value climbs towards 10 and is 30 from 0.5 s on.
    std::stable_sort(track.keys.begin(), track.keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    clip->tracks.push_back(std::move(track));
  }
  return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::FromJsonText(const std::string& text, std::string& error) {
  // With exceptions off, a syntax error comes back as a discarded value.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    error = "clip: not valid JSON";
    return nullptr;
  }
  return FromJson(json, error);
}

std::shared_ptr<const AnimationClip> AnimationClip::LoadFromFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "clip: cannot open " + path;
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto clip = FromJsonText(text.str(), error);
  if (!clip) error = path + ": " + error;
  return clip;
}

float AnimationClip::Evaluate(const Track& track, float time) {
  const auto& keys = track.keys;
  if (keys.empty()) return 0.0f;
  // The end values hold outside the keys. Past these two tests the time lies strictly between the
  // first and last key, so a following key exists.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const size_t i = KeyAtOrBefore(keys, time);
  const Key& a = keys[i];
  // Stepped values hold until the next key. Blending an active track from 1 at 0 s to 0 at 0.5 s
  // would give 0.2 at 0.4 s and switch the node off too early.
  if (IsStepped(track.property) || i + 1 >= keys.size()) return a.value;
  const Key& b = keys[i + 1];
  const float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  // From 0 at 0 s to 30 at 0.5 s, time 0.25 is half the span and gives 15.
  return a.value + (b.value - a.value) * ((time - a.time) / span);
}

const std::string& AnimationClip::EvaluateSprite(const Track& track, float time) {
  // Static because a reference is returned; an ordinary local would be gone by then.
  static const std::string none;
  if (track.keys.empty()) return none;
  return track.keys[KeyAtOrBefore(track.keys, time)].sprite;
}

}  // namespace engine
