#include "editor/stage_history.h"

#include <SDL_keycode.h>

#include "app/data.h"
#include "app/events.h"
#include "editor/film_maker_ui.h"
#include "editor/inputs_manager.h"
#include "editor/scenario.h"
#include "editor/scene_objects_manager.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui_event_system.h"
#include "engine/ui_input_field.h"
#include "film/scenes_data.h"

namespace {

ScenesData* Store() {
  Data* app = Data::Instance();
  return app ? app->scenesData : nullptr;
}

}  // namespace

StageHistory::Step StageHistory::Present() {
  Step step;
  ScenesData* store = Store();
  if (!store) return step;
  step.scenes = store->scenes;
  step.active = store->currentSceneId;
  const Scenario* stage = Scenario::Instance();
  const int i = store->currentSceneId - 1;
  if (stage && i >= 0 && i < static_cast<int>(step.scenes.size())) step.scenes[static_cast<size_t>(i)] = stage->Capture();
  return step;
}

bool StageHistory::SameFilm(const Step& a, const Step& b) {
  if (a.scenes.size() != b.scenes.size()) return false;
  for (size_t i = 0; i < a.scenes.size(); ++i)
    if (a.scenes[i].Serialize() != b.scenes[i].Serialize()) return false;
  return true;
}

void StageHistory::Start() {
  // Placements, removals and keyframes shown: each may be an edit; Commit tells.
  Events::AddSceneObject.Add(this, "history", [this](const std::shared_ptr<SOData>&) { MarkDirty(); });
  Events::RemoveSceneObject.Add(this, "history", [this] { MarkDirty(); });
  Events::OnAction.Add(this, "history", [this](int, const std::shared_ptr<SOActionData>&) { MarkDirty(); });
  Events::OnExpression.Add(this, "history", [this](int, const std::shared_ptr<SOExpData>&) { MarkDirty(); });
  Events::OnLoadFilm.Add(this, &StageHistory::OnLoadFilm);
  subscribed_ = true;
  Clear();
}

void StageHistory::OnDestroy() {
  if (!subscribed_) return;
  Events::AddSceneObject.Remove(this, "history");
  Events::RemoveSceneObject.Remove(this, "history");
  Events::OnAction.Remove(this, "history");
  Events::OnExpression.Remove(this, "history");
  Events::OnLoadFilm.Remove(this, &StageHistory::OnLoadFilm);
  subscribed_ = false;
}

bool StageHistory::Busy() const {
  return filmMakerUI && filmMakerUI->state == FilmMakerUI::states::PLAYING;
}

void StageHistory::Clear() {
  undo_.clear();
  redo_.clear();
  current_ = Present();
  started_ = true;
  dirty_ = false;
}

void StageHistory::Commit() {
  dirty_ = false;
  if (Busy()) return;  // playback changes nothing of the film
  if (!started_) {
    Clear();
    return;
  }
  Step now = Present();
  if (SameFilm(now, current_)) {
    current_.active = now.active;  // only another keyframe shown
    return;
  }
  undo_.push_back(std::move(current_));
  while (undo_.size() > capacity) undo_.pop_front();
  redo_.clear();
  current_ = std::move(now);
}

bool StageHistory::Undo() {
  if (Busy()) return false;
  Commit();  // an edit not yet taken is a step of its own
  if (undo_.empty()) return false;
  redo_.push_back(std::move(current_));
  current_ = std::move(undo_.back());
  undo_.pop_back();
  Restore(current_);
  return true;
}

bool StageHistory::Redo() {
  if (Busy()) return false;
  Commit();
  if (redo_.empty()) return false;
  undo_.push_back(std::move(current_));
  current_ = std::move(redo_.back());
  redo_.pop_back();
  Restore(current_);
  return true;
}

void StageHistory::Restore(const Step& step) {
  ScenesData* store = Store();
  if (!store) return;
  store->scenes = step.scenes;
  store->currentSceneId = step.active;
  // The restored keyframe goes on an empty stage in full, as after a keyframe was deleted.
  if (Scenario* stage = Scenario::Instance()) stage->ResetScenario();
  store->AddSceneObjectsToScene(true);
  Events::ReorderSceneObjectsInZ.Invoke();
  dirty_ = false;  // the placements just made are the restored film, not an edit
  if (onRestored) onRestored();
}

void StageHistory::Update() {
  engine::Engine& e = GetEngine();
  // Ctrl+Z undoes, Ctrl+Shift+Z redoes; not while a text is being typed.
  for (const engine::KeyEvent& k : e.GetInput().KeyEvents()) {
    if (!k.down || (k.key != SDLK_z && k.key != SDLK_y) || !(k.mods & engine::kModCtrl)) continue;
    if (dynamic_cast<const engine::InputField*>(engine::UIEventSystem::For(e).Focused())) continue;
    if (k.key == SDLK_y || (k.mods & engine::kModShift))
      Redo();
    else
      Undo();
  }
  // Placements are committed once the frame that made them is over (an object placed by a
  // palette is only fully on the stage then), never in the middle of a drag.
  if (dirty_) {
    const Scenario* stage = Scenario::Instance();
    const bool dragging = stage && stage->sceneObejctsManager && stage->sceneObejctsManager->inputsManager &&
                          stage->sceneObejctsManager->inputsManager->isDragging;
    if (!dragging) Commit();
  }
}
