// Splash: the screen where the app state is born; waits for the challenges, a tap goes on.
#pragma once

#include "engine/component.h"

class Splash : public engine::Component {
 public:
  // Bound to the screen's full-size button: on to the main menu.
  void Init();
  void OnThemesLoadedComplete();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};
