// Scenario: the stage of the loaded scene; shows the film's first keyframe and writes the stage back.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "film/scene_data.h"

namespace engine {
class Camera;
}

class SceneObjectsManager;
class ScenesData;
class CharacterMover;
class Screenshot;

class Scenario : public engine::Component {
 public:
  // Configured by the scene layout before the first frame.
  engine::Camera* cam = nullptr;
  engine::Vec3 offset;

  SceneObjectsManager* sceneObejctsManager = nullptr;
  Screenshot* screenshot = nullptr;
  // Walks the avatars between keyframes; put on the stage's node by the layer that builds the
  // scene (none: nobody walks).
  CharacterMover* movementManager = nullptr;

  // The registered stage; null when its scene is gone.
  static Scenario* Instance() { return mInstance.Get(); }

  void ResetScenario();
  void OnSaveScene();
  // The stage as keyframe text (background and one line per object), without writing it
  // anywhere; `looks` receives the avatars' customization strings in stage order.
  SceneData Capture(std::vector<std::string>* looks = nullptr) const;
  void CreateThumb();
  void RestartGame();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // The film store this stage shows keyframes for, while it stands.
  engine::Ref<ScenesData> filmStore_;
  void WaitTillScenesLoaded();

  static inline engine::Ref<Scenario> mInstance;
  bool registered_ = false;
  bool subscribed_ = false;
};
