// CharacterMover: what the stage asks of whoever walks its avatars between keyframes. The
// player side implements it (playback's MovementManager) and puts it on the stage's node, so
// the stage never names the player's classes.
#pragma once

#include "engine/math.h"

class CharacterMover {
 public:
  virtual ~CharacterMover() = default;
  // Moves the avatar whose record id is avatarID to `to` (a keyframe position) in
  // timeToNextFrame seconds; an id not on the stage is ignored.
  virtual void MoveCharacter(int avatarID, engine::Vec3 to, float timeToNextFrame) = 0;
  // Ends every walk at once, each walker back at its record's place and action.
  virtual void StopWalks() = 0;
};
