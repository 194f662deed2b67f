// UIScore: the coin counter of the main menu and the film maker, with its ad button; and the
// house ad's full-screen panel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/data.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class Node;
class Text;
class UIAnimation;
class UIImage;
}  // namespace engine
namespace platform {
class DesktopRewardedAds;
}

class UIScore : public engine::Component {
 public:
  engine::Ref<engine::Text> field;
  engine::Ref<engine::UIAnimation> anim;
  engine::Ref<engine::Node> panel;

  // The ad button.
  void AdRewardDialog();
  void OnUpdateScore();
  void OnSceneChange(const std::string& sceneName);
  void ChangeMainState(Data::MainMenuStates state);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

// The counter at the top right of `canvas`: the market's cart, the coins, and the ad button.
UIScore* MakeScoreCounter(engine::Node* canvas);

// The house ad while it plays: the app's own pictures, one after another, and how long is left.
class HouseAdPanel : public engine::Component {
 public:
  platform::DesktopRewardedAds* ads = nullptr;  // owned by the ad manager, which outlives this
  engine::Ref<engine::Node> panel;
  engine::Ref<engine::Text> countdown;
  engine::Ref<engine::UIImage> slide;
  engine::Ref<engine::UIImage> prop;
  std::vector<std::string> slides;  // backgrounds, in showing order
  std::vector<std::string> props;
  double secondsPerSlide = 1.25;

  // "El anuncio termina en N", N the whole seconds left, rounded up.
  static std::string CountdownText(double secondsLeft);
  void CloseEarly();

 protected:
  void Update() override;

 private:
  int shown_ = -1;
};

// On its own canvas above every screen, under `appState` so it outlives scene changes.
HouseAdPanel* BuildHouseAdPanel(engine::Node& appState, platform::DesktopRewardedAds* ads);
