/*
 * Holds the challenge-videos choice in memory while the screen is open: Start reads it from the
 * settings store, each flip of the toggle inverts it, and Init writes it back and moves on. Reset
 * empties the store and then runs the same Init, so the choice on screen outlives the wipe.
 */
#include "app/intro_screen.h"

#include "app/events.h"
#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/ui_button.h"
#include "platform/log.h"
#include "platform/settings_store.h"

void IntroScreen::Start() {
  videosID = store ? static_cast<int>(store->GetInt("videos", 0)) : 0;
  // Shown as stored, without telling the toggle's listeners (that would flip it back).
  if (videosToggle) videosToggle->SetIsOn(videosID == 0, false);
}

void IntroScreen::Videos() {
  videosID = videosID == 0 ? 1 : 0;
  if (videosToggle) videosToggle->SetIsOn(videosID == 0, false);
}

void IntroScreen::Init() {
  if (store && !store->SetInt("videos", videosID != 0 ? 1 : 0))
    platform::Log::Error("IntroScreen: the videos choice was not stored");
  // Must follow the write: when Splash builds the app state, Data::Awake reads "videos" and a 1
  // turns VIDEO_ENABLE off.
  GetEngine().Scenes().LoadScene("Splash");
}

void IntroScreen::AskReset() {
  // The answer may come after this screen is gone, so the callback holds a Ref and checks it.
  engine::Ref<IntroScreen> self(this);
  Events::OnConfirmationSignal.Invoke(kResetQuestion, [self](bool yes) {
    if (IntroScreen* intro = self.Get(); intro && yes) intro->Reset();
  });
}

void IntroScreen::Reset() {
  if (store && !store->DeleteAll()) platform::Log::Error("IntroScreen: the settings store was not emptied");
  Init();
}
