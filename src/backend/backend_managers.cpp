/*
 * Reads the backend settings and puts the backend components on the app state, publishing each one
 * through Data for the rest of the app to find. The config goes into the auth manager and the
 * admin data, while the device id goes to the user profile. The profile reaches the current film
 * through a function installed here, not through a stored pointer.
 */
#include "backend/backend_managers.h"

#include "app/data.h"
#include "backend/admin_data.h"
#include "backend/asset_bundles_manager.h"
#include "backend/backend_client.h"
#include "backend/cache.h"
#include "backend/user_data.h"
#include "engine/node.h"
#include "film/scenes_data.h"
#include "platform/log.h"
#include "platform/push_client.h"

BackendConfig LoadBackendConfig(const std::string& file) {
  std::string error;
  if (auto config = BackendConfig::Load(file, &error)) return *config;
  platform::Log::Error("Backend settings: " + error);
  return BackendConfig{};
}

void InstallBackendManagers(engine::Node& appState, Data& data, const BackendConfig& config,
                            const std::string& deviceId, const std::filesystem::path& dataDir) {
  data.bundlesManager = appState.AddComponent<AssetBundlesManager>();
  data.bundlesManager->dataPath = dataDir;
  data.packSprites = data.bundlesManager;
  data.firebaseAuthManager =
      appState.AddComponent<FirebaseAuthManager>(config, std::make_unique<platform::DesktopPushClient>());
  data.adminData = appState.AddComponent<AdminData>(config.adminIds, config.mirelAccountId);
  data.cache = appState.AddComponent<Cache>();
  UserData* user = appState.AddComponent<UserData>(data.store, deviceId);
  data.userData = user;
  // A like changes the film being played.
  user->currentFilm = [&data]() -> std::optional<UserData::LikedFilm> {
    ScenesData* films = data.scenesData;
    if (!films || !films->currentFilmData) return std::nullopt;
    return UserData::LikedFilm{films->currentFilmData->themeId, films->currentFilmData->id,
                               &films->currentFilmData->likes};
  };
}
