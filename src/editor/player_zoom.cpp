/*
 * Switches the film player between a close-up while the timeline plays and the full view when it
 * stops. Zoom, Idle and the timeline event each set the state and then call SetState, which
 * applies the whole look again: node visibility, camera size and position.
 */
#include "editor/player_zoom.h"

#include "app/data.h"
#include "app/events.h"
#include "backend/admin_data.h"
#include "engine/camera.h"
#include "engine/node.h"
#include "film/scenes_data.h"

void PlayerZoom::Start() {
  if (likedByMirel) likedByMirel->SetActive(false);
  Events::OnTimelinePlay.Add(this, &PlayerZoom::OnTimelinePlay);
  subscribed_ = true;
  SetState();
}

void PlayerZoom::OnDestroy() {
  if (!subscribed_) return;
  Events::OnTimelinePlay.Remove(this, &PlayerZoom::OnTimelinePlay);
  subscribed_ = false;
}

void PlayerZoom::Zoom() {
  state = states::ZOOM;
  SetState();
}

void PlayerZoom::Idle() {
  state = states::IDLE;
  SetState();
}

void PlayerZoom::OnTimelinePlay(bool isOn) {
  state = isOn ? states::ZOOM : states::IDLE;
  SetState();
}

void PlayerZoom::ShowMirelLiked() {
  if (likedByMirel) likedByMirel->SetActive(true);
  Events::OnUiSfx.Invoke(UiSfxType::MIRELLIKE);
}

void PlayerZoom::SetState() {
  CancelInvoke();
  const Data* app = Data::Instance();
  const ScenesData* store = app ? app->scenesData : nullptr;
  if (state == states::ZOOM) {
    for (engine::Node* n : hideOnZoom)
      if (n) n->SetActive(false);
    for (engine::Node* n : {likedByMirel, myStory, others})
      if (n) n->SetActive(false);
    if (cam) {
      // A smaller size shows less of the stage: at 8.0 things look about 1.7 times as large as at
      // 13.4.
      cam->orthographicSize = 8.0f;
      cam->GetNode()->SetLocalPosition(engine::Vec3(0.0f, 4.2f, -10.0f));
    }
    return;
  }
  // The badge waits 0.8 seconds; playing again within that time cancels it.
  if (app && app->adminData && store && app->adminData->IsLikedByMirel(store->currentFDataID))
    Invoke([this] { ShowMirelLiked(); }, 0.8);
  for (engine::Node* n : hideOnZoom)
    if (n) n->SetActive(true);
  // With no store or no current film the story counts as someone else's.
  const bool mine = store && store->currentFilmData && store->currentFilmData->IsMyStory();
  if (myStory) myStory->SetActive(mine);
  if (others) others->SetActive(!mine);
  if (cam) {
    cam->orthographicSize = 13.4f;
    cam->GetNode()->SetLocalPosition(engine::Vec3(0.0f, 3.9f, -10.0f));
  }
}

void Rotate::Update() {
  engine::Node* n = GetNode();
  // The step ignores frame time: 6 degrees per frame makes a full turn in 60 frames.
  n->SetLocalRotation(n->LocalRotation() + rotation.z);
}
