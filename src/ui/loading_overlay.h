// The loading overlay: a dimmed screen that swallows taps, a turning spinner and a message.
#pragma once

#include <string>

#include "engine/component.h"

namespace engine {
class Node;
}

namespace ui {

// Turns its node steadily (clockwise) on the app's clock while active.
class Spinner : public engine::Component {
 public:
  float degreesPerSecond = 240.0f;

 protected:
  void Update() override;
};

// Built hidden, filling `parent`; show it with SetActive(true). The message sits below the
// middle so screen titles stay readable through the dimming.
engine::Node* MakeLoadingOverlay(engine::Node* parent, const std::string& message = "Cargando...");

}  // namespace ui
