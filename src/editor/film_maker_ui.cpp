/*
 * Keeps one keyframe of the film active and shows it on the stage. The active keyframe is
 * `currentSceneId` in the app's ScenesData, counted from 1; stepping and adding raise OnSaveScene
 * before changing it, then refresh the buttons, the stage and the timeline and finish with
 * Changed(). While playing, Update drives the timeline, and each keyframe shown may schedule a
 * walk towards the next one. The play toggle and the speed dial raise events, and the film panel
 * sets the toggle back when playback stops.
 */
#include "editor/film_maker_ui.h"

#include <string>

#include "app/data.h"
#include "app/events.h"
#include "app/settings.h"
#include "editor/character_mover.h"
#include "editor/scenario.h"
#include "editor/scene_data_stage.h"
#include "editor/scene_objects_manager.h"
#include "editor/timeline.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_button.h"
#include "film/scenes_data.h"

namespace {

// Null while the app has no Data, so callers check it before touching the film.
ScenesData* Store() {
  Data* app = Data::Instance();
  return app ? app->scenesData : nullptr;
}

SceneObjectsManager* Stage() {
  Scenario* s = Scenario::Instance();
  return s ? s->sceneObejctsManager : nullptr;
}

// Falls back to a default Settings when the app has none loaded, so New still has a limit.
int MaxKeyframes() {
  const Data* app = Data::Instance();
  return app && app->settings ? app->settings->maxKeyframes : Settings().maxKeyframes;
}

void Enable(engine::Button* b, bool on) {
  if (b) b->interactable = on;
}

}  // namespace

void FilmMakerUI::Awake() {
  // Before anything of the scene starts, so the start-up raises are heard.
  Events::OnTimelinePlay.Add(this, &FilmMakerUI::OnTimelinePlay);
  Events::RestartGame.Add(this, &FilmMakerUI::RestartGame);
  Events::AllLoaded.Add(this, &FilmMakerUI::AllLoaded);
  subscribed_ = true;
}

// The flag keeps a component that never woke, or is destroyed twice, from removing handlers it
// does not hold.
void FilmMakerUI::OnDestroy() {
  if (!subscribed_) return;
  Events::OnTimelinePlay.Remove(this, &FilmMakerUI::OnTimelinePlay);
  Events::RestartGame.Remove(this, &FilmMakerUI::RestartGame);
  Events::AllLoaded.Remove(this, &FilmMakerUI::AllLoaded);
  subscribed_ = false;
}

void FilmMakerUI::Start() {
  if (inGame && panel) panel->SetActive(false);
  // Nothing to play until a second keyframe exists.
  if (inGame) Enable(playButton, false);
  // Turns play back on when the film already has two keyframes or more. SetButtons enables play
  // but does not disable it, hence the explicit switch-off before this call.
  SetButtons();
}

void FilmMakerUI::Update() {
  // The clock ticks only during playback, and from this component's node, not the panel's, so
  // hiding the panel does not stop it.
  if (state != states::STOPPED && timeline) timeline->OnUpdate();
}

void FilmMakerUI::SetOn(bool isOn) {
  if (!panel) return;
  panel->SetActive(isOn);
  if (!isOn) return;
  if (timelineInSceneUI) timelineInSceneUI->Init();
  SetButtons();
}

// With 3 keyframes and the second active, previous, next and delete are all on. Without a film the
// values 0 and 1 switch those three off.
void FilmMakerUI::SetButtons() {
  const ScenesData* store = Store();
  const int total = store ? store->GetTotalScenes() : 0;
  const int active = store ? store->currentSceneId : 1;
  Enable(prevButton, active != 1);
  if (total > 1 || !inGame) Enable(playButton, true);
  Enable(nextButton, active < total);
  Enable(deleteButton, total > 1);
  if (timelineInSceneUI) timelineInSceneUI->RefreshField(active);
}

