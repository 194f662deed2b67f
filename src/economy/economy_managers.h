// Puts the economy's managers on the app state: the item lists (Items).
#pragma once

#include "app/scene_kit.h"

void InstallEconomyManagers(engine::Node& appState, Data& data, const AppPaths& paths);
