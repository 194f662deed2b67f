// ObjectFinalSignal: the end sign; still while the film is edited, its closing look at the end.
#pragma once

#include <memory>
#include <string>

#include "editor/objeto.h"

namespace engine {
class Node;
}
struct SOData;

// The sign's own 0.1 s loop against the film panel's state joins with the film maker's panel;
// until then it shows the still sign whenever something is placed and the closing look when the
// film is over.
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
  bool subscribed_ = false;
};
