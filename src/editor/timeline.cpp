/*
 * Keeps the playhead of a film strip and turns elapsed time into keyframe changes. Reset rebuilds
 * one marker for each stored keyframe; Advance adds frame time, and SetPosition then either
 * announces the end or lets CheckToNextAnimatedKeyframe move on, and places the marker. Keyframe
 * ids start at 1, and the film's length is the marker count times keyframe_duration, computed in
 * JumpTo, so a jump must come before playing.
 */
#include "editor/timeline.h"

#include <algorithm>
#include <string>

#include "app/data.h"
#include "app/events.h"
#include "app/quillo_utils.h"
#include "app/settings.h"
#include "editor/film_maker_ui.h"
#include "editor/scenario.h"
#include "engine/node.h"
#include "engine/ui_canvas.h"
#include "engine/ui_text.h"
#include "film/scenes_data.h"

namespace {

ScenesData* Store() {
  Data* app = Data::Instance();
  return app ? app->scenesData : nullptr;
}

// Without app state the defaults of a fresh Settings apply, so the limit is never undefined.
int MaxKeyframes() {
  const Data* app = Data::Instance();
  return app && app->settings ? app->settings->maxKeyframes : Settings().maxKeyframes;
}

float BaseDuration() {
  const Data* app = Data::Instance();
  return app && app->settings ? app->settings->keyframe_duration : Settings().keyframe_duration;
}

}  // namespace

// The bracket holds the keyframes still free: scene 3 of 10 with a limit of 60 reads "3/10 (50)".
std::string TimelineInSceneUI::CounterText(int sceneID, int total, int maxKeyframes) {
  return std::to_string(sceneID) + "/" + std::to_string(total) + " (" + std::to_string(maxKeyframes - total) + ")";
}

void TimelineInSceneUI::RefreshField(int sceneID) {
  const ScenesData* store = Store();
  const int total = store ? store->GetTotalScenes() : 0;
  if (field) field->text = CounterText(sceneID, total, MaxKeyframes());
}

void Timeline::Start() {
  Reset();
  // Subscribed before the speed is announced, so this timeline takes the film's speed too.
  Events::OnLoadFilm.Add(this, &Timeline::Reset);
  Events::ChangeSpeed.Add(this, &Timeline::ChangeSpeed);
  subscribed_ = true;
  const ScenesData* store = Store();
  // Reset has already announced the speed, but before this timeline was subscribed. Speed 0, sent
  // when no film is open, leaves the base duration unchanged.
  Events::ChangeSpeed.Invoke(store && store->currentFilmData ? store->currentFilmData->speed : 0);
}

void Timeline::OnDestroy() {
  if (!subscribed_) return;
  Events::OnLoadFilm.Remove(this, &Timeline::Reset);
  Events::ChangeSpeed.Remove(this, &Timeline::ChangeSpeed);
  subscribed_ = false;
}

void Timeline::Reset() {
  ScenesData* store = Store();
  if (store && store->currentFilmData) Events::ChangeSpeed.Invoke(store->currentFilmData->speed);
  timer = 0.0f;
  totalTimer = 0.0f;
  PlaceMarker(0.0f);
  // Nodes and `all` are emptied together, before the refill, because MarkerCount would otherwise
  // include the old film's markers.
  QuilloUtils::RemoveAllChildsIn(container);
  all.clear();
  const int count = store ? store->GetTotalScenes() : 0;
  for (int i = 0; i < count; ++i) AddNewKeyframe();
}

void Timeline::ChangeSpeed(int speed) {
  if (filmMakerUI) filmMakerUI->OnTimelinePlay(false);
  // Speed is subtracted in seconds: a base of 3 at speed 1 gives 2. The lower bound keeps a high
  // speed from making the duration zero or negative.
  keyframe_duration = std::max(kMinKeyframeDuration, BaseDuration() - static_cast<float>(speed));
}

void Timeline::AddNewKeyframe() {
  if (!keyframe || !container) {
    all.emplace_back();  // the count is what matters; a strip without art still counts
    return;
  }
  engine::Node* node = keyframe(GetEngine(), container);
  if (!node) return;
  node->SetParent(container, false);
  node->SetLocalScale(engine::Vec2(1.0f, 1.0f));
  node->SetLocalPosition(engine::Vec3(0.0f, 0.0f, 0.0f));
  all.emplace_back(node->GetComponent<KeyFrameUI>());
}

void Timeline::RemoveKeyframe() {
  if (!all.empty()) all.erase(all.begin());
  if (container && container->ChildCount() > 0) container->GetChild(0)->Destroy();
}

void Timeline::JumpTo(int keyframeId) {
  activeAnimatedKeyframeID = keyframeId;
  // With 2 s a keyframe and 5 markers, a jump to 3 sets the timer to 4 of 10.
  timer = keyframe_duration * static_cast<float>(keyframeId - 1);
  totalTimer = keyframe_duration * static_cast<float>(MarkerCount());
  SetPosition();
}

// The stage is emptied first, so that keyframe 1 is not laid over what was showing.
void Timeline::InitPlaying() {
  if (Scenario* stage = Scenario::Instance()) stage->ResetScenario();
  JumpTo(1);
  if (filmMakerUI) filmMakerUI->JumpTo(1);
}

void Timeline::OnUpdate() { Advance(GetEngine().DeltaTime()); }

void Timeline::Advance(float frameSeconds) {
  // A long stall counts as kMaxFrameTime at most, so playback resumes where it paused instead of
  // leaping ahead.
  timer += std::clamp(frameSeconds, 0.0f, kMaxFrameTime);
  SetPosition();
}

float Timeline::PlayheadX() const {
  if (!keyFrameMarker) return 0.0f;
  const auto* rt = keyFrameMarker->GetComponent<engine::RectTransform>();
  return rt ? rt->anchoredPosition.x : keyFrameMarker->GetNode()->LocalPosition().x;
}

void Timeline::SetPosition() {
  float x = 0.0f;
  // The end is checked first: the length may be 0 (no markers yet), and nothing divides by it
  // then.
  if (timer >= totalTimer && activeAnimatedKeyframeID >= MarkerCount()) {
    // Time alone does not end the film: the last keyframe must be active too, otherwise the other
    // branch steps forward first. With no markers, JumpTo(1) ends at once, as 0 >= 0 and 1 >= 0.
    Events::OnTimelinePlay.Invoke(false);
    Events::OnMovieOver.Invoke();
    x = total_x_marker;
  } else {
    CheckToNextAnimatedKeyframe();
    x = totalTimer > 0.0f ? std::min(timer, totalTimer) * total_x_marker / totalTimer : 0.0f;
  }
  PlaceMarker(x);
}

void Timeline::PlaceMarker(float x) {
  if (!keyFrameMarker) return;
  if (auto* rt = keyFrameMarker->GetComponent<engine::RectTransform>()) {
    rt->anchoredPosition.x = x;
  } else {
    engine::Node* n = keyFrameMarker->GetNode();
    const engine::Vec3 p = n->LocalPosition();
    n->SetLocalPosition(engine::Vec3(x, p.y, p.z));
  }
}

void Timeline::CheckToNextAnimatedKeyframe() {
  const int k = activeAnimatedKeyframeID;
  // Keyframe k lasts until k durations have passed: at 2 s each, keyframe 2 gives way at 4. One
  // call moves one keyframe at most, so none is skipped.
  if (timer < keyframe_duration * static_cast<float>(k)) return;
  activeAnimatedKeyframeID = k + 1;
  if (filmMakerUI) filmMakerUI->JumpTo(k + 1);
}
