// MusicManager: the background music, the in-game track in the film maker and the intro track
// everywhere else, switched on every scene change.
#pragma once

#include <string>

#include "engine/component.h"
#include "platform/audio.h"

class SoundSource;

class MusicManager : public engine::Component {
 public:
  platform::AudioClipPtr musicIntro;   // configured
  float musicIntro_gain = 0.5f;        // configured
  platform::AudioClipPtr musicInGame;  // configured
  float musicInGame_gain = 0.5f;       // configured
  SoundSource* asource = nullptr;      // the source on the same node, taken when it starts

  void OnSceneChange(const std::string& sceneName);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};
