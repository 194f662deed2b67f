// Avatar: a stage object carrying a girl or boy body that plays actions and expressions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "customization/avatar_customizer.h"
#include "customization/customization_string.h"
#include "editor/scene_object.h"
#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/handle.h"
#include "records/customization_data.h"

class AvatarActionsManager;
class AvatarExpresionsManager;

// The customization string reader and the dresser reach the avatar through the two interfaces.
class Avatar : public SceneObject, public CustomizationTarget, public DressableAvatar {
 public:
  // Configured by the avatar template.
  engine::NodeBuilder girl_to_instantiate;
  engine::NodeBuilder boy_to_instantiate;
  // Taken from the same node when left null.
  AvatarCustomizer* avatarCustomizer = nullptr;
  AvatarActionsManager* avatarActionsManager = nullptr;
  AvatarExpresionsManager* avatarExpresionsManager = nullptr;
  // BOY selects the boy body; replaced from the customization string.
  sexs sex = sexs::GIRL;

  // The body, a child of the avatar node, and its two controllers.
  engine::Ref<engine::Node> asset;
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::Animator> headAnim;

  // Mirrors the body only; the avatar node's own scale (size, drag turns) is separate.
  void LookAtLeft(bool left);
  engine::Animator* GetAnimator() const { return anim.Get(); }
  engine::Animator* GetHeadAnimator() const { return headAnim.Get(); }
  // The record id; -1 before the avatar has a record.
  int Id() const;
  // The look, action and expression as a keyframe line carries them (the customization string).
  std::string CurrentLook() const;

  // --- CustomizationTarget ---
  void SetRecordId(int id) override;
  void ShowExpression(const std::shared_ptr<SOExpData>& expression) override;
  void PlayAction(const std::shared_ptr<SOActionData>& action) override;
  void SetSex(sexs value) override;
  sexs GetSex() const override;
  void Dress(const std::vector<std::shared_ptr<CustomizationData>>& items, int colorIndex) override;

  // --- DressableAvatar ---
  int DressingId() const override { return Id(); }
  Avatar* DressingActor() override { return this; }

  // A body template scaled from model units to stage units under a mirrorable parent, so that
  // LookAtLeft's (-1, 1) never undoes the model's own scale.
  static engine::NodeBuilder ScaledBody(engine::NodeBuilder model, float stageUnitsPerModelUnit);

 protected:
  void Awake() override;
  void OnInit() override;
  void OnFacingCleared() override { LookAtLeft(false); }

 private:
  void FindParts();
};