void FilmMakerUI::AllLoaded() {
  // The catalogue's pictures have arrived. A film still loading, or one without keyframes,
  // has nothing to show yet; a stage already showing the film keeps its objects (and their
  // edits), only its pictures are looked up again.
  ScenesData* store = Store();
  if (!store || !store->loadedDone || store->scenes.empty() || !store->GetActiveScene()) return;
  SceneObjectsManager* stage = Stage();
  if (!stage) return;
  if (stage->Count() > 0) {
    stage->RefreshPictures();
    return;
  }
  store->AddSceneObjectsToScene(true);
}

void FilmMakerUI::RestartGame() {
  if (timeline) timeline->Reset();
  if (timelineInSceneUI) timelineInSceneUI->RefreshField(1);
}

void FilmMakerUI::New() {
  ScenesData* store = Store();
  if (!store) return;
  const int limit = MaxKeyframes();
  const int markers = timeline ? timeline->MarkerCount() : store->GetTotalScenes();
  // The check comes before anything is saved or added: with a limit of 24, a press at 24 markers
  // only shows the popup and leaves the film as it was.
  if (markers >= limit) {
    Events::OnSimplePopup.Invoke("Demasiado larga!", "Hay un límite de " + std::to_string(limit) + " momentos");
    return;
  }
  // Raised while `currentSceneId` still names the keyframe on the stage, so listeners match the
  // edits to the right one.
  Events::OnSaveScene.Invoke();
  store->AddNewScene(store->currentSceneId + 1);
  SetButtons();
  if (timeline) {
    timeline->AddNewKeyframe();
    timeline->JumpTo(store->currentSceneId);
  }
  Changed();
}

void FilmMakerUI::Delete() {
  // The answer may come after this component is gone; the handle is then empty and the reply does
  // nothing.
  engine::Ref<FilmMakerUI> self(this);
  Events::OnConfirmationSignal.Invoke("¿Realmente querés borrar este momento?", [self](bool yes) {
    if (yes && self) self->DeleteConfirmed();
  });
}

void FilmMakerUI::DeleteConfirmed() {
  ScenesData* store = Store();
  if (!store || store->GetTotalScenes() <= 1) return;  // the film keeps at least one keyframe
  if (SceneObjectsManager* stage = Stage()) stage->ResetScene();
  store->RemoveScene(store->currentSceneId);
  // Falls back to the keyframe before the deleted one: deleting 3 makes 2 active, while deleting 1
  // stays on 1.
  if (store->currentSceneId > 1) --store->currentSceneId;
  SetButtons();
  // The emptied stage receives every object of the keyframe now active, and its background.
  store->AddSceneObjectsToScene(true);
  if (timeline) {
    timeline->RemoveKeyframe();
    timeline->JumpTo(store->currentSceneId);
  }
  Changed();
}

void FilmMakerUI::Next() {
  ScenesData* store = Store();
  if (!store) return;
  Events::OnSaveScene.Invoke();
  // This may step past the last keyframe. SetScene clamps the id, so the timeline jump has to
  // follow it to read the clamped value.
  ++store->currentSceneId;
  SetScene(true);
  if (timeline) timeline->JumpTo(store->currentSceneId);
  Changed();
}

void FilmMakerUI::Prev() {
  ScenesData* store = Store();
  if (!store) return;
  Events::OnSaveScene.Invoke();
  --store->currentSceneId;
  SetScene(false);
  if (timeline) timeline->JumpTo(store->currentSceneId);
  Changed();
}

// Unlike Next and Prev, this neither saves the stage, moves the timeline nor calls Changed(). An
// id outside the film is clamped by SetScene: 9 in a film of 5 shows 5.
void FilmMakerUI::JumpTo(int keyframeID) {
  ScenesData* store = Store();
  if (!store) return;
  store->currentSceneId = keyframeID;
  SetScene(true);
}

