// Puts the economy's managers on the app state (item lists, catalogue, inventory, ads with the
// house ad's panel), connects them to the backend's, and builds the economy's overlays.
#pragma once

#include <functional>
#include <string>

#include "app/scene_kit.h"
#include "economy/admob_manager.h"
#include "platform/rewarded_ads.h"

#include "records/item_data.h"

// The ad settings and the house ad's behaviour, from config/ads.json; absent or ill-typed
// members keep their defaults (a missing file: the defaults, logged).
struct AdsSettings {
  AdmobManager::Config manager;
  platform::DesktopRewardedAds::Options house;
  static AdsSettings Load(const std::filesystem::path& file);
};

void InstallEconomyManagers(engine::Node& appState, Data& data, const AppPaths& paths);
// After the backend's managers exist: the inventory moves to the account at sign-in, and a
// loaded asset pack rebuilds the prop and background lists. `paletteOf` names the palette a
// garment takes (the purchase dialog's preview).
void ConnectEconomy(Data& data, std::function<std::string(const ItemData&)> paletteOf);
// The purchase dialog, the market and the coin counter, on every scene's overlays.
void BuildEconomyOverlays(engine::Engine& engine, engine::Node& overlays);
