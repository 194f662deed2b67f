/*
 * Builds the figure's body and hands clothes, actions and expressions to three helper components
 * on the same node. OnInit is the centre: it settles the sex from the saved look, replaces the
 * body, finds its animators and then starts the helpers. It can run again to rebuild the figure.
 * Calls for a missing helper do nothing.
 */
#include "editor/avatar.h"

#include "editor/avatar_actions_manager.h"
#include "editor/avatar_expresions_manager.h"
#include "engine/node.h"
#include "platform/log.h"
#include "records/so_data.h"

void Avatar::Awake() { FindParts(); }

// Fills only empty references, so parts set from elsewhere are kept and repeated calls do no harm.
void Avatar::FindParts() {
  if (!avatarCustomizer) avatarCustomizer = GetComponent<AvatarCustomizer>();
  if (!avatarActionsManager) avatarActionsManager = GetComponent<AvatarActionsManager>();
  if (!avatarExpresionsManager) avatarExpresionsManager = GetComponent<AvatarExpresionsManager>();
}

int Avatar::Id() const { return data ? data->id : -1; }

// A missing action or expression is written as 0, and a missing customizer as an empty list of
// styles.
std::string Avatar::CurrentLook() const {
  const int action = avatarActionsManager && avatarActionsManager->currentAction ? avatarActionsManager->currentAction->id : 0;
  const int expression =
      avatarExpresionsManager && avatarExpresionsManager->currentExpresion ? avatarExpresionsManager->currentExpresion->id : 0;
  static const std::vector<CustomizationData> kNoStyles;
  const auto& styles = avatarCustomizer ? avatarCustomizer->allStyles : kNoStyles;
  return CustomizationString::Write(Id(), action, GetSex(), styles, expression);
}

void Avatar::OnInit() {
  FindParts();
  if (data && !data->customizationSerialized.empty())
    sex = CustomizationString::GetSexByString(data->customizationSerialized);
  if (engine::Node* old = asset.Get()) old->Destroy();
  // These point into the old body; clearing them now keeps the code below off it, even when no new
  // body can be built.
  asset.Reset();
  anim.Reset();
  headAnim.Reset();

  const engine::NodeBuilder& builder = sex == sexs::BOY ? boy_to_instantiate : girl_to_instantiate;
  if (!builder) {
    platform::Log::Warning("Avatar: no body template configured");
  } else if (engine::Node* body = builder(GetEngine(), GetNode())) {
    asset = body;
    body->SetLocalRotation(0.0f);
    body->SetLocalPosition(engine::Vec3(0.0f, 0.0f, 0.0f));
  }
  // Needs `asset`, so it has to follow the build; a new body knows nothing of the saved direction.
  LookAtLeft(data && data->goLeft);
  if (engine::Node* body = asset.Get()) {
    body->SetActive(true);
    anim = body->GetComponentInChildren<engine::Animator>(true);
    // The head controller is the last one on a node named "head".
    for (engine::Animator* a : body->GetComponentsInChildren<engine::Animator>(true))
      if (a->GetNode()->Name() == "head") headAnim = a;
  }
  // The helpers start last, once the new body and its animators are in place.
  if (avatarActionsManager) avatarActionsManager->Init();
  if (avatarExpresionsManager) avatarExpresionsManager->Init();
  if (avatarCustomizer) avatarCustomizer->Init();
}

// Mirrors by a negative x scale and overwrites whatever scale the body node had.
void Avatar::LookAtLeft(bool left) {
  if (engine::Node* body = asset.Get()) body->SetLocalScale(engine::Vec2(left ? -1.0f : 1.0f, 1.0f));
}

void Avatar::SetRecordId(int id) {
  if (data) data->id = id;
}

void Avatar::ShowExpression(const std::shared_ptr<SOExpData>& expression) {
  if (avatarExpresionsManager) avatarExpresionsManager->OnExpression(expression);
}

void Avatar::PlayAction(const std::shared_ptr<SOActionData>& action) {
  if (avatarActionsManager) avatarActionsManager->OnAction(action);
}

// Changes the customizer's record only; the body stays as it is until OnInit runs again.
void Avatar::SetSex(sexs value) {
  if (avatarCustomizer) avatarCustomizer->data.sex = value;
}

sexs Avatar::GetSex() const { return avatarCustomizer ? avatarCustomizer->data.sex : sex; }

void Avatar::Dress(const std::vector<std::shared_ptr<CustomizationData>>& items, int colorIndex) {
  if (!avatarCustomizer) return;
  avatarCustomizer->OnCustomize(Id(), items);
  // Colouring follows dressing, so it applies to the items just put on.
  avatarCustomizer->OnColorize(Id(), items, colorIndex);
}

engine::NodeBuilder Avatar::ScaledBody(engine::NodeBuilder model, float stageUnitsPerModelUnit) {
  return [model = std::move(model), stageUnitsPerModelUnit](engine::Engine& engine,
                                                          engine::Node* parent) -> engine::Node* {
    engine::Node* body = engine.CreateNode("body_asset", parent);
    // The unit scale goes on an inner node because LookAtLeft sets the outer one to 1 or -1 and
    // would wipe it out.
    engine::Node* units = body->CreateChild("model_units");
    units->SetLocalScale(engine::Vec2(stageUnitsPerModelUnit, stageUnitsPerModelUnit));
    if (model) model(engine, units);
    return body;
  };
}
