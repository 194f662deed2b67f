/*
 * Turns actions into animation states on one avatar's body animator. Requests come straight from a
 * caller or through the OnAction event, which is narrowed to this avatar by its record id. The
 * last action that had a clip is kept in currentAction, and walking or running leaves it alone, so
 * SceneCompleteLoading can return the body to it. Init has to find the avatar first; until then
 * requests do nothing.
 */
#include "editor/avatar_actions_manager.h"

#include "app/events.h"
#include "editor/avatar.h"
#include "records/so_data.h"

namespace {
using Handler = void (AvatarActionsManager::*)(int, const std::shared_ptr<SOActionData>&);
// The typed pointer picks the overload that takes an id, and gives Add and Remove the same
// handler.
constexpr Handler kEventHandler = &AvatarActionsManager::OnAction;
}  // namespace

void AvatarActionsManager::Init() { avatar = GetComponent<Avatar>(); }

void AvatarActionsManager::Start() {
  Events::SceneCompleteLoading.Add(this, &AvatarActionsManager::SceneCompleteLoading);
  Events::OnAction.Add(this, kEventHandler);
  subscribed_ = true;
}

void AvatarActionsManager::OnDestroy() {
  if (subscribed_) {
    Events::SceneCompleteLoading.Remove(this, &AvatarActionsManager::SceneCompleteLoading);
    Events::OnAction.Remove(this, kEventHandler);
    subscribed_ = false;
  }
  avatar = nullptr;
}

void AvatarActionsManager::PlayBody(const char* state) {
  if (engine::Animator* a = avatar ? avatar->GetAnimator() : nullptr) a->Play(state);
}

void AvatarActionsManager::OnAction(const std::shared_ptr<SOActionData>& data) {
  engine::Animator* body = avatar ? avatar->GetAnimator() : nullptr;
  if (!data || !body) return;
  // An action without a clip shows idle and leaves currentAction as it was.
  if (data->clip.empty()) {
    body->Play("idle");
    return;
  }
  currentAction = data;
  body->Play(data->clip);
}

void AvatarActionsManager::OnAction(int avatar_id, const std::shared_ptr<SOActionData>& data) {
  if (avatar && avatar->Id() == avatar_id) OnAction(data);
}

void AvatarActionsManager::Walk() { PlayBody("walk"); }

void AvatarActionsManager::Run() { PlayBody("run"); }

void AvatarActionsManager::SceneCompleteLoading() {
  if (!currentAction || !avatar) return;
  // The same state keeps its time, so an avatar left untouched by the keyframe change goes on
  // where it was; one that walked switches back.
  PlayBody(currentAction->clip.empty() ? "idle" : currentAction->clip.c_str());
}
