// Puts the asset packs, the backend client, the admin data, the cache and the user profile on
// the app state.
#pragma once

#include <filesystem>
#include <string>

#include "backend/backend_config.h"

namespace engine {
class Node;
}
class Data;

// Reads the backend settings file; a missing or broken file leaves the app working offline
// (every backend request then fails and is logged).
BackendConfig LoadBackendConfig(const std::string& file);

// Packs are read from inside `dataDir` only.
void InstallBackendManagers(engine::Node& appState, Data& data, const BackendConfig& config,
                            const std::string& deviceId, const std::filesystem::path& dataDir);
