/*
 * Switches the main menu between the video, the story lists and the challenges, runs the side
 * menu, and asks about saving before the film maker is left. Buttons raise ChangeMainState, and
 * MainMenu answers it by opening one panel and closing the rest through functions the scene
 * supplies. HamburgerButton either raises the event that opens MenuHamburguer or asks first. A
 * save it waits for forms a numbered round, which DelayToCreateThumb or Failed ends by raising the
 * number, so leftover answers and timers no longer match.
 */
#include "menus/main_menu.h"

#include "app/events.h"
#include "backend/user_data.h"
#include "editor/scenario.h"
#include "editor/scene_objects_manager.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_text.h"
#include "film/scenes_data.h"
#include "platform/log.h"

// ---------------------------------------------------------------- MainMenu

void MainMenu::Start() {
  Events::ChangeMainState.Add(this, &MainMenu::ChangeMainState);
  Events::OnVideoError.Add(this, &MainMenu::OnVideoError);
  subscribed_ = true;
  Data* data = Data::Instance();
  // Changes raised before this subscription were not heard, so the first panel comes from the
  // state kept in Data. The direct call leaves other listeners of the event alone.
  ChangeMainState(data ? data->mainMenuState : Data::MainMenuStates::MAIN);
}

void MainMenu::OnDestroy() {
  if (!subscribed_) return;
  Events::ChangeMainState.Remove(this, &MainMenu::ChangeMainState);
  Events::OnVideoError.Remove(this, &MainMenu::OnVideoError);
  subscribed_ = false;
}

void MainMenu::ChangeMainState(Data::MainMenuStates state) {
  using S = Data::MainMenuStates;
  // Shown for each state, then hidden again by MAIN alone.
  if (addButton) addButton->SetActive(true);
  // The previous state is not remembered, so each case has to set the video and all four lists. A
  // new case that leaves one out would let it stay open behind its own.
  switch (state) {
    case S::MAIN:
      Run(playVideo);
      Run(myStories.close);
      Run(usersStories.close);
      Run(themesUIManager.close);
      Run(mirelLikedStories.close);
      if (addButton) addButton->SetActive(false);
      break;
    case S::ALL_STORIES:
      Run(pauseVideo);
      Run(myStories.close);
      Run(usersStories.open);
      Run(themesUIManager.close);
      Run(mirelLikedStories.close);
      break;
    case S::MY_SOTIRES:
      Events::OnLoading.Invoke(false);
      Run(pauseVideo);
      Run(myStories.open);
      Run(usersStories.close);
      Run(themesUIManager.close);
      Run(mirelLikedStories.close);
      break;
    case S::THEMES:
      Events::OnLoading.Invoke(false);
      Run(pauseVideo);
      Run(myStories.close);
      Run(usersStories.close);
      Run(themesUIManager.open);
      Run(mirelLikedStories.close);
      break;
    case S::MIREL_LIKED:
      // Loading is not switched off here, unlike in the two cases above: FavouritesClicked has
      // just switched it on for its request.
      Run(pauseVideo);
      Run(mirelLikedStories.open);
      Run(myStories.close);
      Run(usersStories.close);
      Run(themesUIManager.close);
      break;
    default:
      break;
  }
}

void MainMenu::WatchVideo() {
  Events::OnUiSfx.Invoke(UiSfxType::CLICK);
  // Raised as an event rather than called directly, so that other listeners follow the same
  // change.
  Events::ChangeMainState.Invoke(Data::MainMenuStates::MAIN);
}

void MainMenu::UsersStories() {
  Run(loadChallengeStories);
  Events::OnUiSfx.Invoke(UiSfxType::CLICK);
  Events::ChangeMainState.Invoke(Data::MainMenuStates::ALL_STORIES);
  Run(pauseVideo);
}

void MainMenu::MyStories() {
  Events::OnUiSfx.Invoke(UiSfxType::CLICK);
  Events::ChangeMainState.Invoke(Data::MainMenuStates::MY_SOTIRES);
  Run(pauseVideo);
}

void MainMenu::FavouritesClicked() {
  // Comes before the request, so an answer given within that call is not covered by a late "true".
  Events::OnLoading.Invoke(true);
  Run(loadFavourites);
  Events::OnUiSfx.Invoke(UiSfxType::CLICK);
  Events::ChangeMainState.Invoke(Data::MainMenuStates::MIREL_LIKED);
  Run(pauseVideo);
}

void MainMenu::OnVideoError(bool show) {
  if (videoError) videoError->SetActive(show);
}

// ---------------------------------------------------------------- MenuHamburguer

void MenuHamburguer::Start() {
  SetOff();
  Events::OnHamburgerButtonClicked.Add(this, &MenuHamburguer::OnHamburgerButtonClicked);
  // The subscription lasts until OnDestroy, so the click still arrives while the panel is off.
  subscribed_ = true;
}

void MenuHamburguer::OnDestroy() {
  if (subscribed_) Events::OnHamburgerButtonClicked.Remove(this, &MenuHamburguer::OnHamburgerButtonClicked);
  subscribed_ = false;
}

void MenuHamburguer::SetOff() {
  Events::OnUiSfx.Invoke(UiSfxType::CLOSE);
  if (panel) panel->SetActive(false);
}

bool MenuHamburguer::IsOpen() const { return panel && panel->ActiveSelf(); }

