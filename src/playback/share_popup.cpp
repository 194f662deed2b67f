/*
 * Shows its panel when OnShareToMirel fires and turns either answer into a theme change, a save
 * and then a change of screen. Ok and Later pass that last step to Save as a continuation, so it
 * runs only once the story is stored. Theme changes, the login check and the save go through the
 * injected function when one is set, otherwise through the managers on Data.
 */
#include "playback/share_popup.h"

#include "app/data.h"
#include "app/events.h"
#include "backend/backend_client.h"
#include "backend/user_data.h"
#include "community/themes_manager.h"
#include "engine/handle.h"
#include "engine/node.h"
#include "film/scenes_data.h"
#include "platform/log.h"

void SharePopup::Start() {
  SetOff();
  Events::OnShareToMirel.Add(this, &SharePopup::OnShareToMirel);
  subscribed_ = true;
}

void SharePopup::OnDestroy() {
  // Removes the listener only if Start added it.
  if (subscribed_) Events::OnShareToMirel.Remove(this, &SharePopup::OnShareToMirel);
}

void SharePopup::OnShareToMirel() {
  if (panel) panel->SetActive(true);
}

void SharePopup::SetOff() {
  if (panel) panel->SetActive(false);
}

// Without app state or user data the user counts as signed out, which sends Ok down the login
// path.
bool SharePopup::IsLogged() const {
  if (isLogged) return isLogged();
  Data* data = Data::Instance();
  return data && data->userData && data->userData->IsLogged();
}

void SharePopup::Save(std::function<void()> then) {
  // The save may answer after the popup is destroyed. The error message is still shown then, and
  // only the reopening of the panel is skipped.
  engine::Ref<SharePopup> self(this);
  auto done = [self, then](bool ok) {
    if (!ok) {
      platform::Log::Error("SharePopup: the story could not be saved");
      Events::OnSimplePopup.Invoke(kSaveFailedTitle, kSaveFailedText);
      if (SharePopup* popup = self.Get()) popup->OnShareToMirel();
      return;
    }
    if (then) then();
  };
  if (saveFilm) {
    saveFilm(done);
    return;
  }
  Data* data = Data::Instance();
  if (!data || !data->scenesData) {
    // A missing film store is reported like a failed save, so the user sees the same message and
    // the panel returns.
    done(false);
    return;
  }
  // A signed-in save answers once the backend has taken the film (or refused it).
  data->scenesData->SaveFilm(done);
}

// Signed in, the film leaves the default theme, is saved, and the stories screen opens. Signed
// out, the last theme is selected and the story saved before the Login level loads.
void SharePopup::Ok() {
  SetOff();
  if (IsLogged()) {
    if (deleteFromDefaultTheme) {
      deleteFromDefaultTheme();
    } else if (Data* data = Data::Instance(); data && data->firebaseAuthManager && data->scenesData) {
      data->firebaseAuthManager->DeleteFilmDataFromTheme(data->scenesData->defaultThemeId,
                                                         data->scenesData->currentFDataID);
    }
    Save([] { Events::ChangeMainState.Invoke(Data::MainMenuStates::MY_SOTIRES); });
    return;
  }
  if (selectLastTheme) {
    selectLastTheme();
  } else if (Data* data = Data::Instance(); data && data->themesManager) {
    data->themesManager->SelectLastTheme();
  }
  Save([] {
    if (Data* data = Data::Instance()) data->LoadLevel("Login");
  });
}

void SharePopup::Later() {
  SetOff();
  if (setDefaultTheme) {
    setDefaultTheme();
  } else if (Data* data = Data::Instance(); data && data->themesManager) {
    data->themesManager->SetDefaultTheme();
  }
  Save([] { Events::ChangeMainState.Invoke(Data::MainMenuStates::MY_SOTIRES); });
}
