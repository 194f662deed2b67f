// UserData: the signed-in user's profile, tokens, coins ("mirelotes"), likes and prized films.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "platform/json.h"

namespace platform {
class SettingsStore;
}
struct ItemData;
struct SOData;

class UserData : public engine::Component {
 public:
  // The user record; written whole at sign-up, in this member order.
  struct UserDataInDatabase {
    std::string username;
    std::string email;
    std::string uid;
    std::string deviceID;
    int score = 0;
    std::vector<std::string> likes;
    std::vector<std::string> winnerFilmsID;

    platform::Json ToJson() const;
  };

  UserData(platform::SettingsStore* store, std::string deviceId);

  UserDataInDatabase userDataInDatabase;
  std::string token;
  std::string refreshToken;
  bool isAdmin = false;
  int localAddScore = 0;
  bool tokenUpdateDone = false;
  std::vector<int> prizes;
  // False while a signed-in balance has not arrived from the service yet. Until then the
  // counter shows the last balance known on this device plus the coins kept aside.
  bool scoreLoaded = false;

  // Moving the device's inventory and films to the account belongs to their owners; the app
  // wires these when those managers exist.
  std::function<void()> migrateInventoryToServer;
  std::function<void()> migrateFilmsToServer;

  bool IsLogged() const { return !userDataInDatabase.uid.empty(); }
  // `written` hears whether the account's record reached the backend.
  void Register(const std::string& username, const std::string& email, const std::string& uid,
                std::function<void(bool)> written = nullptr);
  void SaveUser(const std::string& username, const std::string& email, const std::string& uid);
  void SaveToken(const std::string& value);
  void SaveRefreshToken(const std::string& value);
  bool isLiked(const std::string& filmId) const;
  // The film being played gains `LikeStep()`; true when the like was new.
  bool OnLike(const std::string& filmId);
  int LikeStep() const { return isAdmin ? 10 : 1; }
  void ResetUserData();

  // Event handlers (also called directly by the prize path).
  void OnAddScore(int value);
  void OnEarnScore(int value);
  void OnBuyitem(const std::shared_ptr<ItemData>& item);
  void AddSceneObject(const std::shared_ptr<SOData>& record);
  void OnTokenUpdated();
  void OnThemesLoadedComplete();

  void SetScoreFromServer(const std::string& text);
  void UpdateScoreFromServerOnLogin(const std::string& text);
  void MigrateScoreToServer();
  void SetThemePrize(const std::string& filmID, int index);
  void GetThemePrize(int index);

  // The film whose likes a like changes: theme id, film id and the count shown.
  struct LikedFilm {
    std::string themeId;
    std::string filmId;
    int* likes = nullptr;
  };
  std::function<std::optional<LikedFilm>()> currentFilm;

  // A place among the first three of a listed challenge (rank 0 is the winner).
  struct ChallengeWin {
    std::string userID;
    std::string filmID;
    int rank = 0;
  };
  // The challenge list lives above the profile; its owner wires where the prizes come from.
  std::function<std::vector<ChallengeWin>()> challengeWinners;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  int InitialScore() const;
  int ScoreAddStep() const;
  void StoreLocalAddScore(int value);
  // Signed in, the balance is the service's last acknowledged balance plus `localAddScore`;
  // a write sends the whole balance and takes the coins it carried off `localAddScore` only
  // once the service has acknowledged it. One write at a time; changes meanwhile follow it.
  void WriteBalance();
  void OnBalanceWritten(bool ok, int sent, int carried);
  void StoreKnownBalance(int value);
  int StoredPending() const;
  bool writing_ = false;
  bool writeAgain_ = false;
  void LoadLikesAndWinners();
  void ClearProfileInMemory();

  platform::SettingsStore* store_;
  std::string deviceId_;
  bool prizeCheckPending_ = false;
};
