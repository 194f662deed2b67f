// FirebaseAuthManager: challenges (the theme list, adding and editing one, winners, prizes).
#include "backend/backend_client.h"

#include "platform/log.h"

using platform::HttpMethod;
using platform::Json;
using platform::Log;

// Only an answer that is not an object fails as a whole. Unusable entries are left out one by one,
// so an object can also give an empty list, which callers must tell apart from nullopt.
std::optional<std::vector<FirebaseAuthManager::ThemeRecord>> FirebaseAuthManager::ThemesFromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  std::vector<ThemeRecord> themes;
  for (const auto& [key, value] : json.items()) {
    // The key becomes the theme id and later a path segment in EditTheme and
    // SetWinnersOfLastTheme, so a key that could not be used there is dropped now.
    if (!backend::IsValidKey(key) || !value.is_object()) continue;
    ThemeRecord t;
    t.id = key;
    t.name = platform::GetString(value, "name");
    t.videoId = platform::GetString(value, "videoId");
    t.timestamp = platform::GetInt(value, "timestamp");
    // `hasWinners` tells whether a winners array is present, not whether it has entries. The pairs
    // are user first, film second, in the array's order, matching what SetWinnersOfLastTheme
    // writes.
    if (const Json* w = platform::GetMember(value, "winners"); w && w->is_array()) {
      t.hasWinners = true;
      for (const auto& entry : *w)
        t.winners.emplace_back(platform::GetString(entry, "userID"), platform::GetString(entry, "filmID"));
    }
    themes.push_back(std::move(t));
  }
  return themes;
}

void FirebaseAuthManager::LoadThemesFromServer(
    std::function<void(const std::vector<ThemeRecord>*, bool)> callback) {
  DbCall call{"LoadThemesFromServer", HttpMethod::Get, backend::layout::Themes()};
  Send(
      std::move(call),
      [callback](const platform::HttpResponse& r) {
        auto themes = ThemesFromJson(r.json);
        if (!themes) return false;
        // `themes` lives only until the handler returns, so the receiver must copy what it wants
        // to keep.
        if (callback) callback(&*themes, true);
        return true;
      },
      [callback](const std::string&) {
        if (callback) callback(nullptr, false);
      });
}

// POST makes the database create a new key under the theme list, so adding the same name twice
// gives two themes. The timestamp is filled in by the server, which keeps it independent of the
// device's clock.
void FirebaseAuthManager::AddTheme(const std::string& name, const std::string& videoId,
                                   std::function<void(const std::string&)> callback,
                                   std::function<void()> onFailure) {
  DbCall call{"AddTheme", HttpMethod::Post, backend::layout::Themes()};
  call.withToken = true;
  call.body = platform::ToJsonText(Json{{"name", name}, {"videoId", videoId}, {"timestamp", {{".sv", "timestamp"}}}});
  Send(
      std::move(call),
      [callback](const platform::HttpResponse& r) {
        // In the answer to a POST, `name` is the generated key, not the theme's title. The
        // callback therefore receives the new theme's id, the value EditTheme expects.
        PostResponse post{platform::GetString(r.json, "name")};
        if (post.name.empty()) return false;
        Log::Debug("Response: " + post.name);
        if (callback) callback(post.name);
        return true;
      },
      [onFailure](const std::string&) {
        if (onFailure) onFailure();
      });
}

// Only the two fields in the body are replaced; PATCH leaves the theme's timestamp and winners as
// they were.
void FirebaseAuthManager::EditTheme(const std::string& themeId, const std::string& name,
                                    const std::string& videoId) {
  DbCall call{"EditTheme", HttpMethod::Patch, backend::layout::Theme(themeId)};
  call.withToken = true;
  call.body = platform::ToJsonText(Json{{"name", name}, {"videoId", videoId}});
  Send(std::move(call), [this](const platform::HttpResponse& r) {
    LogResponse(r);
    return true;
  });
}

void FirebaseAuthManager::SetWinnersOfLastTheme(
    const std::string& themeId, const std::vector<std::pair<std::string, std::string>>& winners) {
  Json list = Json::array();
  for (const auto& [user, film] : winners) list.push_back({{"userID", user}, {"filmID", film}});
  DbCall call{"AddUserWinnerFilmsIDToServer", HttpMethod::Patch, backend::layout::Theme(themeId)};
  call.withToken = true;
  // The merge works on the theme's direct children, so `winners` is replaced as a whole: sending
  // two winners over an older list of three leaves two. The name, video and timestamp stay.
  call.body = platform::ToJsonText(Json{{"winners", list}});
  Send(std::move(call), [this](const platform::HttpResponse& r) {
    LogResponse(r);
    return true;
  });
}

void FirebaseAuthManager::LoadThemePrize(std::function<void(const std::vector<int>&)> callback) {
  DbCall call{"LoadThemePrize", HttpMethod::Get, backend::layout::ThemePrizes()};
  Send(std::move(call), [callback](const platform::HttpResponse& r) {
    if (!r.json.is_array()) return false;
    std::vector<int> prizes;
    for (const auto& v : r.json) {
      // One bad entry rejects the whole list, because skipping it would shift the later prizes.
      // With 500, a text and 100, the 100 would move from third place to second.
      if (!v.is_number()) return false;
      prizes.push_back(v.get<int>());
    }
    if (callback) callback(prizes);
    return true;
  });
}
