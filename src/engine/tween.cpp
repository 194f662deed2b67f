/*
 * Drives one value of a node from a start to a target over time. The factories read the node's
 * current value as the start and attach the tween as a component; Update then adds up frame time
 * and ApplyAt writes the eased value. The last step writes the target itself, destroys the tween
 * and then runs the callback. A factory does not cancel a tween already running on the same
 * channel; call CancelAll first to replace it.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/node.h"

namespace engine {

Tween::Tween(Channel channel, Vec3 from, Vec3 to, float duration, Ease ease, std::function<void()> onComplete)
    : channel_(channel), from_(from), to_(to), duration_(duration), ease_(ease), onComplete_(std::move(onComplete)) {}

Tween* Tween::MoveTo(Node* node, Vec3 target, float duration, Ease ease, std::function<void()> onComplete) {
  if (!node || !node->IsAlive()) return nullptr;
  return node->AddComponent<Tween>(Channel::Position, node->LocalPosition(), target, duration, ease, std::move(onComplete));
}

Tween* Tween::MoveToWorld(Node* node, Vec3 target, float duration, Ease ease, std::function<void()> onComplete) {
  if (!node || !node->IsAlive()) return nullptr;
  return node->AddComponent<Tween>(Channel::WorldPosition, node->Position(), target, duration, ease, std::move(onComplete));
}

Tween* Tween::ScaleTo(Node* node, Vec2 target, float duration, Ease ease, std::function<void()> onComplete) {
  if (!node || !node->IsAlive()) return nullptr;
  return node->AddComponent<Tween>(Channel::Scale, Vec3(node->LocalScale()), Vec3(target), duration, ease, std::move(onComplete));
}

Tween* Tween::RotateTo(Node* node, float degrees, float duration, Ease ease, std::function<void()> onComplete) {
  if (!node || !node->IsAlive()) return nullptr;
  // The angle travels in x. It is blended as a plain number, so from 350 to 10 it turns back
  // through 180, not 20 degrees forward.
  return node->AddComponent<Tween>(Channel::Rotation, Vec3(node->LocalRotation(), 0.0f), Vec3(degrees, 0.0f), duration, ease,
                                   std::move(onComplete));
}

void Tween::CancelAll(Node* node) {
  if (!node) return;
  for (Tween* t : node->GetComponents<Tween>()) t->Cancel();
}

void Tween::CancelAll(Node* node, Channel channel) {
  if (!node) return;
  for (Tween* t : node->GetComponents<Tween>())
    if (t->channel_ == channel) t->Cancel();
}

// A zero or negative duration counts as finished, so the first Update lands on the target.
float Tween::Progress() const { return duration_ > 0.0f ? std::clamp(elapsed_ / duration_, 0.0f, 1.0f) : 1.0f; }

void Tween::ApplyAt(float t) {
  Node* n = GetNode();
  const Vec3 v = Vec3::Lerp(from_, to_, ApplyEase(ease_, t));
  switch (channel_) {
    case Channel::Position: n->SetLocalPosition(v); break;
    case Channel::WorldPosition: n->SetPosition(v); break;
    case Channel::Scale: n->SetLocalScale(v.xy()); break;
    case Channel::Rotation: n->SetLocalRotation(v.x); break;
  }
}

void Tween::Update() {
  elapsed_ += GetEngine().DeltaTime();
  const float t = Progress();
  // With a duration of 0.5 and frames of 0.2, progress is 0.4, then 0.8, then 1.2 clamped to 1,
  // which takes the landing path below.
  if (t < 1.0f) {
    ApplyAt(t);
    return;
  }
  // Land exactly on the target whatever the easing did on the way.
  const Vec3 target = to_;
  switch (channel_) {
    case Channel::Position: GetNode()->SetLocalPosition(target); break;
    case Channel::WorldPosition: GetNode()->SetPosition(target); break;
    case Channel::Scale: GetNode()->SetLocalScale(target.xy()); break;
    case Channel::Rotation: GetNode()->SetLocalRotation(target.x); break;
  }
  // The callback is moved into a local and runs last: no member is touched after it, whatever it
  // does to the node or its tweens.
  auto done = std::move(onComplete_);
  Destroy();
  if (done) done();
}

}  // namespace engine
