// InputsManager: touch gestures on the stage; for now only the state the stage resets on placing.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

class SceneObjectsManager;

// The per-frame gesture step (pick, drag, pinch, twist) joins with touch input; the stage
// already calls ResetAll whenever it places an object.
class InputsManager : public engine::Component {
 public:
  SceneObjectsManager* sceneObjectsManager = nullptr;
  bool isDragging = false;
  bool isResize = false;
  bool isRotating = false;
  engine::Vec2 startVector;
  float rotGestureWidth = 1.0f;
  float rotAngleMinimum = 1.0f;

  void ResetAll() {
    isDragging = false;
    isResize = false;
    isRotating = false;
  }
};
