#include "playback/movement_manager.h"

#include <cmath>

#include "editor/avatar.h"
#include "editor/avatar_actions_manager.h"
#include "editor/scenario.h"
#include "editor/scene_objects_manager.h"
#include "engine/node.h"
#include "engine/tween.h"

SceneObjectsManager* MovementManager::Stage() const {
  if (auto* own = GetComponent<SceneObjectsManager>()) return own;
  Scenario* s = Scenario::Instance();
  return s ? s->sceneObejctsManager : nullptr;
}

void MovementManager::MoveCharacter(int avatarID, engine::Vec3 to, float timeToNextFrame) {
  if (!std::isfinite(to.x) || !std::isfinite(to.y) || !std::isfinite(timeToNextFrame)) return;
  SceneObjectsManager* stage = Stage();
  Avatar* avatar = stage ? stage->GetAvatarInSceneById(avatarID) : nullptr;
  if (!avatar) return;
  engine::Node* node = avatar->GetNode();
  const engine::Vec3 from = node->Position();
  // Measured on the stage plane: the depth the orderer derives from the height (z = y / 2) is
  // not part of where the avatar stands, and keyframe records carry z = 0.
  const float distance = engine::Vec2::Distance(from.xy(), to.xy());
  if (distance < kMinimumDistance) return;
  if (AvatarActionsManager* actions = avatar->avatarActionsManager) {
    if (distance > kRunDistance)
      actions->Run();
    else
      actions->Walk();
  }
  avatar->LookAtLeft(to.x < from.x);
  // The avatar keeps its depth while it walks; the next keyframe places it anew.
  engine::Tween::CancelAll(node, engine::Tween::Channel::WorldPosition);
  engine::Tween::MoveToWorld(node, engine::Vec3(to.x, to.y, from.z), timeToNextFrame, engine::Ease::Linear);
}
