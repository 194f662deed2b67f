// Tween: moves, scales or turns one node's local value to a target over time, with easing.
#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/ease.h"
#include "engine/math.h"

namespace engine {

class Node;


// A tween is a component on the node it drives, created by the factories below. It starts from
// the value the node has when the tween is created, runs in Update on the app clock, lands
// exactly on the target, calls onComplete and removes itself. Cancel() stops it where it is
// without calling onComplete. Several tweens may drive different values of one node.
class Tween : public Component {
 public:
  enum class Channel { Position, WorldPosition, Scale, Rotation };

  static Tween* MoveTo(Node* node, Vec3 target, float duration, Ease ease = Ease::Linear,
                       std::function<void()> onComplete = {});
  // Drives the world position (the node keeps following it if its parent moves meanwhile).
  static Tween* MoveToWorld(Node* node, Vec3 target, float duration, Ease ease = Ease::Linear,
                            std::function<void()> onComplete = {});
  static Tween* ScaleTo(Node* node, Vec2 target, float duration, Ease ease = Ease::Linear,
                        std::function<void()> onComplete = {});
  static Tween* RotateTo(Node* node, float degrees, float duration, Ease ease = Ease::Linear,
                         std::function<void()> onComplete = {});
  // Cancels every tween on the node (optionally only those of one channel).
  static void CancelAll(Node* node);
  static void CancelAll(Node* node, Channel channel);

  Tween(Channel channel, Vec3 from, Vec3 to, float duration, Ease ease, std::function<void()> onComplete);

  Channel GetChannel() const { return channel_; }
  float Progress() const;  // 0..1
  void Cancel() { Destroy(); }

 protected:
  void Update() override;

 private:
  void ApplyAt(float t);

  Channel channel_;
  Vec3 from_;
  Vec3 to_;
  float duration_;
  Ease ease_;
  float elapsed_ = 0.0f;
  std::function<void()> onComplete_;
};

}  // namespace engine
