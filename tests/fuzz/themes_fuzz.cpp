// The challenge list's answer and a page of a challenge's stories, as JSON text from the
// database: read into theme records and film records (with their Base64 thumbnails), then taken
// by the challenge list as the app takes them.
#include "backend/backend_client.h"
#include "community/themes_manager.h"
#include "engine/engine.h"
#include "film/scenes_data.h"
#include "platform/json.h"
#include "platform/log.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

struct Harness {
  Harness() {
    platform::Log::SetLevel(platform::LogLevel::Error);
    themes = engine.CreateNode("app")->AddComponent<ThemesManager>();
    themes->defaultThemeId = "-Privado";
  }
  engine::Engine engine{std::make_unique<engine::ManualClock>()};
  ThemesManager* themes = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static Harness h;
  if (size > 256 * 1024) return 0;
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const auto json = platform::ParseJson(text);
  if (!json) return 0;
  platform::ToJsonText(*json);

  const auto records = FirebaseAuthManager::ThemesFromJson(*json);
  h.themes->OnThemesLoadedFromServer(records ? &*records : nullptr, records.has_value());
  if (records && h.themes->themes.size() != records->size()) std::abort();
  h.themes->SetDefaultTheme();
  h.themes->SelectLastTheme_Local();
  h.themes->GetLastWinnersTheme();
  for (const auto& theme : h.themes->themes)
    if (!theme || h.themes->FindTheme(theme->id) == nullptr) std::abort();

  if (const auto films = FirebaseAuthManager::FilmRecordsFromJson(*json))
    for (const auto& [id, record] : *films) {
      const auto film = ScenesData::FilmFromRecord(id, record, "-Tema");
      if (!film || film->id != id) std::abort();
    }
  return 0;
}
