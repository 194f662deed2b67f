// ObjectFinalSignal: the end sign; still while the film is edited, its closing look at the end.
#pragma once

#include <memory>
#include <string>

#include "editor/objeto.h"
#include "engine/handle.h"

namespace engine {
class Node;
}
struct SOData;
class FilmMakerUI;

// Every 0.1 s the sign looks at its scene's film panel: invisible while the film plays, still
// otherwise; the closing look from the end of the film until something is placed.
class ObjectFinalSignal : public Objeto {
 public:
  engine::Node* panelToActive = nullptr;   // configured: the closing animation
  engine::Node* signal_to_hide = nullptr;  // configured: the still sign
  bool playingAnim = false;
  // Configured: the state the closing animation's controller plays, if the sign has one.
  std::string closingState = "fin_close";

  void Reset();
  void Paused();
  void PlayAnim();
  void OnMovieOver() { PlayAnim(); }
  void AddSceneObject(const std::shared_ptr<SOData>&) { Paused(); }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Loop();
  bool FilmPlaying();
  engine::Ref<FilmMakerUI> filmPanel_;
  bool subscribed_ = false;
};
