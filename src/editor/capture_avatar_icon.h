// CaptureAvatarIcon: on a camera that films an avatar, makes a still picture of a preset
// character each time its look changes.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class Camera;
}
class Avatar;

class CaptureAvatarIcon : public engine::Component {
 public:
  static constexpr int kWidth = 300;
  static constexpr int kHeight = 500;

  engine::Camera* cam = nullptr;  // the camera on the same node when left null
  // The avatar the camera films. A change is taken only from an avatar with its id (the
  // events that dress one dress the other), so the picture shows the look that changed.
  engine::Ref<Avatar> filmed;

  void OnUpdateAvatarIcon(Avatar* avatar);
  // Pictures made since the start.
  int Captures() const { return captures_; }

 protected:
  void Start() override;
  void OnDestroy() override;
  // The picture is taken once every handler of the change has run, so every avatar the change
  // dressed (the filmed one among them) shows it.
  void LateUpdate() override;

 private:
  engine::Ref<Avatar> changed_;
  bool subscribed_ = false;
  int captures_ = 0;
};
