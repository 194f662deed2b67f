// Puts the challenge list and the film store's link to the backend on the app state.
#pragma once

#include "backend/backend_config.h"

namespace engine {
class Node;
}
class Data;

class ThemesManager;
class UserData;

void InstallCommunityManagers(engine::Node& appState, Data& data, const BackendConfig& config);
// The profile pays the prizes of the challenges this list holds.
void ConnectChallengePrizes(ThemesManager& themes, UserData& user);
