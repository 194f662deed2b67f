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

  // A tap on "Borrar todo" asks this first: one tap would otherwise wipe the child's stories,
  // coins and purchases.
  static constexpr const char* kResetQuestion =
      "¿Seguro querés borrar todo? Vas a perder tus historias y tus monedas.";

  void Init();
  // Asks kResetQuestion; only a yes runs Reset().
  void AskReset();
  void Reset();
  void Videos();

 protected:
  void Start() override;
};
