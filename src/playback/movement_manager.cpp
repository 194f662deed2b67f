#include "playback/movement_manager.h"

#include <algorithm>
#include <cmath>

#include "editor/avatar.h"
#include "editor/avatar_actions_manager.h"
#include "editor/scenario.h"
#include "editor/scene_objects_manager.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "records/so_data.h"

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
  // Records and targets are in the container's own space, and so is the avatar's local
  // position: measuring there holds wherever the container stands. The depth the orderer
  // derives from the height (z = y / 2) is not part of where the avatar stands.
  const engine::Vec2 from = node->LocalPosition().xy();
  const float distance = engine::Vec2::Distance(from, to.xy());
  if (distance < kMinimumDistance) return;
  if (AvatarActionsManager* actions = avatar->avatarActionsManager) {
    if (distance > kRunDistance)
      actions->Run();
    else
      actions->Walk();
  }
  // The body is mirrored inside the node; a node turned by dragging mirrors it once more, so
  // the body's turn accounts for it to make the avatar face where it goes.
  const bool left = to.x < from.x;
  const bool nodeTurned = node->LocalScale().x < 0.0f;
  avatar->LookAtLeft(left != nodeTurned);
  for (CharacterWalk* w : node->GetComponents<CharacterWalk>()) w->Destroy();
  node->AddComponent<CharacterWalk>(from, to.xy(), timeToNextFrame);
}

void MovementManager::StopWalks() {
  SceneObjectsManager* stage = Stage();
  if (!stage) return;
  for (SceneObject* o : stage->Objects()) {
    engine::Node* node = o->GetNode();
    const auto walks = node->GetComponents<CharacterWalk>();
    if (walks.empty()) continue;
    for (CharacterWalk* w : walks) w->Destroy();
    if (o->data) node->SetLocalPosition(engine::Vec3(o->data->pos.x, o->data->pos.y, node->LocalPosition().z));
    if (auto* avatar = dynamic_cast<Avatar*>(o); avatar && avatar->avatarActionsManager)
      avatar->avatarActionsManager->SceneCompleteLoading();
  }
}

void AddMovement(Scenario& stage) {
  stage.movementManager = stage.GetNode()->AddComponent<MovementManager>();
}

CharacterWalk::CharacterWalk(engine::Vec2 from, engine::Vec2 to, float duration)
    : from_(from), to_(to), duration_(duration) {}

float CharacterWalk::Progress() const {
  return duration_ > 0.0f ? std::clamp(elapsed_ / duration_, 0.0f, 1.0f) : 1.0f;
}

void CharacterWalk::Update() {
  elapsed_ += static_cast<float>(GetEngine().DeltaTime());
  const float t = Progress();
  engine::Node* node = GetNode();
  const engine::Vec3 now = node->LocalPosition();
  // Lands exactly on the target; z is left as the orderer set it.
  const engine::Vec2 p = t < 1.0f ? engine::Vec2::Lerp(from_, to_, t) : to_;
  node->SetLocalPosition(engine::Vec3(p.x, p.y, now.z));
  if (t >= 1.0f) Destroy();
}
