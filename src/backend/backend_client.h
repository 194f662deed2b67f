// FirebaseAuthManager: the app's single backend client (identity service and realtime database).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/backend_config.h"
#include "backend/database_layout.h"
#include "engine/component.h"
#include "film/scene_data.h"
#include "film/scenes_data.h"
#include "platform/http_client.h"
#include "platform/json.h"

#include "platform/push_client.h"
#include "records/show_type.h"

class UserData;

class FirebaseAuthManager : public engine::Component {
 public:
  // Response records, filled by member name; members the answer lacks stay empty.
  struct SignResponse {
    std::string localId, email, idToken, refreshToken, expiresIn;
  };
  struct LoginResponse {
    std::string idToken, email, refreshToken, expiresIn, localId;
    bool registered = false;
  };
  struct RefreshData {
    std::string refresh_token, id_token, expires_in;
  };
  struct ResetEmail {
    std::string email;
  };
  struct PostResponse {
    std::string name;
  };
  // A theme record as the database keeps it; its key is its id.
  struct ThemeRecord {
    std::string id, name, videoId;
    int64_t timestamp = 0;
    bool hasWinners = false;
    std::vector<std::pair<std::string, std::string>> winners;  // (userID, filmID), rank order
  };

  using Keys = std::vector<std::string>;
  using OrderedMap = std::vector<std::pair<std::string, platform::Json>>;

  // `push` may be null (no push client on this build).
  explicit FirebaseAuthManager(BackendConfig config, std::unique_ptr<platform::PushClient> push = nullptr);
  ~FirebaseAuthManager() override;

  const BackendConfig& Config() const { return config_; }
  platform::HttpClient& Http() { return http_; }

  // --- accounts ---
  void SignUpUserEmail(const std::string& username, const std::string& email,
                       const std::string& password);
  void LoginUserByEmail(const std::string& email, const std::string& password);
  void PasswordReset(const std::string& email);
  // `written` (when given) hears whether the record was stored.
  void OnSaveUserToServer(std::function<void(bool)> written = nullptr);
  // A signed-in account whose record is missing (its sign-up could not write it) gets it now,
  // named after `email` when the device has no name for it.
  void OnUserLogin(const std::string& uid, const std::string& email = "");
  // The start-up refresh: raises OnTokenUpdated on success.
  void VerifyToken();
  void OnTokenReceived(const std::string& token);
  void OnMessageReceived(const platform::PushMessage& message);

  int verifyTokenCount = 0;
  const int verifyTokenMaxCount = 5;

  // --- films ---
  using FilmRecords = std::vector<std::pair<std::string, ScenesData::ServerFilmData>>;
  using ShowType = ::ShowType;

  // Both answer (false, "") when the backend did not take the film.
  void SaveFilmToServer(const std::vector<SceneData>& sd,
                        std::function<void(bool, const std::string& filmId)> callback);
  void UpdateFilmToServer(const std::string& filmId, const std::vector<SceneData>& sd,
                          std::function<void(bool, const std::string& filmId)> callback);
  void DeleteFilm(const ScenesData::FilmData& fd, std::function<void(const std::string& id)> callback);
  // Null keyframes on failure.
  void LoadFilmFromServer(const ScenesData::FilmData& fd,
                          std::function<void(bool, const std::vector<SceneData>*)> callback);
  // Keeps the likes the film already has on the service; a new film starts at 0.
  void SaveFilmDataToServer(const std::string& themeId, const std::string& filmId,
                            const ScenesData::ServerFilmData& fd);
  void DeleteFilmDataFromTheme(const std::string& themeId, const std::string& filmId);
  // `onFailure` runs instead of the callback when the list could not be read.
  void LoadUserFilmDataFromServer(const std::string& themeId,
                                  std::function<void(const FilmRecords&, const std::string&)> callback,
                                  std::function<void()> onFailure = nullptr);
  // One page of `pageSize` films of a challenge (the challenge list's page size): `lastLikes` is
  // the likes of the last film already listed (needed from page 1 on). The map is null when the
  // query matched nothing, empty after a failure.
  void LoadThemeFilmDataFromServer(
      const std::string& themeId, ShowType showType,
      std::function<void(const FilmRecords*, const std::string&, ShowType, int)> callback, int pageId,
      std::optional<int> lastLikes, int pageSize, std::function<void()> onFailure = nullptr);
  // Looks for the film under each challenge in turn, from `themeIdIndex` on; calls back once,
  // with the challenge that holds it, or `notFound` once when no challenge holds it.
  void LoadMirelLikedFilmDataFromServer(
      const std::vector<std::string>& themeIds, size_t themeIdIndex, const std::string& id,
      std::function<void(const std::string& id, const ScenesData::ServerFilmData&, const std::string& themeId)>
          callback,
      std::function<void()> notFound = nullptr);
  // The raw answer: the Base64 text with its quotes.
  void GetWinnerThumb(const std::string& themeId, const std::string& filmId,
                      std::function<void(const std::string& filmId, const std::string& text)> callback);

  static platform::Json KeyframesToJson(const std::vector<SceneData>& sd);
  static std::optional<std::vector<SceneData>> KeyframesFromJson(const platform::Json& json);
  static ScenesData::ServerFilmData FilmRecordFromJson(const platform::Json& json);
  static std::optional<FilmRecords> FilmRecordsFromJson(const platform::Json& json);

