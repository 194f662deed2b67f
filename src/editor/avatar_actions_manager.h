// AvatarActionsManager: plays an avatar's body actions, and walk/run while it moves.
#pragma once

#include <memory>

#include "engine/component.h"

struct SOActionData;
class Avatar;

class AvatarActionsManager : public engine::Component {
 public:
  Avatar* avatar = nullptr;
  // The action playing; configured default.
  std::shared_ptr<SOActionData> currentAction;

  void Init();
  void OnAction(const std::shared_ptr<SOActionData>& data);
  // Handler of the event: only the avatar with that record id plays it.
  void OnAction(int avatar_id, const std::shared_ptr<SOActionData>& data);
  void Walk();
  void Run();
  // After a keyframe is placed: back to the recorded action (an avatar that walked stops).
  void SceneCompleteLoading();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void PlayBody(const char* state);
  bool subscribed_ = false;
};
