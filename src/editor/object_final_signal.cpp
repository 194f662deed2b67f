#include "editor/object_final_signal.h"

#include "app/events.h"
#include "engine/animator.h"
#include "engine/node.h"

void ObjectFinalSignal::Start() {
  // Placed on a stage that already shows its keyframe, the sign starts still.
  Paused();
  Events::OnMovieOver.Add(this, &ObjectFinalSignal::OnMovieOver);
  Events::AddSceneObject.Add(this, &ObjectFinalSignal::AddSceneObject);
  subscribed_ = true;
}

void ObjectFinalSignal::OnDestroy() {
  if (!subscribed_) return;
  Events::OnMovieOver.Remove(this, &ObjectFinalSignal::OnMovieOver);
  Events::AddSceneObject.Remove(this, &ObjectFinalSignal::AddSceneObject);
  subscribed_ = false;
}

void ObjectFinalSignal::Reset() {
  playingAnim = false;
  if (panelToActive) panelToActive->SetActive(false);
  if (signal_to_hide) signal_to_hide->SetActive(false);
}

void ObjectFinalSignal::Paused() {
  playingAnim = false;
  if (panelToActive) panelToActive->SetActive(false);
  if (signal_to_hide) signal_to_hide->SetActive(true);
}

void ObjectFinalSignal::PlayAnim() {
  playingAnim = true;
  if (panelToActive) panelToActive->SetActive(true);
  if (signal_to_hide) signal_to_hide->SetActive(false);
  if (auto* a = GetNode()->GetComponentInChildren<engine::Animator>(true); a && a->HasState(closingState))
    a->Play(closingState, engine::Animator::PlayMode::Restart);
}
