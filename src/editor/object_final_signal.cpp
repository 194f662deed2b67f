#include "editor/object_final_signal.h"

#include "app/events.h"
#include "editor/film_maker_ui.h"
#include "engine/engine.h"
#include "engine/animator.h"
#include "engine/node.h"

void ObjectFinalSignal::Start() {
  Reset();
  Events::OnMovieOver.Add(this, &ObjectFinalSignal::OnMovieOver);
  Events::AddSceneObject.Add(this, &ObjectFinalSignal::AddSceneObject);
  subscribed_ = true;
  // At once, so a sign placed while editing shows still from its first frame; then every 0.1 s.
  Loop();
  InvokeRepeating([this] { Loop(); }, 0.1, 0.1);
}

void ObjectFinalSignal::Loop() {
  if (playingAnim) return;
  if (FilmPlaying())
    Reset();
  else
    Paused();
}

bool ObjectFinalSignal::FilmPlaying() {
  // The film panel of this sign's own scene; the player may have none, and then nothing plays.
  if (!filmPanel_) filmPanel_ = GetEngine().FindComponent<FilmMakerUI>(true);
  const FilmMakerUI* panel = filmPanel_.Get();
  return panel && panel->state == FilmMakerUI::states::PLAYING;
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
