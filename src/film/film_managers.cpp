/*
 * Adds the ScenesData component to the app state, publishes it through `data`, and hands it
 * `data.store` as it stands then.
 */
#include "film/film_managers.h"

#include "app/data.h"
#include "engine/node.h"
#include "film/scenes_data.h"

void InstallFilmManagers(engine::Node& appState, Data& data, const AppPaths& paths, const std::string& defaultThemeId) {
  data.scenesData = appState.AddComponent<ScenesData>();
  data.scenesData->store = data.store;
  data.scenesData->dataFolder = paths.dataDir;
  data.scenesData->defaultThemeId = defaultThemeId;
}
