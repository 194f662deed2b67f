// ThemesManager: the challenge list ("Desafíos"), the selected challenge and the winners' thumbnails.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/backend_client.h"
#include "engine/component.h"
#include "engine/render_device.h"
#include "records/show_type.h"

class ThemesManager : public engine::Component {
 public:
  struct Winner {
    std::string userID;
    std::string filmID;
  };
  struct Theme {
    std::string videoId;
    std::string id;
    std::string name;
    int64_t timestamp = 0;
    std::optional<std::vector<Winner>> winners;  // absent until chosen
  };
  using ThemePtr = std::shared_ptr<Theme>;
  struct WinnerThumb {
    std::string filmID;
    engine::TexturePtr thumb;
  };

  std::vector<ThemePtr> themes;  // newest first
  ThemePtr selectedTheme;
  std::vector<WinnerThumb> winnerThumbs;  // only grows; lookups take the first
  ShowType showType = ShowType::BEST;
  int paginationLimit = 25;
  // Configured: the theme that holds the stories never shared to a challenge.
  std::string defaultThemeId;

  void UpdateThemesFromServer();
  void OnThemesLoadedFromServer(const std::vector<FirebaseAuthManager::ThemeRecord>* data, bool succes);
  void OnGetWinnerThumb(const std::string& fid, const std::string& data);
  engine::TexturePtr GetWinnerThumb(const std::string& filmID) const;
  void SetDefaultTheme();
  void SelectATheme(const std::string& themeID);
  void SelectLastTheme();
  void SelectLastTheme_Local();
  ThemePtr GetLastWinnersTheme() const;
  const std::string& GetUnsharedThemeId() const { return defaultThemeId; }
  ThemePtr FindTheme(const std::string& id) const;

  // The thumbnail answer is a JSON string of Base64 PNG: anything else ("null", bare text, a
  // picture of another format, a truncated file) gives no picture.
  static std::optional<engine::Image> DecodeWinnerThumb(std::string_view body);

  // Requests answered so far, for tests that wait on a reload.
  int loadsCompleted = 0;

 protected:
  void Start() override;
};
