/*
 * Shows a group of edit buttons at the pointer and routes each press to the object the group was
 * shown for. ShowSoButtons keeps that object's data, picks the buttons by its type and starts the
 * hide timer. The button handlers look the object up again through Bound, then pass it on through
 * the stage manager's fields, an event or the editAvatar callback.
 */
#include "editor/so_buttons.h"

#include "app/events.h"
#include "app/ui_manager.h"
#include "editor/avatar.h"
#include "editor/object_signal.h"
#include "editor/scenario.h"
#include "editor/scene_objects_manager.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_canvas.h"
#include "records/so_data.h"

void SOButtons::Start() {
  if (container) container->SetActive(false);
  Events::ShowSoButtons.Add(this, &SOButtons::ShowSoButtons);
  Events::HideSoButtons.Add(this, &SOButtons::HideSoButtons);
  subscribed_ = true;
}

void SOButtons::OnDestroy() {
  if (!subscribed_) return;
  Events::ShowSoButtons.Remove(this, &SOButtons::ShowSoButtons);
  Events::HideSoButtons.Remove(this, &SOButtons::HideSoButtons);
  subscribed_ = false;
}

bool SOButtons::IsShown() const { return container && container->ActiveSelf(); }

namespace {

SceneObjectsManager* StageOr(SceneObjectsManager* configured) {
  if (configured) return configured;
  Scenario* s = Scenario::Instance();
  return s ? s->sceneObejctsManager : nullptr;
}

}  // namespace

// Matches by shared data pointer among the objects now on the stage, so no object pointer is held
// that could outlive its object.
SceneObject* SOButtons::Bound() const {
  SceneObjectsManager* s = StageOr(stage);
  if (!bound_ || !s) return nullptr;
  for (SceneObject* o : s->Objects())
    if (o->data == bound_) return o;
  return nullptr;
}

void SOButtons::ShowSoButtons(float x, float y, float, const std::shared_ptr<SOData>& data) {
  // Drops the hide timer of an earlier showing; otherwise a group shown again after 1.5 s would
  // vanish 0.5 s later.
  CancelInvoke();
  bound_ = data;
  if (!container) return;
  // The pointer's screen pixels (y down) into the group's canvas units (y up from the bottom).
  if (auto* rt = container->GetComponent<engine::RectTransform>()) {
    const engine::Canvas* canvas = rt->GetCanvas();
    const float scale = canvas ? canvas->Scale() : 1.0f;
    const float height = static_cast<float>(GetEngine().ScreenHeight());
    rt->anchorMin = rt->anchorMax = engine::Vec2(0.0f, 0.0f);
    // At scale 2 on a screen 1080 pixels high, a pointer at (400, 280) gives (200, 400).
    rt->anchoredPosition = engine::Vec2(x / scale, (height - y) / scale);
  }
  for (engine::Node* n : {edit, customizer, actions, expresions})
    if (n) n->SetActive(false);
  if (std::dynamic_pointer_cast<SOAvatarData>(data)) {
    if (customizer) customizer->SetActive(hasCustomizer && hasCustomizer());
    if (actions) actions->SetActive(true);
    if (expresions) expresions->SetActive(true);
  } else if (std::dynamic_pointer_cast<SOInputData>(data)) {
    if (edit) edit->SetActive(true);
  }
  container->SetActive(true);
  Invoke([this] { HideSoButtons(); }, buttonsTimeout);
}

void SOButtons::HideSoButtons() {
  if (container) container->SetActive(false);
}

void SOButtons::Remove() {
  SceneObject* o = Bound();
  if (!o) return;
  // The event carries no argument, so the target must be in `selected` before it is sent.
  if (SceneObjectsManager* s = StageOr(stage)) s->selected = o;
  Events::RemoveSceneObject.Invoke();
}

void SOButtons::EditInput() {
  if (auto* balloon = dynamic_cast<ObjectSignal*>(Bound())) Events::OnInputField.Invoke(balloon);
}

void SOButtons::EditAvatar(Edit what) {
  auto* avatar = dynamic_cast<Avatar*>(Bound());
  if (!avatar) return;
  if (SceneObjectsManager* s = StageOr(stage)) {
    s->selectedAvatar = avatar;
    s->avatar = avatar;
  }
  if (UIManager* ui = UIManager::Instance(); ui && ui->avatar) ui->avatar->SetData(avatar->data);
  if (editAvatar) editAvatar(what);
  HideSoButtons();
}