void MenuHamburguer::OnHamburgerButtonClicked() {
  Events::OnUiSfx.Invoke(UiSfxType::HAMGURGUER);
  if (panel) panel->SetActive(true);
  for (engine::Node* entry : {mainMenu, allStories, myStories})
    if (entry) entry->SetActive(true);
  Data* data = Data::Instance();
  UserData* user = data ? data->userData : nullptr;
  // Refreshed at each opening, since the user may have signed in or out meanwhile. Register tests
  // the same condition, so a name leads to the account screen and the invitation to the login.
  if (engine::Text* t = registerButtonField.Get())
    t->text = user && user->IsLogged() ? user->userDataInDatabase.username : kRegisterText;
}

void MenuHamburguer::MainMenu() {
  Events::ChangeMainState.Invoke(Data::MainMenuStates::MAIN);
  SetOff();
}

void MenuHamburguer::AllStories() {
  // Opens the challenges; the ALL_STORIES list is reached through MainMenu::UsersStories.
  Events::ChangeMainState.Invoke(Data::MainMenuStates::THEMES);
  SetOff();
}

void MenuHamburguer::MyStories() {
  Events::ChangeMainState.Invoke(Data::MainMenuStates::MY_SOTIRES);
  SetOff();
}

void MenuHamburguer::Register() {
  SetOff();
  Data* data = Data::Instance();
  if (!data) return;
  const bool signedIn = data->userData && data->userData->IsLogged();
  data->LoadLevel(signedIn ? "UserScreen" : "Login");
}

// ---------------------------------------------------------------- HamburgerButton

void HamburgerButton::OnClicked() {
  Data* data = Data::Instance();
  Scenario* stage = Scenario::Instance();
  const bool inGame = GetEngine().Scenes().CurrentScene() == "Game";
  const size_t objects = stage && stage->sceneObejctsManager ? stage->sceneObejctsManager->Count() : 0;
  const size_t keyframes = data && data->scenesData ? data->scenesData->scenes.size() : 0;
  // Asks only when there is work to lose: one object on stage, or two keyframes, is enough. An
  // empty stage with a single keyframe opens the side menu at once.
  if (!inGame || !stage || (objects == 0 && keyframes < 2)) {
    Events::OnHamburgerButtonClicked.Invoke();
    return;
  }
  // The answer may come after this button is destroyed; the handle then reads as empty and nothing
  // happens.
  engine::Ref<HamburgerButton> ref(this);
  Events::OnConfirmationSignal.Invoke(kQuestion, [ref](bool save) {
    if (ref) ref->OnConfirm(save);
  });
}

void HamburgerButton::OnConfirm(bool save) {
  if (save)
    Save();
  else
    Cancel();
}

void HamburgerButton::Save() {
  Data* data = Data::Instance();
  ScenesData* films = data ? data->scenesData : nullptr;
  const bool signedIn = data && data->userData && data->userData->IsLogged();
  // Only a story already shared by a signed-in user is saved and waited for here. Otherwise the
  // save and then the share are left to the listeners, and this method does not change the state.
  if (!(signedIn && films && films->IsStoryShared(films->currentFDataID))) {
    Events::OnSaveScene.Invoke();
    Events::OnShareToMirel.Invoke();
    return;
  }
  // The editor is left only once the save succeeded, and never before the 0.5 s the thumbnail
  // needs; a refused or silent save is reported and the story stays open.
  const int round = ++saveRound_;
  // Both flags are cleared before SaveFilm, because its callback may run inside that call.
  saveOk_ = false;
  minimumWaited_ = false;
  engine::Ref<HamburgerButton> ref(this);
  Events::OnLoading.Invoke(true);
  const bool sent = films->SaveFilm([ref, round](bool ok) {
    if (ref && ref->saveRound_ == round) ref->SaveAnswered(ok);
  });
  // If the callback already failed within the call, the round has moved on and the error is not
  // reported twice.
  if (!sent && saveRound_ == round) return Failed(true);
  // Leaving needs both the answer and the wait, and the later of the two triggers it: an answer
  // after 0.2 s leaves at 0.5 s, one after 3 s leaves at 3 s.
  Invoke([this, round] {
    if (saveRound_ != round) return;
    minimumWaited_ = true;
    if (saveOk_) DelayToCreateThumb();
  }, kThumbDelay);
  Invoke([this, round] {
    if (saveRound_ == round) Failed(true);
  }, kSaveTimeout);
}

void HamburgerButton::SaveAnswered(bool ok) {
  if (!ok) return Failed(false);  // the film store has shown its own "Ops!" for a refused save
  saveOk_ = true;
  if (minimumWaited_) DelayToCreateThumb();
}

void HamburgerButton::Failed(bool report) {
  ++saveRound_;  // whatever answers later is ignored
  CancelInvoke();
  platform::Log::Warning("HamburgerButton: the story was not saved; staying in the editor");
  Events::OnLoading.Invoke(false);
  if (report) Events::OnSimplePopup.Invoke("Ops!", "No se pudo guardar tu historia");
}

void HamburgerButton::DelayToCreateThumb() {
  // Does no waiting itself: its callers have made sure of both conditions. Ending the round here
  // also keeps the 10 s timeout from reporting a failure after a success.
  ++saveRound_;
  CancelInvoke();
  Events::OnLoading.Invoke(false);
  Events::ChangeMainState.Invoke(Data::MainMenuStates::MY_SOTIRES);
}

void HamburgerButton::Cancel() {
  // Leaves without saving: the game is restarted first, then the user's stories are opened.
  Events::RestartGame.Invoke();
  Events::ChangeMainState.Invoke(Data::MainMenuStates::MY_SOTIRES);
}
