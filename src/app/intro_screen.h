// IntroScreen: the optional first screen; switches challenge videos on or off, then "Splash".
#pragma once

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class Toggle;
}
namespace platform {
class SettingsStore;
}

class IntroScreen : public engine::Component {
 public:
  engine::Ref<engine::Toggle> videosToggle;
  platform::SettingsStore* store = nullptr;
  int videosID = 0;  // 1: challenge videos off

  void Init();
  void Reset();
  void Videos();

 protected:
  void Start() override;
};
