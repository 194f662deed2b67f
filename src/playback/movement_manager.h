// MovementManager: walks (or runs) one avatar of the stage to its place in the next keyframe.
#pragma once

#include "editor/character_mover.h"
#include "engine/component.h"
#include "engine/math.h"

class Avatar;
class Scenario;
class SceneObjectsManager;

class MovementManager : public engine::Component, public CharacterMover {
 public:
  static constexpr float kMinimumDistance = 1.5f;  // shorter moves are not made
  static constexpr float kRunDistance = 5.0f;      // longer moves run; up to this they walk

  // Moves the avatar whose record id is avatarID to `to` in timeToNextFrame seconds at constant
  // speed. `to` is a keyframe position: the container's own x and y, like the records; its z is
  // not used. An id not on the stage is ignored.
  void MoveCharacter(int avatarID, engine::Vec3 to, float timeToNextFrame) override;

  // Ends every walk on the stage at once: each walker stands at its record's place again and
  // goes back to its recorded action (playback was stopped).
  void StopWalks() override;

  // The stage whose avatars move: the manager on this node, else the registered stage's.
  SceneObjectsManager* Stage() const;
};

// The linear tween of one walk, on the avatar's node. It drives the local x and y only: the
// depth (local z) belongs to the orderer, which keeps deriving it from the height meanwhile.
// It ends with its time (nothing else happens then) or with the node.
class CharacterWalk : public engine::Component {
 public:
  CharacterWalk(engine::Vec2 from, engine::Vec2 to, float duration);

  engine::Vec2 From() const { return from_; }
  engine::Vec2 To() const { return to_; }
  float Progress() const;  // 0..1

 protected:
  void Update() override;

 private:
  engine::Vec2 from_;
  engine::Vec2 to_;
  float duration_;
  float elapsed_ = 0.0f;
};

// Puts a MovementManager on the stage and makes it the stage's walker.
void AddMovement(Scenario& stage);
