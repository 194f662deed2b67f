/*
 * Plays one named clip at a time on a control's scale, alpha or position. Play resolves the name
 * through Lookup, ends the running clip and applies the first pose; Update turns elapsed time into
 * a position within the clip, and Apply eases it and writes it to the node. Finish applies the end
 * pose and then runs the callback.
 */
#include "engine/ui_animation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_canvas.h"

namespace engine {
namespace {

UIAnimationClip Clip(UIAnimationClip::Property p, Vec2 from, Vec2 to, float duration, Ease ease, int loops = 1, bool pingPong = false) {
  UIAnimationClip c;
  c.property = p;
  c.from = from;
  c.to = to;
  c.duration = duration;
  c.ease = ease;
  c.loops = loops;
  c.pingPong = pingPong;
  return c;
}

}  // namespace

// Fills in the built-in clips by assignment, so a clip added under one of these names before Awake
// is replaced.
void UIAnimation::Awake() {
  using P = UIAnimationClip::Property;
  clips_["pop"] = Clip(P::Scale, {0.5f, 0.5f}, {1.0f, 1.0f}, 0.3f, Ease::OutBack);
  clips_["bump"] = Clip(P::Scale, {1.0f, 1.0f}, {1.2f, 1.2f}, 0.12f, Ease::OutQuad, 1, true);
  clips_["blink"] = Clip(P::Alpha, {1.0f, 0.0f}, {0.3f, 0.0f}, 0.4f, Ease::InOutQuad, 0, true);
  clips_["fadeIn"] = Clip(P::Alpha, {0.0f, 0.0f}, {1.0f, 0.0f}, 0.25f, Ease::Linear);
  clips_["fadeOut"] = Clip(P::Alpha, {1.0f, 0.0f}, {0.0f, 0.0f}, 0.25f, Ease::Linear);
}

// Registered clips are searched first, so adding one named "slideInLeft" overrides the computed
// slide.
bool UIAnimation::Lookup(const std::string& name, UIAnimationClip* out) const {
  if (auto it = clips_.find(name); it != clips_.end()) {
    *out = it->second;
    return true;
  }
  // Slides go one canvas size, which is only known when they start.
  static const std::pair<const char*, Vec2> kSlides[] = {
      {"Left", {-1, 0}}, {"Right", {1, 0}}, {"Top", {0, 1}}, {"Bottom", {0, -1}}};
  for (const auto& [side, dir] : kSlides) {
    const bool in = name == std::string("slideIn") + side, outSlide = name == std::string("slideOut") + side;
    if (!in && !outSlide) continue;
    const Canvas* canvas = GetNode()->GetComponentInParent<Canvas>();
    const Vec2 size = canvas ? canvas->Size() : Vec2{static_cast<float>(GetEngine().ScreenWidth()), static_cast<float>(GetEngine().ScreenHeight())};
    // On a canvas 800 wide, "Left" gives (-800, 0): sliding in runs from there to zero, sliding
    // out the other way.
    const Vec2 away{dir.x * size.x, dir.y * size.y};
    *out = Clip(UIAnimationClip::Property::Offset, in ? away : Vec2{}, in ? Vec2{} : away, 0.35f, Ease::OutQuad);
    return true;
  }
  return false;
}

bool UIAnimation::Play(const std::string& name, std::function<void()> onComplete) {
  UIAnimationClip clip;
  if (!Lookup(name, &clip)) return false;
  if (playing_) Finish();
  // Recorded only once: after a slide out the control sits away from its place, and reading it
  // again would make that the resting point.
  if (clip.property == UIAnimationClip::Property::Offset && !hasRest_)
    if (auto* rt = GetComponent<RectTransform>()) {
      restPosition_ = rt->anchoredPosition;
      hasRest_ = true;
    }
  clip_ = clip;
  current_ = name;
  elapsed_ = 0.0f;
  playing_ = true;
  onComplete_ = std::move(onComplete);
  Apply(0.0f);
  return true;
}

void UIAnimation::Finish() {
  if (!playing_) return;
  // A ping-pong clip ends at its from value, others at their to value.
  Apply(clip_.pingPong ? 0.0f : 1.0f);
  playing_ = false;
  // State is cleared before the callback runs, so it can call Play without finishing this clip
  // twice.
  auto done = std::move(onComplete_);
  onComplete_ = nullptr;
  if (done) done();
}

void UIAnimation::Update() {
  if (!playing_) return;
  elapsed_ += GetEngine().DeltaTime();
  // Guards the division below, and ends even an endless clip.
  if (clip_.duration <= 0.0f) {
    Finish();
    return;
  }
  const float legs = elapsed_ / clip_.duration;
  const int leg = static_cast<int>(std::floor(legs));
  const int perLoop = clip_.pingPong ? 2 : 1;
  if (clip_.loops > 0 && leg >= clip_.loops * perLoop) {
    Finish();
    return;
  }
  // "bump" lasts 0.12 each way: at 0.15 legs is 1.25, so leg is 1 and frac 0.25, and the way back
  // applies 0.75. At leg 2 it has finished.
  const float frac = legs - static_cast<float>(leg);
  Apply(clip_.pingPong && leg % 2 == 1 ? 1.0f - frac : frac);
}

void UIAnimation::Apply(float t) {
  const float k = ApplyEase(clip_.ease, t);
  // k may pass 1 with an overshooting ease, so alpha is clamped below while scale and offset are
  // not.
  const Vec2 v = clip_.from + (clip_.to - clip_.from) * k;
  switch (clip_.property) {
    case UIAnimationClip::Property::Scale:
      GetNode()->SetLocalScale(v);
      break;
    case UIAnimationClip::Property::Alpha: {
      auto* group = GetComponent<CanvasGroup>();
      if (!group) group = GetNode()->AddComponent<CanvasGroup>();
      group->alpha = std::clamp(v.x, 0.0f, 1.0f);
      break;
    }
    case UIAnimationClip::Property::Offset:
      if (auto* rt = GetComponent<RectTransform>()) rt->anchoredPosition = restPosition_ + v;
      break;
  }
}

}  // namespace engine
