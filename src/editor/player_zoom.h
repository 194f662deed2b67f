// PlayerZoom: the film player's framing (close-up while playing, full view with its controls when
// stopped), and Rotate, a spinner that turns its node every frame.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {
class Camera;
class Node;
}  // namespace engine

class PlayerZoom : public engine::Component {
 public:
  enum class states { IDLE = 0, ZOOM = 1 };

  // Configured.
  engine::Node* others = nullptr;
  engine::Node* myStory = nullptr;
  engine::Node* likedByMirel = nullptr;
  std::vector<engine::Node*> hideOnZoom;
  engine::Camera* cam = nullptr;
  states state = states::IDLE;

  void Zoom();
  void Idle();
  void OnTimelinePlay(bool isOn);
  void ShowMirelLiked();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  // Every change of state first drops a badge still pending from an earlier one: the badge
  // and its sound belong to the full view only, once.
  void SetState();
  bool subscribed_ = false;
};

class Rotate : public engine::Component {
 public:
  engine::Vec3 rotation;  // configured: degrees per frame (only z turns a 2D node)

 protected:
  void Update() override;
};
