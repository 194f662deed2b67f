// Puts the customization's managers on the app state: the item list of garments (Customizer)
// and the colour palettes (ColorsManager).
#pragma once

#include "app/scene_kit.h"

class AssetBundlesManager;
class Customizer;

void InstallCustomizationManagers(engine::Node& appState, Data& data, const AppPaths& paths);
// The garment list learns the garments of every asset pack that loads.
void ConnectAssetPacks(AssetBundlesManager& packs, Customizer& customizer);
