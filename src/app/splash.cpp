/*
 * Keeps the loading overlay up from Start until the themes have loaded, and raises it again when a
 * tap leaves for the main menu.
 */
#include "app/splash.h"

#include "app/data.h"
#include "app/events.h"
#include "platform/log.h"

void Splash::Start() {
  Events::OnLoading.Invoke(true);
  Events::OnThemesLoadedComplete.Add(this, &Splash::OnThemesLoadedComplete);
  subscribed_ = true;
}

void Splash::OnDestroy() {
  // The flag pairs this removal with the Add in Start, so nothing is removed if Start never ran.
  if (subscribed_) Events::OnThemesLoadedComplete.Remove(this, &Splash::OnThemesLoadedComplete);
  subscribed_ = false;
}

void Splash::OnThemesLoadedComplete() { Events::OnLoading.Invoke(false); }

void Splash::Init() {
  Events::OnLoading.Invoke(true);
  Events::OnUiSfx.Invoke(UiSfxType::CLICK);
  if (Data* data = Data::Instance())
    data->LoadLevel("MainMenu");
  else
    platform::Log::Error("Splash: no app state to load the main menu with");
}
