/*
 * Adds the garment list and the palettes to the app state node, records both in Data, and passes
 * the assets of loaded packs to the list.
 */
#include "customization/customization_managers.h"

#include "app/data.h"
#include "backend/asset_bundles_manager.h"
#include "customization/colors_manager.h"
#include "customization/customizer.h"
#include "engine/node.h"

void InstallCustomizationManagers(engine::Node& appState, Data& data, const AppPaths& paths) {
  data.customizer = appState.AddComponent<Customizer>();
  if (data.reloadLocal)
    data.customizer->ReloadLocal(paths.assets);
  else
    data.customizer->LoadShipped();
  data.colorsManager = appState.AddComponent<ColorsManager>();
}

void ConnectAssetPacks(AssetBundlesManager& packs, Customizer& customizer) {
  // The callback may outlive the garment list, so it holds a Ref and does nothing once the list is
  // gone.
  engine::Ref<Customizer> list(&customizer);
  packs.onPackLoaded = [list](const std::string& name, const std::vector<std::string>& assetNames) {
    if (list) list->AddFromBundle(name, assetNames);
  };
}
