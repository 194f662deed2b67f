#include "app/data.h"

#include <algorithm>

#include "app/events.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "platform/log.h"
#include "platform/settings_store.h"

engine::Ref<Data> Data::mInstance;

namespace {
// Every app state ever created, oldest first, so Instance can fall back to the first living one.
std::vector<engine::Ref<Data>>& Created() {
  static std::vector<engine::Ref<Data>> created;
  return created;
}
}  // namespace

Data::Data(Config config)
    : RESET(config.RESET), VIDEO_ENABLE(config.VIDEO_ENABLE), reloadLocal(config.reloadLocal),
      store(config.store) {}

Data* Data::Instance() {
  if (Data* registered = mInstance.Get()) return registered;
  auto& created = Created();
  created.erase(std::remove_if(created.begin(), created.end(), [](const engine::Ref<Data>& r) { return !r; }),
                created.end());
  if (!created.empty()) {
    mInstance = created.front();
    return mInstance.Get();
  }
  return nullptr;
}

void Data::Awake() {
  // The earlier app state is checked before RESET is honoured: a second one placed in another
  // scene must never wipe the running app's films and sign-in.
  if (Data* existing = mInstance.Get(); existing && existing != this) {
    platform::Log::Info("Data: an app state already exists; this one removes itself");
    GetNode()->Destroy();
    return;
  }
  if (RESET && store) {
    if (!store->DeleteAll()) platform::Log::Error("Data: RESET could not empty the settings store");
  }
  mInstance = this;
  registered_ = true;
  Created().push_back(engine::Ref<Data>(this));
  GetNode()->SetPersistent(true);
  Events::ChangeMainState.Add(this, &Data::ChangeMainState);
  if (store && store->GetInt("videos", 0) == 1) VIDEO_ENABLE = false;
  focusHandler_ = GetEngine().AddFocusHandler([this](bool focused) { OnApplicationFocus(focused); });
}

void Data::OnDestroy() {
  if (!registered_) return;
  Events::ChangeMainState.Remove(this, &Data::ChangeMainState);
  if (focusHandler_) GetEngine().RemoveFocusHandler(focusHandler_);
  focusHandler_ = 0;
  if (mInstance.Get() == this) mInstance.Reset();
}

void Data::LoadLevel(const std::string& name) {
  levelName = name;
  GetEngine().Scenes().LoadScene(name);
  Events::OnSceneChange.Invoke(name);
}

void Data::ChangeMainState(MainMenuStates state) {
  mainMenuState = state;
  if (state == MainMenuStates::NONE || levelName == "MainMenu") return;
  LoadLevel("MainMenu");
}

void Data::OnApplicationFocus(bool focused) {
  // Wall time, stalls included: a desktop window left in the background for hours still counts.
  const double now = GetEngine().GetClock().RealTimeSinceStartup();
  if (!focused) {
    time = now;
    lostFocus_ = true;
    return;
  }
  // A focus gain without an earlier loss (the first activation) measures nothing.
  if (!lostFocus_) return;
  lostFocus_ = false;
  if (now - time <= timeout) return;
  for (const auto& refresh : onFocusTimeout)
    if (refresh) refresh();
  // The film maker is never interrupted.
  if (levelName != "Game") Events::ChangeMainState.Invoke(MainMenuStates::MAIN);
}
