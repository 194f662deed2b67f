/*
 * Runs the editing stage as the link between the film store and the objects on it. Awake registers
 * the first stage and gives the store the function that places keyframes; Start subscribes to the
 * events and waits for a loading film. Saving goes the other way: OnSaveScene captures the objects
 * into the store's active scene. OnDestroy undoes both the registration and the subscriptions.
 */
#include "editor/scenario.h"

#include "app/data.h"
#include "app/events.h"
#include "customization/customization_string.h"
#include "editor/avatar.h"
#include "editor/avatar_actions_manager.h"
#include "editor/avatar_expresions_manager.h"
#include "editor/character_mover.h"
#include "editor/scene_data_stage.h"
#include "editor/scene_object.h"
#include "editor/scene_objects_manager.h"
#include "editor/screenshot.h"
#include "engine/camera.h"
#include "engine/node.h"
#include "film/scenes_data.h"
#include "records/so_data.h"

namespace {

ScenesData* Store() {
  Data* app = Data::Instance();
  return app ? app->scenesData : nullptr;
}

}  // namespace

void Scenario::Awake() {
  // The first stage stays registered while it lives, and the film store shows keyframes on it.
  if (!mInstance) {
    mInstance = this;
    registered_ = true;
    if (Data* data = Data::Instance(); data && data->scenesData) {
      // The store is remembered so that OnDestroy unhooks the same one that was hooked here.
      filmStore_ = data->scenesData;
      filmStore_->keyframeShower = &SceneDataStage::AddSceneObjectsToScene;
    }
  }
  if (!sceneObejctsManager) sceneObejctsManager = GetComponent<SceneObjectsManager>();
  if (!movementManager) movementManager = GetComponent<CharacterMover>();
}

void Scenario::Start() {
  // The scene builder configures the offset after creation: it is known from here on.
  GetNode()->SetLocalPosition(offset);
  Events::RestartGame.Add(this, &Scenario::RestartGame);
  Events::OnSaveScene.Add(this, &Scenario::OnSaveScene);
  subscribed_ = true;
  if (cam && !screenshot) screenshot = cam->GetComponent<Screenshot>();
  WaitTillScenesLoaded();
}

void Scenario::OnDestroy() {
  // Without a stage a keyframe has nowhere to go: the film store then places nothing.
  if (registered_) {
    registered_ = false;
    mInstance.Reset();
    if (filmStore_ && filmStore_->keyframeShower == &SceneDataStage::AddSceneObjectsToScene)
      filmStore_->keyframeShower = nullptr;
    filmStore_.Reset();
  }
  if (!subscribed_) return;
  Events::RestartGame.Remove(this, &Scenario::RestartGame);
  Events::OnSaveScene.Remove(this, &Scenario::OnSaveScene);
  subscribed_ = false;
}

// Checks again every 0.1 seconds until the store reports the film loaded. A film with an empty id
// is a new story and ends the loading state at once.
void Scenario::WaitTillScenesLoaded() {
  ScenesData* store = Store();
  if (!store || !store->currentFilmData || store->currentFilmData->id.empty()) {
    Events::OnLoading.Invoke(false);  // a new story: nothing to wait for
    return;
  }
  if (!store->loadedDone) {
    Invoke([this] { WaitTillScenesLoaded(); }, 0.1);
    return;
  }
  Events::OnLoading.Invoke(false);
  store->InitLoadedFilm();
}

void Scenario::ResetScenario() {
  if (sceneObejctsManager) sceneObejctsManager->ResetScene();
}

void Scenario::RestartGame() {
  ResetScenario();
  if (ScenesData* store = Store()) store->RestartGame();
}

void Scenario::CreateThumb() {
  ScenesData* store = Store();
  // Only the scene with id 1 supplies the film's thumbnail.
  if (!store || store->currentSceneId != 1 || !screenshot) return;
  store->thumbRequested = screenshot->TakeShot([](const engine::Image& image) {
    // The store is looked up again when the picture arrives, so no pointer to it is held in
    // between.
    if (ScenesData* s = Store()) s->ThumbnailArrived(engine::Texture::FromImage(image, "movie_thumb"));
  });
}

void Scenario::OnSaveScene() {
  CreateThumb();
  ScenesData* store = Store();
  SceneData* active = store ? store->GetActiveScene() : nullptr;
  if (!active || !sceneObejctsManager) return;
  std::vector<std::string> looks;
  *active = Capture(&looks);
  // The scene is saved for any film, but the avatars' looks are announced only for the user's own
  // story.
  if (!store->currentFilmData || !store->currentFilmData->IsMyStory()) return;
  for (const std::string& look : looks) Events::SetNewCustomization.Invoke(look);
}

SceneData Scenario::Capture(std::vector<std::string>* looks) const {
  SceneData out;
  out.Init();
  if (!sceneObejctsManager) return out;
  // A stage without a background is saved with bgID 0.
  out.bgID = sceneObejctsManager->bgData ? sceneObejctsManager->bgData->id : 0;
  for (SceneObject* o : sceneObejctsManager->Objects()) {
    std::string look;
    if (const auto* a = dynamic_cast<const Avatar*>(o)) look = a->CurrentLook();
    // Only avatars have a look; other objects are stored with an empty one, and objects without a
    // record are left out.
    if (o->data) out.AddSO(*o->data, look);
    if (!look.empty() && looks) looks->push_back(look);
  }
  return out;
}
