// UIAnimation: small on-demand animations of a control (scale pop, fade, slide), played by name.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/component.h"
#include "engine/ease.h"
#include "engine/math.h"

namespace engine {

struct UIAnimationClip {
  enum class Property { Scale, Alpha, Offset };
  Property property = Property::Scale;
  Vec2 from;          // Scale: node scale; Alpha: x is the alpha; Offset: canvas units from the
  Vec2 to;            //   control's resting anchoredPosition
  float duration = 0.25f;  // one way
  Ease ease = Ease::OutQuad;
  int loops = 1;          // 0: until stopped
  bool pingPong = false;  // each loop goes there and back, ending where it began
};

// Built in: "pop" (scale 0.5 -> 1, overshooting), "bump" (a quick swell and back), "blink"
// (alpha pulsing until stopped), "fadeIn", "fadeOut" (through a CanvasGroup, added when missing), "slideInLeft", "slideInRight", "slideInTop", "slideInBottom" and the
// matching "slideOut..." (one canvas width or height). Add registers more. Playing stops the
// one running (leaving its end state), and runs on the app's clock. Slides move from and to the
// anchoredPosition the control had when it first slid (SetRestPosition changes it).
class UIAnimation : public Component {
 public:
  void Add(const std::string& name, UIAnimationClip clip) { clips_[name] = clip; }
  // False (and nothing happens) for an unknown name.
  bool Play(const std::string& name, std::function<void()> onComplete = {});
  // Jumps the running animation to its end (a looping one to where it began).
  void Finish();
  // Same as Finish for a looping animation; stopping is how "until stopped" ends.
  void Stop() { Finish(); }
  bool IsPlaying() const { return playing_; }
  const std::string& Current() const { return current_; }
  void SetRestPosition(Vec2 p) {
    restPosition_ = p;
    hasRest_ = true;
  }

 protected:
  void Awake() override;
  void Update() override;

 private:
  bool Lookup(const std::string& name, UIAnimationClip* out) const;
  void Apply(float t);

  std::map<std::string, UIAnimationClip> clips_;
  UIAnimationClip clip_;
  std::string current_;
  bool playing_ = false;
  float elapsed_ = 0.0f;
  Vec2 restPosition_;
  bool hasRest_ = false;
  std::function<void()> onComplete_;
};

}  // namespace engine
