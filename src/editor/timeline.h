// Timeline: the keyframe strip with its playhead, and the clock of playback; with its marker,
// playhead and counter pieces.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/handle.h"

namespace engine {
class Node;
class Text;
class UIImage;
}  // namespace engine
class FilmMakerUI;

// One keyframe on the strip; display only.
class KeyFrameUI : public engine::Component {
 public:
  engine::UIImage* image = nullptr;  // configured
  void Ínit() {}
};

// The playhead; display only.
class KeyframeMarker : public engine::Component {};

// The counter beside the stage: active keyframe / keyframes (how many more may be added).
class TimelineInSceneUI : public engine::Component {
 public:
  engine::Text* field = nullptr;  // configured

  void Init() { RefreshField(0); }
  void RefreshField(int sceneID);
  // "3/5 (20)": keyframe 3 of 5 with a limit of 25.
  static std::string CounterText(int sceneID, int total, int maxKeyframes);
};

class Timeline : public engine::Component {
 public:
  // A keyframe never lasts less than this: the fastest speed with the default base would
  // otherwise last 0 s, and a film stored at that speed could never be watched.
  static constexpr float kMinKeyframeDuration = 0.5f;
  // One frame never moves the clock by more than this: a stall (a window being dragged) must
  // not skip keyframes or end the film early.
  static constexpr float kMaxFrameTime = 0.25f;

  // Configured.
  FilmMakerUI* filmMakerUI = nullptr;
  engine::NodeBuilder keyframe;
  engine::Node* container = nullptr;
  KeyframeMarker* keyFrameMarker = nullptr;
  float total_x_marker = 407.0f;

  std::vector<engine::Ref<KeyFrameUI>> all;
  float timer = 0.0f;
  float totalTimer = 0.0f;
  float keyframe_duration = 2.0f;
  int activeAnimatedKeyframeID = 1;

  void Reset();
  void ChangeSpeed(int speed);
  void AddNewKeyframe();
  void RemoveKeyframe();
  void JumpTo(int keyframeId);
  void InitPlaying();
  void OnUpdate();
  // The same step with a given frame time (OnUpdate uses the engine's).
  void Advance(float frameSeconds);

  int MarkerCount() const { return static_cast<int>(all.size()); }
  float PlayheadX() const;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void SetPosition();
  void PlaceMarker(float x);  // the playhead's x; its y stays
  void CheckToNextAnimatedKeyframe();
  bool subscribed_ = false;
};