void FilmMakerUI::SetScene(bool next) {
  ScenesData* store = Store();
  if (!store) return;
  if (state == states::PLAYING) ScheduleWalk();
  const int total = store->GetTotalScenes();
  // The upper bound goes first so that an empty film, with a total of 0, still ends on 1.
  if (store->currentSceneId > total) store->currentSceneId = total;
  if (store->currentSceneId <= 1) store->currentSceneId = 1;
  SetButtons();
  store->AddSceneObjectsToScene(next);
  Events::ReorderSceneObjectsInZ.Invoke();
}

void FilmMakerUI::ScheduleWalk() {
  ScenesData* store = Store();
  if (!store || !timeline) return;
  const int active = store->currentSceneId;
  // A negative result counts as no following keyframe, so the last one schedules no walk.
  const int following = store->GetBackground(active + 1);
  if (following < 0 || following != store->GetBackground(active)) return;  // a new background: avatars jump
  const float duration = timeline->keyframe_duration;
  // Avatars stand for two thirds of the keyframe and walk during the rest: a duration of 3 gives a
  // delay of 2 and a walk of 1.
  const float delay = duration * 2.0f / 3.0f;
  // Stopping and replaying within the delay can bring the same keyframe back; the saved number
  // tells the two runs apart.
  const int playback = playback_;
  Invoke(
      [this, playback, active, duration, delay] {
        // Only the playback that scheduled it, still on the keyframe it was scheduled for.
        ScenesData* s = Store();
        if (state != states::PLAYING || playback != playback_ || !s || s->currentSceneId != active) return;
        SceneDataStage::MakeCharactersWalk(*s, duration - delay);
      },
      delay);
}

void FilmMakerUI::StopWalks() {
  Scenario* stage = Scenario::Instance();
  if (stage && stage->movementManager) stage->movementManager->StopWalks();
}

void FilmMakerUI::OnTimelinePlay(bool isOn) {
  if (isOn) {
    if (inGame) Events::OnSaveScene.Invoke();
    state = states::PLAYING;
    ++playback_;
    if (timeline) timeline->InitPlaying();
    Events::ReorderSceneObjectsInZ.Invoke();
    return;
  }
  // A stop can come from elsewhere than the button, so its pictures are set here. SetButtons
  // raises no event, which keeps this from calling itself again.
  if (playButton)
    if (auto* toggle = playButton->GetComponent<PlayButton>()) toggle->SetButtons(false);
  // The toggle raises a stop at start-up too; with nothing playing, there are no walks to cancel
  // and the count stays.
  const bool wasPlaying = state != states::STOPPED;
  state = states::STOPPED;
  if (wasPlaying) {
    ++playback_;  // the walks it scheduled are void
    StopWalks();
  }
}

// ------------------------------------------------------------------ speed dial

void SpeedButton::Start() {
  Events::ChangeSpeed.Add(this, &SpeedButton::ChangeSpeed);
  subscribed_ = true;
}

void SpeedButton::OnDestroy() {
  if (!subscribed_) return;
  Events::ChangeSpeed.Remove(this, &SpeedButton::ChangeSpeed);
  subscribed_ = false;
}

// Any overshoot lands on the opposite end: 2 plus 1 gives -2, and -2 minus 1 gives 2.
void SpeedButton::Clicked(int qty) {
  int s = speed + qty;
  if (s > 2) s = -2;
  if (s < -2) s = 2;
  speed = s;
  Events::ChangeSpeed.Invoke(s);
}

// Also hears the dial's own event, so a click and a change from elsewhere turn the needle alike:
// speed 2 sets it to -60 degrees.
void SpeedButton::ChangeSpeed(int value) {
  speed = value;
  if (signal) signal->SetLocalRotation(static_cast<float>(value) * -30.0f);
}

// ------------------------------------------------------------------ play toggle

void PlayButton::Start() {
  isOn = false;
  SetButtons(false);
  Events::OnTimelinePlay.Invoke(false);
}

void PlayButton::OnClick() {
  isOn = !isOn;
  SetButtons(isOn);
  Events::OnTimelinePlay.Invoke(isOn);
}

void PlayButton::SetButtons(bool value) {
  isOn = value;
  if (on) on->SetActive(value);
  if (off) off->SetActive(!value);
}