  // --- challenges ---
  void LoadThemesFromServer(std::function<void(const std::vector<ThemeRecord>*, bool)> callback);
  // The challenge records of the theme list's answer; nothing when the answer is no object.
  // Records under an invalid key or that are no object are left out.
  static std::optional<std::vector<ThemeRecord>> ThemesFromJson(const platform::Json& json);
  // `onFailure` runs instead when the challenge was not created (refused, or no answer).
  void AddTheme(const std::string& name, const std::string& videoId,
                std::function<void(const std::string& key)> callback, std::function<void()> onFailure = nullptr);
  void EditTheme(const std::string& themeId, const std::string& name, const std::string& videoId);
  // (userID, filmID) in rank order, written under the given theme.
  void SetWinnersOfLastTheme(const std::string& themeId,
                             const std::vector<std::pair<std::string, std::string>>& winners);
  void LoadThemePrize(std::function<void(const std::vector<int>&)> callback);

  // --- user data ---
  // `done` hears whether the service acknowledged the write (optional).
  void SetScoreToServer(int64_t score, std::function<void(bool)> done = nullptr);
  void LoadScoreFromServer(std::function<void(const std::string&)> callback);
  void AddUserLikeToServer(const std::string& filmId);
  void LoadUserLikeFromServer(std::function<void(const Keys&)> callback);
  void LoadMirelLikeFromServer(const std::string& userID, std::function<void(const Keys&)> callback);
  void SetNewWinnerFilmID(const std::string& filmID, std::function<void(int)> callback, int index);
  // Null on failure, including a user who never won.
  void GetWinnerFilmsId(std::function<void(const Keys*)> callback);
  void GetUsernameFromServer(const std::string& uid,
                             std::function<void(const std::string& uid, const std::string& name)> callback);

  // --- film metadata likes ---
  // Adds `step` to the film's count with the service's increment, so likes arriving together
  // are all counted.
  void AddLikeCountToFilm(const std::string& themeId, const std::string& filmId, int step);
  // A like as the rules take it: one write that raises the film's count by `step` and records
  // the film in the user's likes, refused when the user had liked it before.
  void LikeFilm(const std::string& themeId, const std::string& filmId, int step);
  void UpdateLikeFilmDataFromServer(const std::string& themeId, const std::string& filmId,
                                    std::function<void(int)> callback);

  // --- inventory, catalogues, share texts ---
  void InventoryItemToServer(const std::string& type, const std::string& data,
                             std::function<void(bool)> done = nullptr);
  void LoadInventoryItemFromServer(const std::string& type,
                                   std::function<void(const Keys*, const std::string&, bool)> callback);
  void LoadCataloguesFromServer(std::function<void(const OrderedMap*, bool)> callback);
  void LoadShareInfo(std::function<void(const std::vector<std::pair<std::string, std::string>>&)> callback);

  // --- generic database access, for the operations of the film store ---
  enum class Parse { Text, Json };
  struct DbCall {
    DbCall(std::string name, platform::HttpMethod method, backend::DbPath path,
           backend::JsonSuffix suffix = backend::JsonSuffix::Slash)
        : name(std::move(name)), method(method), path(std::move(path)), suffix(suffix) {}
    std::string name;  // for the "Server: " log line
    platform::HttpMethod method = platform::HttpMethod::Get;
    backend::DbPath path;
    backend::JsonSuffix suffix = backend::JsonSuffix::Slash;
    backend::DbQuery query;
    bool withToken = false;
    std::string body;  // JSON text for PUT, POST, PATCH
    Parse parse = Parse::Json;
  };
  // Exactly one of the two runs, later, on the main thread. A success handler that throws, or
  // finds the answer in a shape it cannot use, counts as failure: it returns false.
  using DbSuccess = std::function<bool(const platform::HttpResponse&)>;
  using DbFailure = std::function<void(const std::string& error)>;
  void Send(DbCall call, DbSuccess onSuccess, DbFailure onFailure = nullptr);
  // A write whose answer is only logged; `done` (optional) hears whether it was acknowledged.
  void SendWrite(DbCall call, std::function<void(bool)> done = nullptr);

  // The signed-in uid, taken from the profile (empty when signed out).
  std::string Uid() const;

  // Seconds before expiry at which a token is renewed in the background.
  static constexpr double kRenewMargin = 300.0;
  // Time (engine clock) at which the current ID token expires; 0 when unknown.
  double TokenExpiry() const { return tokenExpiry_; }
  // Requests sent so far (for diagnostics and benchmarks).
  size_t RequestCount() const { return requestCount_; }

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Pending;
  UserData* Profile() const;
  std::string Token() const;
  void Issue(std::shared_ptr<Pending> pending);
  void RunRefresh(std::function<void(bool ok, long status, const std::string& error)> done);
  void OnFreshTokens(const std::string& idToken, const std::string& refreshToken,
                     const std::string& expiresIn);
  void ForcedSignOut();
  std::string AccountUrl(const std::string& method) const;
  void LogResponse(const platform::HttpResponse& response) const;
  void FailWith(const DbFailure& onFailure, const std::string& name, const std::string& error) const;

  BackendConfig config_;
  std::unique_ptr<platform::PushClient> push_;
  platform::HttpClient http_;
  double tokenExpiry_ = 0.0;
  size_t requestCount_ = 0;
  bool refreshing_ = false;
  std::vector<std::function<void(bool)>> afterRefresh_;
};
