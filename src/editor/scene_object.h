// SceneObject: base of every stage object, with its record, hit area and drag/pinch/twist edits.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/math.h"

struct SOData;

class SceneObject : public engine::Component {
 public:
  // The object's record; the stage edits it in place and writes it back on OnSaveScene.
  std::shared_ptr<SOData> data;
  float startPosX = 0.0f;
  float startPosY = 0.0f;
  bool isBeingHeld = false;
  engine::Vec3 originalScale{1.0f, 1.0f, 1.0f};

  static constexpr float MAX_SCALE = 2.0f;
  static constexpr float MIN_SCALE = 0.5f;

  void SetData(std::shared_ptr<SOData> record) { data = std::move(record); }
  const std::shared_ptr<SOData>& GetData() const { return data; }

  // Binds the record, grows the hit area to the pictures, then runs OnInit.
  void Init(std::shared_ptr<SOData> record);

  // Touch input drives these: one finger drags, two fingers pinch and twist.
  void BeginDrag();
  void Move();
  void StopDrag();
  void Resize(float factor);
  // Absolute angle in degrees, not added to the previous one.
  void Rotate(float z);

  // Where the pointer is on the stage: the stage camera's reading of pointer + stage offset.
  engine::Vec2 StagePointer() const;

 protected:
  virtual void OnInit() {}
  // A pinch clears the record's facing; what is shown must face right too, or the next
  // keyframe would show the object turned differently from what the user saw.
  virtual void OnFacingCleared() {}

 private:
  void FitHitArea();
};
