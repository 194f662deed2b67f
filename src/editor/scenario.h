// Scenario: the stage of the loaded scene; shows the film's first keyframe and writes the stage back.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace engine {
class Camera;
}

class SceneObjectsManager;
class MovementManager;
class Screenshot;

class Scenario : public engine::Component {
 public:
  // Configured by the scene layout before the first frame.
  engine::Camera* cam = nullptr;
  engine::Vec3 offset;

  SceneObjectsManager* sceneObejctsManager = nullptr;
  Screenshot* screenshot = nullptr;
  MovementManager* movementManager = nullptr;

  // The registered stage; null when its scene is gone.
  static Scenario* Instance() { return mInstance.Get(); }

  void ResetScenario();
  void OnSaveScene();
  void CreateThumb();
  void RestartGame();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void WaitTillScenesLoaded();

  static inline engine::Ref<Scenario> mInstance;
  bool registered_ = false;
  bool subscribed_ = false;
};
