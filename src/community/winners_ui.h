// The winners' panel (the three winning stories of a challenge) and the official account's
// favourites with their next-page button.
#pragma once

#include <vector>

#include "app/data.h"
#include "community/stories_ui.h"

class WinnersUI : public engine::Component {
 public:
  engine::Node* panel = nullptr;
  engine::Ref<engine::Text> field;
  std::vector<engine::Ref<StoryButton>> winnerButtons;
  bool isLast = false;

  void OnLoading(bool on);
  // The winners stand beside the challenge's video: the panel shows only on the main menu's
  // main panel (its buttons are filled in any state).
  void ChangeMainState(Data::MainMenuStates state);
  void LoadWinners();
  void WinnersLoaded();
  void WinnersLoadedLast();
  void GoToStories();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Show(const ThemesManager::Theme& theme);
  bool subscribed_ = false;
  bool retryPending_ = false;
  bool onMainPanel_ = true;
};

class MirelFavouritesUI : public StoriesUI {
 public:
  engine::Ref<engine::Text> titleField;
  int loaded = 0;
  bool loading = false;

  void OnInit() override;
  void Load();
  void Open(StoryButton* button) override;
};

class MoreFavourites : public engine::Component {
 public:
  int id = 1;  // pages asked for; the film store starts with one
  engine::Ref<ui::Button> next;

  void EnableMoreMirelFav(bool on);
  void NextClicked();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

WinnersUI* BuildWinnersPanel(engine::Node* parent);
MirelFavouritesUI* BuildMirelFavouritesPanel(engine::Node* parent);
