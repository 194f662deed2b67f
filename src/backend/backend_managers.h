// Puts the backend client, the user profile, the admin data and the cache on the app state.
#pragma once

#include <string>

#include "backend/backend_config.h"

namespace engine {
class Node;
}
class Data;

// Reads the backend settings file; a missing or broken file leaves the app working offline
// (every backend request then fails and is logged).
BackendConfig LoadBackendConfig(const std::string& file);

void InstallBackendManagers(engine::Node& appState, Data& data, const BackendConfig& config,
                            const std::string& deviceId);
