// SceneObjectsOrderer: derives every stage object's drawing depth from its height on the stage.
#pragma once

#include "engine/component.h"

class SceneObjectsManager;

class SceneObjectsOrderer : public engine::Component {
 public:
  SceneObjectsManager* sceneObjectsManager = nullptr;

  // Local z = local y * 0.5: lower on the stage is nearer the camera. Records keep their z.
  void Reorder();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Loop();
  bool subscribed_ = false;
};
