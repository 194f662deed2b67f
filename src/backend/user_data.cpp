/*
 * Keeps a user's profile, tokens, likes and coin balance in memory, in the settings store and on
 * the backend. Awake() restores the stored profile, then Start() works out the balance to show and
 * subscribes to the events that change it. For a signed-in user, coins earned or spent are also
 * kept in `localAddScore`, which WriteBalance() and OnBalanceWritten() settle with the service.
 * Backend answers come back through callbacks that hold a Ref to this object. Challenge prizes
 * join the same path: they are paid through OnEarnScore() when the backend calls back about the
 * winning film.
 */
#include "backend/user_data.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "app/data.h"
#include "app/events.h"
#include "app/settings.h"
#include "backend/admin_data.h"
#include "backend/backend_client.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "records/item_data.h"
#include "records/text.h"
#include "records/so_data.h"

using platform::Log;

namespace {

// No value, rather than 0, marks text that ParseInteger() refuses, so callers can leave the
// balance as it was.
std::optional<int> ParseScore(const std::string& text) {
  int value = 0;
  if (!ParseInteger(text, &value)) return std::nullopt;
  return value;
}

// Null when there is no Data instance or no client, so callers test it on each use.
FirebaseAuthManager* Backend() {
  Data* data = Data::Instance();
  return data ? data->firebaseAuthManager : nullptr;
}

// The account's balance as last read from or acknowledged by the service.
constexpr const char* kKnownBalanceKey = "lastKnownScore";

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

platform::Json UserData::UserDataInDatabase::ToJson() const {
  platform::Json json = platform::Json::object();
  json["username"] = username;
  json["email"] = email;
  json["uid"] = uid;
  json["deviceID"] = deviceID;
  json["score"] = score;
  json["likes"] = likes;
  json["winnerFilmsID"] = winnerFilmsID;
  return json;
}

UserData::UserData(platform::SettingsStore* store, std::string deviceId)
    : store_(store), deviceId_(std::move(deviceId)) {}

// Falls back to 499 when there are no settings to ask.
int UserData::InitialScore() const {
  Data* data = Data::Instance();
  return data && data->settings ? data->settings->initialScore : 499;
}

int UserData::ScoreAddStep() const {
  Data* data = Data::Instance();
  return data && data->settings ? data->settings->scoreAddStep : 1;
}

// The uid must be in place before Start(), which branches on IsLogged(). The balance is left to
// Start().
void UserData::Awake() {
  if (!store_) return;
  userDataInDatabase.username = store_->GetString("username");
  userDataInDatabase.email = store_->GetString("email");
  userDataInDatabase.uid = store_->GetString("uid");
  userDataInDatabase.deviceID = store_->GetString("deviceID");
  token = store_->GetString("token");
  refreshToken = store_->GetString("refreshToken");
}

void UserData::Start() {
  Events::OnEarnScore.Add(this, &UserData::OnEarnScore);
  if (!IsLogged()) {
    // Signed out, the device owns the balance: the stored "score", or the initial score when that
    // key is absent. Nothing is awaited, so it counts as loaded.
    userDataInDatabase.score =
        store_ && store_->HasKey("score") ? static_cast<int>(store_->GetInt("score")) : InitialScore();
    scoreLoaded = true;
  } else {
    localAddScore = StoredPending();
    // Offline, or before the refresh answers, the child still sees the coins it has.
    const int known = store_ ? static_cast<int>(store_->GetInt(kKnownBalanceKey, 0)) : 0;
    // A known balance of 500 with 20 coins aside shows 520; 10 with -30 aside shows 0.
    userDataInDatabase.score = std::max(0, known + localAddScore);
  }
  Data* data = Data::Instance();
  isAdmin = data && data->adminData && data->adminData->IsAdmin(userDataInDatabase.uid);
  Events::OnAddScore.Add(this, &UserData::OnAddScore);
  Events::OnBuyitem.Add(this, &UserData::OnBuyitem);
  Events::AddSceneObject.Add(this, &UserData::AddSceneObject);
  Events::OnTokenUpdated.Add(this, &UserData::OnTokenUpdated);
  Events::OnThemesLoadedComplete.Add(this, &UserData::OnThemesLoadedComplete);
  Events::OnUpdateScore.Invoke();
  if (FirebaseAuthManager* backend = Backend()) {
    // The answer may arrive after this component is gone, so the callback holds a Ref and tests it
    // before touching the profile.
    engine::Ref<UserData> self(this);
    backend->LoadThemePrize([self](const std::vector<int>& list) {
      if (self) self->prizes = list;
    });
  }
}

// Takes off the same six handlers that Start() adds; one left behind could be called on a
// destroyed object.
void UserData::OnDestroy() {
  Events::OnEarnScore.Remove(this, &UserData::OnEarnScore);
  Events::OnAddScore.Remove(this, &UserData::OnAddScore);
  Events::OnBuyitem.Remove(this, &UserData::OnBuyitem);
  Events::AddSceneObject.Remove(this, &UserData::AddSceneObject);
  Events::OnTokenUpdated.Remove(this, &UserData::OnTokenUpdated);
  Events::OnThemesLoadedComplete.Remove(this, &UserData::OnThemesLoadedComplete);
}

void UserData::SaveUser(const std::string& username, const std::string& email, const std::string& uid) {
  // Read before the uid is replaced, because IsLogged() looks at that uid.
  const bool wasSignedOut = !IsLogged();
  userDataInDatabase.deviceID = deviceId_;
  userDataInDatabase.username = username;
  userDataInDatabase.email = email;
  userDataInDatabase.uid = uid;
  if (store_) {
    // One transaction, so the device does not end up with one user's uid beside another's name or
    // email.
    auto tx = store_->BeginTransaction();
    store_->SetString("deviceID", deviceId_);
    store_->SetString("username", username);
    store_->SetString("email", email);
    store_->SetString("uid", uid);
    if (!tx.Commit()) Log::Error("UserData: the profile could not be stored");
  }
  Data* data = Data::Instance();
  isAdmin = data && data->adminData && data->adminData->IsAdmin(uid);
  // A balance built up while signed out is not the account's, so writes are held until the answer
  // to MigrateScoreToServer() merges the two. A user who was already signed in keeps the flag as
  // it was.
  if (wasSignedOut) scoreLoaded = false;
  if (migrateInventoryToServer) migrateInventoryToServer();
  MigrateScoreToServer();
  if (migrateFilmsToServer) migrateFilmsToServer();
  LoadLikesAndWinners();
}

void UserData::Register(const std::string& username, const std::string& email, const std::string& uid,
                        std::function<void(bool)> written) {
  SaveUser(username, email, uid);
  // The new record carries this balance, so it is the account's balance from now on.
  scoreLoaded = true;
  // Known balance plus coins aside must give the shown score again at the next Start(): 520 shown
  // with 20 aside stores 500.
  StoreKnownBalance(userDataInDatabase.score - localAddScore);
  if (FirebaseAuthManager* backend = Backend()) backend->OnSaveUserToServer(std::move(written));
  else if (written) written(false);
}

void UserData::SaveToken(const std::string& value) {
  token = value;
  if (store_) store_->SetString("token", value);
}

void UserData::SaveRefreshToken(const std::string& value) {
  refreshToken = value;
  if (store_) store_->SetString("refreshToken", value);
}

bool UserData::isLiked(const std::string& filmId) const {
  return Contains(userDataInDatabase.likes, filmId);
}

// A repeated like returns before anything changes, so neither the count nor the backend sees it
// twice. Without a current film there is no theme id to address a count with, so only the user's
// own like is sent.
bool UserData::OnLike(const std::string& filmId) {
  if (isLiked(filmId)) return false;
  userDataInDatabase.likes.push_back(filmId);
  FirebaseAuthManager* backend = Backend();
  const auto film = currentFilm ? currentFilm() : std::nullopt;
  if (film) {
    if (film->likes) *film->likes += LikeStep();
    // The count and the record go in one write: the rules raise a count only with its record.
    if (backend) backend->LikeFilm(film->themeId, film->filmId, LikeStep());
  } else if (backend) {
    backend->AddUserLikeToServer(filmId);
  }
  return true;
}

void UserData::StoreLocalAddScore(int value) {
  localAddScore = value;
  if (store_) store_->SetInt("localAddScore", value);
}

// The stored number wins over the one in memory, which serves when there is no store or no such
// key.
int UserData::StoredPending() const {
  return store_ && store_->HasKey("localAddScore") ? static_cast<int>(store_->GetInt("localAddScore")) : localAddScore;
}

void UserData::StoreKnownBalance(int value) {
  if (store_) store_->SetInt(kKnownBalanceKey, value);
}

void UserData::WriteBalance() {
  FirebaseAuthManager* backend = Backend();
  if (!backend || !IsLogged()) return;
  // Several changes during one write collapse into a single follow-up, which sends the balance as
  // it stands by then.
  if (writing_) {
    writeAgain_ = true;
    return;
  }
  writing_ = true;
  // Both numbers are captured at sending time, because the score and the coins aside can change
  // before the answer comes.
  const int sent = std::max(0, userDataInDatabase.score);
  const int carried = localAddScore;
  engine::Ref<UserData> self(this);
  backend->SetScoreToServer(sent, [self, sent, carried](bool ok) {
    if (self) self->OnBalanceWritten(ok, sent, carried);
  });
}

// Lowers `writing_` first, or the follow-up WriteBalance() would only raise `writeAgain_` again. A
// failed write leaves the stored numbers alone and is not repeated by itself, but a follow-up
// already asked for runs after a failure too.
void UserData::OnBalanceWritten(bool ok, int sent, int carried) {
  writing_ = false;
  if (ok) {
    // The two numbers must change together. With 500 known, 20 aside and 520 sent, saving only the
    // first would show 500 at the next start, and saving only the second would show 540.
    auto tx = store_ ? std::optional(store_->BeginTransaction()) : std::nullopt;
    // Subtracts what the write carried instead of clearing: 20 sent and 5 earned meanwhile leave
    // 5.
    StoreLocalAddScore(localAddScore - carried);
    StoreKnownBalance(sent);
    if (tx && !tx->Commit()) Log::Error("UserData: the acknowledged balance could not be stored");
  } else {
    Log::Warning("UserData: the balance was not written; " + std::to_string(localAddScore) +
                 " coins stay aside for the next write");
  }
  if (writeAgain_ && IsLogged()) {
    writeAgain_ = false;
    WriteBalance();
  }
}

// Changes only the balance in memory; AddSceneObject() and OnBuyitem() record the coins themselves
// before calling it. The sound needs more than 1 coin, so single steps and purchases stay silent
// here.
void UserData::OnAddScore(int value) {
  userDataInDatabase.score = std::max(0, userDataInDatabase.score + value);
  if (value > 1) Events::OnUiSfx.Invoke(UiSfxType::COIN);
  Events::OnUpdateScore.Invoke();
}

void UserData::AddSceneObject(const std::shared_ptr<SOData>& record) {
  // Coins are for what the child places; a keyframe being shown places nothing new.
  if (record && record->restored) return;
  const int step = ScoreAddStep();
  if (IsLogged()) {
    // Placing an object sends nothing by itself; these coins wait for a later write or balance
    // read.
    StoreLocalAddScore(localAddScore + step);
  } else if (store_) {
    store_->SetInt("score", userDataInDatabase.score + step);
  }
  OnAddScore(step);
}

void UserData::OnBuyitem(const std::shared_ptr<ItemData>& item) {
  const int price = item ? item->price : 0;
  // The cost is cut off at the balance: with 30 coins, an item priced 50 leaves 0 and puts -30
  // aside, not -50.
  const int balance = std::max(0, userDataInDatabase.score - price);
  if (IsLogged()) {
    // Kept aside until the service acknowledges the new balance (or, before the balance has
    // loaded, until it is merged with it).
    StoreLocalAddScore(localAddScore + balance - userDataInDatabase.score);
  } else if (store_) {
    store_->SetInt("score", balance);
  }
  OnAddScore(-price);
  // Comes after OnAddScore() so that the write carries the lowered score. Before the balance has
  // loaded, a write would replace the account's balance with this device's estimate.
  if (IsLogged() && scoreLoaded) WriteBalance();
}

// Unlike OnAddScore(), this also records the coins: aside when signed in, followed by a write if
// the balance has loaded, or in the store when signed out.
void UserData::OnEarnScore(int value) {
  if (value > 1) Events::OnUiSfx.Invoke(UiSfxType::COIN);
  userDataInDatabase.score += value;
  const int balance = std::max(0, userDataInDatabase.score);
  if (IsLogged()) {
    StoreLocalAddScore(localAddScore + value);
    if (scoreLoaded) WriteBalance();
  } else if (store_) {
    store_->SetInt("score", balance);
  }
  Events::OnUpdateScore.Invoke();
}

void UserData::LoadLikesAndWinners() {
  FirebaseAuthManager* backend = Backend();
  if (!backend) return;
  engine::Ref<UserData> self(this);
  backend->LoadUserLikeFromServer([self](const std::vector<std::string>& keys) {
    if (self) self->userDataInDatabase.likes = keys;
  });
  // An answer with keys replaces the winner list and a null one keeps it. Either way
  // `tokenUpdateDone` goes up, which lets a waiting prize check proceed.
  backend->GetWinnerFilmsId([self](const std::vector<std::string>* keys) {
    if (!self) return;
    if (keys) self->userDataInDatabase.winnerFilmsID = *keys;
    self->tokenUpdateDone = true;
  });
}

// The balance goes through SetScoreFromServer() and not the login merge, so the service's number
// is the base even when the device shows more.
void UserData::OnTokenUpdated() {
  FirebaseAuthManager* backend = Backend();
  if (!backend) return;
  engine::Ref<UserData> self(this);
  backend->LoadScoreFromServer([self](const std::string& text) {
    if (self) self->SetScoreFromServer(text);
  });
  LoadLikesAndWinners();
}

void UserData::SetScoreFromServer(const std::string& text) {
  const auto server = ParseScore(text);
  if (!server) {
    Log::Error("UserData: unreadable balance " + text);
    return;
  }
  // A write in flight carries the whole balance and is newer than what this read saw.
  if (writing_) return;
  localAddScore = StoredPending();
  // With 300 from the service and -50 aside, the balance becomes 250.
  userDataInDatabase.score = std::max(0, *server + localAddScore);
  scoreLoaded = true;
  // Stores the service's number alone; with the coins aside added in, the next Start() would count
  // them twice.
  StoreKnownBalance(*server);
  // The coins kept aside go to the service at once and stay aside until it acknowledges them.
  if (localAddScore != 0) WriteBalance();
  Events::OnUpdateScore.Invoke();
}

void UserData::MigrateScoreToServer() {
  FirebaseAuthManager* backend = Backend();
  if (!backend) return;
  engine::Ref<UserData> self(this);
  backend->LoadScoreFromServer([self](const std::string& text) {
    if (self) self->UpdateScoreFromServerOnLogin(text);
  });
}

void UserData::UpdateScoreFromServerOnLogin(const std::string& text) {
  const auto server = ParseScore(text);
  if (!server) {
    Log::Error("UserData: unreadable balance " + text);
    return;
  }
  scoreLoaded = true;
  StoreKnownBalance(*server);
  // With 130 on the device and 100 from the service, 30 go aside and 130 is sent. With 80 on the
  // device, the service's 100 is the base and the stored coins aside are added to it.
  if (*server < userDataInDatabase.score) {
    // The device's balance wins. It already holds the coins earned while this answer was on
    // its way, so they are not kept aside on top of it: what is aside is exactly what the
    // write carries above the account's balance.
    StoreLocalAddScore(userDataInDatabase.score - *server);
  } else {
    localAddScore = StoredPending();
    userDataInDatabase.score = std::max(0, *server + localAddScore);
  }
  if (localAddScore != 0) WriteBalance();
  // The signed-out balance has been merged by now. An unreadable answer returns earlier and so
  // keeps the key.
  if (store_) store_->DeleteKey("score");
  Events::OnUpdateScore.Invoke();
}

void UserData::OnThemesLoadedComplete() {
  // Prizes wait for the winner list to be answered, since a film paid earlier could otherwise look
  // unpaid.
  if (!tokenUpdateDone) {
    // One check waits at a time, however often the challenge list reloads meanwhile.
    if (!prizeCheckPending_) {
      prizeCheckPending_ = true;
      Invoke(
          [this] {
            // Lowered before the retry, so a check that still has to wait can queue the next one.
            prizeCheckPending_ = false;
            OnThemesLoadedComplete();
          },
          1.0);
    }
    return;
  }
  if (!challengeWinners) return;
  for (const ChallengeWin& win : challengeWinners())
    if (win.userID == userDataInDatabase.uid) SetThemePrize(win.filmID, win.rank);
}

void UserData::SetThemePrize(const std::string& filmID, int index) {
  Log::Debug("FILM_ID: " + filmID);
  if (Contains(userDataInDatabase.winnerFilmsID, filmID)) {
    Log::Debug("YA TIENE EL PREMIO");
    return;
  }
  // Recorded locally at once, so a reload of the challenge list cannot pay it again.
  userDataInDatabase.winnerFilmsID.push_back(filmID);
  FirebaseAuthManager* backend = Backend();
  if (!backend) return;
  engine::Ref<UserData> self(this);
  // The coins are paid from this callback, so no prize is credited before the backend has
  // answered.
  backend->SetNewWinnerFilmID(filmID, [self](int i) {
    if (self) self->GetThemePrize(i);
  }, index);
}

// With prizes {300, 200, 100}, index 1 pays 200, while -1 and 3 are refused with a log line.
void UserData::GetThemePrize(int index) {
  if (index < 0 || static_cast<size_t>(index) >= prizes.size()) {
    Log::Error("UserData: no prize for place " + std::to_string(index));
    return;
  }
  const int p = prizes[static_cast<size_t>(index)];
  OnEarnScore(p);
  Events::OnSimplePopup.Invoke("¡GANASTE EL DESAFIO!", "Ganaste " + std::to_string(p) +
                                                           " mirelotes porque tu historia fué de las más votadas.");
}

void UserData::ClearProfileInMemory() {
  userDataInDatabase = UserDataInDatabase{};
  userDataInDatabase.score = InitialScore();
  token.clear();
  refreshToken.clear();
  isAdmin = false;
  localAddScore = 0;
  tokenUpdateDone = false;
  // With no uid left, the initial score stands and no answer is awaited.
  scoreLoaded = true;
}

// Clearing the memory writes nothing back, so after a successful DeleteAll() the next Start()
// finds neither uid nor "score" and begins from the initial score. If the store cannot be emptied,
// the memory is cleared all the same.
void UserData::ResetUserData() {
  if (store_ && !store_->DeleteAll()) Log::Error("UserData: the settings store could not be emptied");
  ClearProfileInMemory();
  Events::OnUpdateScore.Invoke();
}
