/*
 * Plays one clip at a time on its own node and those below it. Play selects a state, resets the
 * clock and looks up the track targets; Advance, called from LateUpdate or by an owner, moves
 * time_ and lets Evaluate write the sampled values into the nodes. targets_ runs parallel to the
 * clip's tracks, so it must be rebuilt whenever clip_ changes.
 */
#include "engine/animator.h"

#include <cmath>

#include "engine/animatable_visual.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"

namespace engine {

void Animator::AddState(std::string name, std::shared_ptr<const AnimationClip> clip) {
  if (!clip) {
    LogWarning("Animator: state '" + name + "' has no clip; ignored");
    return;
  }
  // Compared before `name` is moved from. Replacing the current state restarts it, because clip_
  // and targets_ would otherwise still belong to the old clip.
  const bool replacesCurrent = name == current_;
  states_[std::move(name)] = std::move(clip);
  if (replacesCurrent) Play(current_, PlayMode::Restart);
}

void Animator::AddClip(std::shared_ptr<const AnimationClip> clip) {
  if (!clip) return;
  // Copied first, since the call below moves `clip` away.
  std::string name = clip->name;
  AddState(std::move(name), std::move(clip));
}

void Animator::Play(const std::string& state, PlayMode mode) {
  auto it = states_.find(state);
  if (it == states_.end()) {
    LogWarning("Animator on '" + (GetNode() ? GetNode()->Path() : std::string("?")) + "': no state '" + state + "'");
    return;
  }
  // Only a running state is left alone; a stopped or finished one starts again from 0.
  if (mode == PlayMode::Continue && state == current_ && clip_ == it->second && playing_) return;
  current_ = state;
  clip_ = it->second;
  time_ = 0.0;
  playing_ = true;
  finished_ = false;
  fresh_ = true;
  ResolveTargets();
}

void Animator::Stop() { playing_ = false; }

float Animator::NormalizedTime() const {
  if (!clip_ || clip_->length <= 0.0f) return 0.0f;
  return static_cast<float>(time_ / clip_->length);
}

void Animator::ResolveTargets() {
  targets_.clear();
  if (!clip_) return;
  Node* root = GetNode();
  for (const auto& track : clip_->tracks) {
    Node* target = track.path.empty() ? root : root->Find(track.path);
    if (!target) {
      const std::string key = clip_->name + "|" + track.path;
      // insert reports true only for a new entry, so replaying the state doesn't log the same gap
      // again.
      if (reportedMissing_.insert(key).second)
        LogWarning("Animator on '" + root->Path() + "': clip '" + clip_->name + "' has no node '" + track.path + "'; track skipped");
    }
    // A null target is stored too, keeping index i matched to track i.
    targets_.emplace_back(target);
  }
}

void Animator::LateUpdate() { Advance(GetEngine().GetClock().DeltaTimeExact()); }

void Animator::Advance(double seconds) {
  if (!clip_ || !playing_) return;
  if (fresh_) {
    fresh_ = false;
  } else {
    time_ += seconds * speed;
    // Negative speed plays backwards: at -0.5 s a loop of 2 s continues from 1.5 s, while a
    // non-looping clip stays at 0.
    if (time_ < 0.0) time_ = clip_->loop ? std::fmod(time_, static_cast<double>(clip_->length)) + clip_->length : 0.0;
  }
  const bool reachedEnd = !clip_->loop && time_ >= clip_->length;
  if (reachedEnd) time_ = clip_->length;
  Evaluate();
  if (reachedEnd && !finished_) {
    // Set before the callback, which may call Play; doing it afterwards would stop the state just
    // started.
    finished_ = true;
    playing_ = false;
    if (onEnd_) {
      auto callback = onEnd_;  // the callback may replace itself or play another state
      callback(current_);
    }
  }
}

void Animator::Evaluate() {
  if (!clip_) return;
  float t = static_cast<float>(time_);
  // Wraps a copy, so NormalizedTime can count runs: at 2.5 s a 1 s loop samples 0.5 s.
  if (clip_->loop && clip_->length > 0.0f) t = static_cast<float>(std::fmod(time_, static_cast<double>(clip_->length)));
  const bool wasOn = IsActiveAndEnabled();
  for (size_t i = 0; i < clip_->tracks.size() && i < targets_.size(); ++i) {
    const AnimationClip::Track& track = clip_->tracks[i];
    Node* n = targets_[i].Get();
    if (!n && !track.path.empty()) {
      // The target may have been rebuilt (a body swapped under an avatar): look again.
      n = GetNode()->Find(track.path);
      targets_[i] = n;
    }
    if (!n) continue;
    using P = AnimationClip::Property;
    if (track.property == P::Sprite) {
      if (auto* visual = n->GetComponent<AnimatableVisual>()) visual->SetSpritePath(AnimationClip::EvaluateSprite(track, t));
      continue;
    }
    const float v = AnimationClip::Evaluate(track, t);
    // Reads the current vectors so that a track changes one component and keeps what the others
    // set.
    Vec3 p = n->LocalPosition();
    Vec2 s = n->LocalScale();
    switch (track.property) {
      case P::PositionX: p.x = v; n->SetLocalPosition(p); break;
      case P::PositionY: p.y = v; n->SetLocalPosition(p); break;
      case P::PositionZ: p.z = v; n->SetLocalPosition(p); break;
      case P::Rotation: n->SetLocalRotation(v); break;
      case P::ScaleX: s.x = v; n->SetLocalScale(s); break;
      case P::ScaleY: s.y = v; n->SetLocalScale(s); break;
      case P::Active: n->SetActive(v >= 0.5f); break;
      case P::ColorR:
      case P::ColorG:
      case P::ColorB:
      case P::ColorA:
        if (auto* visual = n->GetComponent<AnimatableVisual>()) {
          Color c = visual->GetTint();
          // Relies on the four colour properties being declared in a row: ColorB minus ColorR
          // gives channel 2.
          c.Channel(static_cast<int>(track.property) - static_cast<int>(P::ColorR)) = v;
          visual->SetTint(c);
        }
        break;
      case P::Sprite: break;
    }
    // An active track may have switched this very animator off; stop touching the rest. (One
    // stepped by its owner while off, through Advance, goes on.)
    if (wasOn && !IsActiveAndEnabled()) break;
  }
}

}  // namespace engine
