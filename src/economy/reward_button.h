// RewardButton: the look of the coin counter's ad button, usable only while an ad is ready.
#pragma once

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class Button;
class Node;
}  // namespace engine

class RewardButton : public engine::Component {
 public:
  engine::Ref<engine::Button> button;
  // Shown while no ad is ready.
  engine::Ref<engine::Node> offState;

  void SetActive(bool enable);
  bool IsUsable() const;

 protected:
  // Registers with the app's ad manager, which tells it whether an ad is ready.
  void Start() override;
};
