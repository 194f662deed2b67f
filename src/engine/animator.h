// Animator: plays named states (each an AnimationClip) on the nodes under its own node.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/animation_clip.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace engine {

class Node;

// Applies its clip in LateUpdate, after Update and timed calls, so a pose set by the clip wins
// over what scripts did this frame. The first frame of a state shows its time 0; later frames
// advance by deltaTime * speed. A track whose node is missing is skipped with one log line.
class Animator : public Component {
 public:
  enum class PlayMode { Continue, Restart };
  using EndCallback = std::function<void(const std::string& state)>;

  float speed = 1.0f;

  void AddState(std::string name, std::shared_ptr<const AnimationClip> clip);
  // A state named like the clip.
  void AddClip(std::shared_ptr<const AnimationClip> clip);
  bool HasState(const std::string& name) const { return states_.count(name) != 0; }
  // Starts the state. Continue: already playing that state keeps its time; Restart: from 0.
  // An unknown state is logged and ignored.
  void Play(const std::string& state, PlayMode mode = PlayMode::Continue);
  void Stop();  // keeps the current pose, stops advancing

  const std::string& CurrentState() const { return current_; }
  const AnimationClip* CurrentClip() const { return clip_.get(); }
  bool IsPlaying() const { return playing_; }
  // Time / length; keeps counting past 1 for a looping clip (1.5 = halfway through the 2nd run).
  float NormalizedTime() const;
  // True once a non-looping state has reached its end.
  bool IsFinished() const { return finished_; }
  // Called once when a non-looping state reaches its end.
  void SetOnEnd(EndCallback callback) { onEnd_ = std::move(callback); }

  // Applies the current state at its current time now (used by LateUpdate).
  void Evaluate();
  // Moves the state on by `seconds` (times speed) and applies it: what LateUpdate does with the
  // frame's time. Lets an owner step a controller that is not running (an off-screen portrait
  // stepped at its own rate).
  void Advance(double seconds);

 protected:
  void LateUpdate() override;

 private:
  void ResolveTargets();

  std::map<std::string, std::shared_ptr<const AnimationClip>> states_;
  std::shared_ptr<const AnimationClip> clip_;
  std::string current_;
  std::vector<Ref<Node>> targets_;  // one per track of clip_
  std::set<std::string> reportedMissing_;
  double time_ = 0.0;
  bool playing_ = false;
  bool finished_ = false;
  bool fresh_ = false;  // the state started this frame: show time 0 before advancing
  EndCallback onEnd_;
};

}  // namespace engine
