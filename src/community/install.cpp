/*
 * Adds the challenge manager and the film link to the app's node and connects them with the
 * managers held in Data. Scene data and user data must be set beforehand, because their wiring is
 * skipped when they are null. Prizes reach the user through a callback that reads the challenge
 * list afresh at each call.
 */
#include "community/install.h"

#include "app/data.h"
#include "backend/cache.h"
#include "backend/user_data.h"
#include "community/films_cloud.h"
#include "community/themes_manager.h"
#include "engine/node.h"
#include "film/scenes_data.h"

void InstallCommunityManagers(engine::Node& appState, Data& data, const BackendConfig& config) {
  ThemesManager* themes = appState.AddComponent<ThemesManager>();
  themes->paginationLimit = std::max(1, config.paginationLimit);
  themes->defaultThemeId = config.defaultThemeId;
  data.themesManager = themes;
  auto* link = appState.AddComponent<FilmsCloud>();
  if (ScenesData* films = data.scenesData) {
    films->cloud = link;
    // The configured id goes first; the film store's default fills in only when that is empty.
    if (themes->defaultThemeId.empty()) themes->defaultThemeId = films->defaultThemeId;
    if (data.userData) data.userData->migrateFilmsToServer = [films] { films->MigrateFilmDataToServer(); };
  }
  if (data.userData) ConnectChallengePrizes(*themes, *data.userData);
  // Back after a long absence: the challenge pages are stale and the challenges are read again.
  engine::Ref<ThemesManager> ref(themes);
  data.onFocusTimeout.push_back([&data, ref] {
    if (data.cache) data.cache->ClearThemesCache();
    if (ref) ref->UpdateThemesFromServer();
  });
}

void ConnectChallengePrizes(ThemesManager& themes, UserData& user) {
  engine::Ref<ThemesManager> list(&themes);
  user.challengeWinners = [list] {
    std::vector<UserData::ChallengeWin> wins;
    if (!list) return wins;
    for (const auto& theme : list->themes) {
      if (!theme || !theme->winners) continue;
      // The position becomes the rank: four winners give ranks 0, 1 and 2, and the fourth is left
      // out.
      for (size_t i = 0; i < theme->winners->size() && i < 3; ++i)
        wins.push_back({(*theme->winners)[i].userID, (*theme->winners)[i].filmID, static_cast<int>(i)});
    }
    return wins;
  };
}
