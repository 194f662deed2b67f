// MainMenu, MenuHamburguer and HamburgerButton: the main menu's panel switching, the side menu
// and the button that opens it (asking first, in the film maker, to save the story).
#pragma once

#include <functional>
#include <string>

#include "app/data.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

class MainMenu : public engine::Component {
 public:
  // A list the main menu opens and closes (the story lists, the challenges); the scene wires
  // each to the component that shows it. Empty functions do nothing.
  struct Panel {
    std::function<void()> open;
    std::function<void()> close;
  };
  Panel myStories, usersStories, mirelLikedStories, themesUIManager;
  // The challenge video (VideoManager's LoadAndPlay and Pause).
  std::function<void()> playVideo, pauseVideo;
  // Requests behind two buttons: page 0 of the selected challenge's stories and the official
  // favourites (the film store's lists).
  std::function<void()> loadChallengeStories, loadFavourites;
  engine::Node* addButton = nullptr;
  engine::Node* videoError = nullptr;

  void WatchVideo();
  void UsersStories();
  void MyStories();
  void FavouritesClicked();
  void ChangeMainState(Data::MainMenuStates state);
  void OnVideoError(bool show);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  static void Run(const std::function<void()>& fn) {
    if (fn) fn();
  }
  bool subscribed_ = false;
};

class MenuHamburguer : public engine::Component {
 public:
  static constexpr const char* kRegisterText = "REGISTRATE!";

  engine::Node* panel = nullptr;
  engine::Ref<engine::Text> registerButtonField;
  engine::Node* mainMenu = nullptr;  // the entry buttons
  engine::Node* allStories = nullptr;
  engine::Node* myStories = nullptr;
  engine::Node* registerEntry = nullptr;

  void MainMenu();
  void AllStories();
  void MyStories();
  void Register();
  void OnHamburgerButtonClicked();
  void SetOff();
  bool IsOpen() const;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

class HamburgerButton : public engine::Component {
 public:
  static constexpr const char* kQuestion = "Querés guardar tu historia?";
  static constexpr double kThumbDelay = 0.5;
  // A save that has not answered by then is reported and the editor stays.
  static constexpr double kSaveTimeout = 10.0;

  void OnClicked();
  void OnConfirm(bool save);
  void Save();
  void Cancel();
  void DelayToCreateThumb();

 private:
  void SaveAnswered(bool ok);
  void Failed(bool report);
  int saveRound_ = 0;         // a late answer of an earlier save is ignored
  bool saveOk_ = false;       // the save of this round succeeded
  bool minimumWaited_ = false;  // the 0.5 s have passed
};
