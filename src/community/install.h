// Puts the challenge list and the film store's link to the backend on the app state.
#pragma once

#include "backend/backend_config.h"

namespace engine {
class Node;
}
class Data;

void InstallCommunityManagers(engine::Node& appState, Data& data, const BackendConfig& config);
