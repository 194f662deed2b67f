// Puts the film store (ScenesData) on the app state.
#pragma once

#include <string>

#include "app/scene_kit.h"

// `defaultThemeId`: the challenge that files the films never shared (a backend setting).
void InstallFilmManagers(engine::Node& appState, Data& data, const AppPaths& paths, const std::string& defaultThemeId);
