// Loading: the loading overlay and its connection watchdog (popup at 10 s, main menu 3 s later).
#pragma once

#include "engine/component.h"

namespace engine {
class Node;
}

class Loading : public engine::Component {
 public:
  static constexpr double kWatchdogSeconds = 10.0;
  static constexpr double kFollowUpSeconds = 3.0;

  engine::Node* container = nullptr;  // the overlay; shown while loading

  void OnLoading(bool on);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Watchdog();
  void FollowUp();
  bool subscribed_ = false;
};
