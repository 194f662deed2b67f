/*
 * Creates the item lists, catalogue, inventory and ad manager on the app state and publishes each
 * through Data, where other code finds it. ConnectEconomy then copies those pointers into
 * callbacks on the backend's managers, so it must run after InstallEconomyManagers; run earlier,
 * it would capture nothing and the callbacks would have no effect. Ad settings are read on the
 * way, and an unusable file falls back to defaults instead of stopping the start.
 */
#include "economy/economy_managers.h"

#include "app/data.h"
#include "backend/asset_bundles_manager.h"
#include "backend/user_data.h"
#include "economy/catalogues_data.h"
#include "economy/inventory.h"
#include "economy/items.h"
#include "economy/ui_buy_items.h"
#include "economy/ui_market.h"
#include "economy/ui_score.h"
#include "engine/node.h"
#include "platform/data_folder.h"
#include "platform/json.h"
#include "platform/log.h"

AdsSettings AdsSettings::Load(const std::filesystem::path& file) {
  AdsSettings s;
  // Set before the file is read, so the early return below and the fallback arguments further down
  // already have them.
  s.manager.testAdUnitId = "house-test";
  s.manager.productionAdUnitId = "house";
  std::string error;
  auto text = platform::ReadFile(file, &error);
  auto json = text ? platform::ParseJson(*text, &error) : std::nullopt;
  if (!json || !json->is_object()) {
    platform::Log::Warning("Ads: " + file.string() + " not usable (" + error + "); default ad settings");
    return s;
  }
  const platform::Json& j = *json;
  s.manager.productionAdUnitId = platform::GetString(j, "productionAdUnitId", s.manager.productionAdUnitId);
  s.manager.testAdUnitId = platform::GetString(j, "testAdUnitId", s.manager.testAdUnitId);
  // These two fall back to false, not to the value the record held before.
  s.manager.produccion = platform::GetBool(j, "produccion", false);
  s.manager.showLogs = platform::GetBool(j, "showLogs", false);
  s.manager.mirelotesReward = static_cast<int32_t>(platform::GetInt(j, "mirelotesReward", s.manager.mirelotesReward));
  if (const platform::Json* house = platform::GetMember(j, "house"); house && house->is_object()) {
    // Zero, a negative number or text leaves the default watch time in place: 12.5 is taken, 0 and
    // -3 are not.
    if (const platform::Json* v = platform::GetMember(*house, "seconds"); v && v->is_number() && v->get<double>() > 0)
      s.house.watchSeconds = v->get<double>();
    s.house.reward.amount = static_cast<int>(platform::GetInt(*house, "reward", s.house.reward.amount));
    s.house.failToLoad = platform::GetBool(*house, "failToLoad", false);
    s.house.failToShow = platform::GetBool(*house, "failToShow", false);
  }
  return s;
}

void InstallEconomyManagers(engine::Node& appState, Data& data, const AppPaths& paths) {
  data.items = appState.AddComponent<Items>();
  data.items->LoadConfigured(paths.assets / "data");
  // The shipped props and backgrounds until the backend's catalogue answers (it calls the same
  // AddItems again with prices and switched-off catalogues).
  data.items->AddShippedItems(paths.assets / "data" / "catalogue.json");
  data.cataloguesData = appState.AddComponent<CataloguesData>();
  data.cataloguesData->dataFolder = paths.dataDir;
  data.cataloguesData->LoadShippedGarments(paths.assets / "data" / "catalogue.json");
  data.inventory = appState.AddComponent<Inventory>(data.store);
  const AdsSettings ads = AdsSettings::Load(paths.root / "config" / "ads.json");
  auto house = std::make_unique<platform::DesktopRewardedAds>(ads.house);
  // Taken before the move, which leaves `house` null; the ad manager owns the provider from then
  // on, and the panel gets only the plain pointer.
  platform::DesktopRewardedAds* provider = house.get();
  data.admobManager = appState.AddComponent<AdmobManager>(std::move(house), ads.manager);
  BuildHouseAdPanel(appState, provider);
}

void ConnectEconomy(Data& data, std::function<std::string(const ItemData&)> paletteOf) {
  if (data.userData) {
    data.userData->migrateInventoryToServer = [inventory = engine::Ref<Inventory>(data.inventory)] {
      if (inventory) inventory->MigrateDataToServer();
    };
  }
  if (data.bundlesManager) {
    // A pack brings art for catalogue items: the lists are rebuilt, once, without doubles.
    data.bundlesManager->refreshItems = [items = engine::Ref<Items>(data.items),
                                         catalogue = engine::Ref<CataloguesData>(data.cataloguesData)] {
      // Empty categories mean there is no backend catalogue to build from; AddItems replaces both
      // lists whole, so calling it then would wipe the shipped props and backgrounds.
      if (items && catalogue && !catalogue->categories.empty()) items->AddItems(catalogue->categories);
    };
  }
  UIBuyItems::paletteOf = std::move(paletteOf);
}

void BuildEconomyOverlays(engine::Engine&, engine::Node& overlays) {
  // The counter under every panel of the overlays (the market, popups, questions): it is part
  // of the screen, not a message over it.
  MakeScoreCounter(&overlays)->GetNode()->SetAsFirstSibling();
  BuildMarket(overlays);
  BuildBuyItems(overlays);
}
