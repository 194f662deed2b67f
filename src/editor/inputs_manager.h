// InputsManager: touches on the stage become edits of stage objects (pick, drag, pinch, twist).
#pragma once

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {
class Camera;
}
class SceneObjectsManager;
class SceneObject;

// The mouse is touch 0 and real SDL fingers drive the same step; the engine's Ctrl-held second
// finger gives pinch and twist with a mouse. Beyond touches, the wheel pinches and Shift+wheel
// twists the selected object through the same Resize and Rotate calls.
class InputsManager : public engine::Component {
 public:
  SceneObjectsManager* sceneObjectsManager = nullptr;  // configured
  bool isDragging = false;
  bool isResize = false;
  bool isRotating = false;
  engine::Vec2 startVector;
  float rotGestureWidth = 1.0f;
  float rotAngleMinimum = 1.0f;

  // A child's finger needs a target of this many screen pixels, whatever the prop's size.
  float minHitPixels = 48.0f;
  // One wheel notch scales by this factor; Shift+wheel turns by this many degrees.
  float wheelScaleStep = 1.1f;
  float wheelDegreesStep = 15.0f;

  // Called after every finished edit (a drag, pinch or twist released, a wheel step), so the
  // film maker's history can take a step.
  std::function<void()> onEdited;
  // Closes every film-maker panel when a prop is picked; empty in scenes without them.
  std::function<void()> closeAllPanels;

  void ResetAll() {
    isDragging = false;
    isResize = false;
    isRotating = false;
  }

  // The stage objects under a screen point, in the order a pick considers them: nearest first
  // (ascending world z, later placed first among equals), each hit area at least minHitPixels.
  std::vector<SceneObject*> ObjectsUnder(engine::Vec2 screen) const;
  // The one a tap there picks: the first carrying an icon record, else the first.
  SceneObject* PickAt(engine::Vec2 screen) const;

 protected:
  void Update() override;

 private:
  void Pick();
  void Pinch();
  void Twist();
  void Wheel();
  int TouchesDown() const;
  engine::Camera* StageCamera() const;
};
