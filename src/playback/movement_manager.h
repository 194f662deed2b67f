// MovementManager: walks (or runs) one avatar of the stage to its place in the next keyframe.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

class Avatar;
class SceneObjectsManager;

class MovementManager : public engine::Component {
 public:
  static constexpr float kMinimumDistance = 1.5f;  // shorter moves are not made
  static constexpr float kRunDistance = 5.0f;      // longer moves run; up to this they walk

  // Moves the avatar whose record id is avatarID to `to` (stage units, world) in
  // timeToNextFrame seconds at constant speed. An id not on the stage is ignored.
  void MoveCharacter(int avatarID, engine::Vec3 to, float timeToNextFrame);

  // The stage whose avatars move: the manager on this node, else the registered stage's.
  SceneObjectsManager* Stage() const;
};
