/*
 * Keeps the challenge list, the current selection and the winners' pictures, all filled from
 * backend answers. Start requests the list; a good answer replaces `themes`, asks for a thumbnail
 * per winning film, selects the newest challenge and then announces the load. Thumbnails arrive
 * one by one afterwards and are stored apart from the challenges, so they outlast a reload of the
 * list. A failed list request leaves the list and the selection untouched.
 */
#include "community/themes_manager.h"

#include <algorithm>
#include <cstring>

#include "app/data.h"
#include "app/events.h"
#include "engine/image.h"
#include "platform/base64.h"
#include "platform/log.h"

namespace {

FirebaseAuthManager* Backend() {
  Data* data = Data::Instance();
  return data ? data->firebaseAuthManager : nullptr;
}

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

}  // namespace

void ThemesManager::Start() { UpdateThemesFromServer(); }

void ThemesManager::UpdateThemesFromServer() {
  FirebaseAuthManager* backend = Backend();
  if (!backend) {
    platform::Log::Error("ThemesManager: no backend client; the challenge list stays as it is");
    return;
  }
  // The answer may arrive after this component is destroyed, so the callback tests a Ref instead
  // of using `this`.
  engine::Ref<ThemesManager> self(this);
  backend->LoadThemesFromServer([self](const std::vector<FirebaseAuthManager::ThemeRecord>* data, bool ok) {
    if (self) self->OnThemesLoadedFromServer(data, ok);
  });
}

void ThemesManager::OnThemesLoadedFromServer(const std::vector<FirebaseAuthManager::ThemeRecord>* data,
                                             bool succes) {
  // Counted before the success check, so a failed request also ends a wait for it.
  ++loadsCompleted;
  if (!succes || !data) {
    platform::Log::Warning("ThemesManager: the challenge list could not be loaded; keeping the one there was");
    return;
  }
  // New Theme objects are made even for challenges already known. A pointer kept from before the
  // reload stays valid through its shared_ptr but no longer equals the one in the list.
  themes.clear();
  FirebaseAuthManager* backend = Backend();
  engine::Ref<ThemesManager> self(this);
  for (const auto& record : *data) {
    auto theme = std::make_shared<Theme>();
    theme->id = record.id;
    theme->name = record.name;
    theme->videoId = record.videoId;
    theme->timestamp = record.timestamp;
    if (record.hasWinners) {
      // An empty list of winners is thus kept distinct from an absent one, and GetLastWinnersTheme
      // accepts the empty one.
      theme->winners.emplace();
      for (const auto& [user, film] : record.winners) theme->winners->push_back({user, film});
    }
    themes.push_back(theme);
    if (!backend || !theme->winners) continue;
    for (const Winner& w : *theme->winners) {
      if (w.filmID.empty()) continue;
      backend->GetWinnerThumb(theme->id, w.filmID, [self](const std::string& fid, const std::string& body) {
        if (self) self->OnGetWinnerThumb(fid, body);
      });
    }
  }
  // The records come oldest first. For A, B, C the selection is C, taken from the back before the
  // reversal makes the list C, B, A.
  selectedTheme = themes.empty() ? nullptr : themes.back();
  std::reverse(themes.begin(), themes.end());
  Events::OnThemesLoadedComplete.Invoke();
}

std::optional<engine::Image> ThemesManager::DecodeWinnerThumb(std::string_view body) {
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r' || body.back() == ' ')) body.remove_suffix(1);
  // The length test comes first because a lone quote would pass as both the opening and the
  // closing one.
  if (body.size() < 2 || body.front() != '"' || body.back() != '"') return std::nullopt;
  const auto bytes = platform::Base64Decode(body.substr(1, body.size() - 2));
  // A body of just the eight signature bytes holds no picture, hence `<=`.
  if (!bytes || bytes->size() <= sizeof(kPngSignature) ||
      std::memcmp(bytes->data(), kPngSignature, sizeof(kPngSignature)) != 0)
    return std::nullopt;
  std::string error;
  auto image = engine::Image::Decode(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), &error);
  if (!image || image->Empty()) return std::nullopt;
  return image;
}

void ThemesManager::OnGetWinnerThumb(const std::string& fid, const std::string& data) {
  auto image = DecodeWinnerThumb(data);
  if (!image) {
    platform::Log::Warning("ThemesManager: the thumbnail of winner film " + fid + " is not a picture; left empty");
    return;
  }
  winnerThumbs.push_back({fid, engine::Texture::FromImage(std::move(*image), "winner_" + fid)});
}

engine::TexturePtr ThemesManager::GetWinnerThumb(const std::string& filmID) const {
  for (const auto& w : winnerThumbs)
    if (w.filmID == filmID) return w.thumb;
  return nullptr;
}

ThemesManager::ThemePtr ThemesManager::FindTheme(const std::string& id) const {
  for (const auto& t : themes)
    if (t && t->id == id) return t;
  return nullptr;
}

// Falls back to the newest challenge when the configured one is not in the list, and to null when
// the list is empty.
void ThemesManager::SetDefaultTheme() {
  ThemePtr theme = FindTheme(defaultThemeId);
  selectedTheme = theme ? theme : (themes.empty() ? nullptr : themes.front());
}

void ThemesManager::SelectATheme(const std::string& themeID) {
  ThemePtr theme = FindTheme(themeID);
  selectedTheme = theme ? theme : (themes.empty() ? nullptr : themes.front());
}

// "Last" means newest here, the front of the list; SelectLastTheme_Local searches from the back.
void ThemesManager::SelectLastTheme() { selectedTheme = themes.empty() ? nullptr : themes.front(); }

// The oldest challenge, but never the default one: its list holds everyone's unshared stories.
// With no other challenge the selection stays as it was.
void ThemesManager::SelectLastTheme_Local() {
  for (auto it = themes.rbegin(); it != themes.rend(); ++it)
    if (*it && (*it)->id != defaultThemeId) {
      selectedTheme = *it;
      return;
    }
}

ThemesManager::ThemePtr ThemesManager::GetLastWinnersTheme() const {
  // The list runs newest first, so the first match is the latest challenge with winners chosen.
  for (const auto& t : themes)
    if (t && t->winners) return t;
  return nullptr;
}
