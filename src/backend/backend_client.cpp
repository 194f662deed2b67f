#include "backend/backend_client.h"

#include <charconv>

#include "app/data.h"
#include "app/events.h"
#include "backend/user_data.h"
#include "engine/engine.h"
#include "platform/log.h"
#include "platform/push_client.h"

using platform::HttpMethod;
using platform::Json;
using platform::Log;

struct FirebaseAuthManager::Pending {
  explicit Pending(DbCall c) : call(std::move(c)) {}
  DbCall call;
  DbSuccess onSuccess;
  DbFailure onFailure;
  bool retried = false;   // a 401 has already been answered with a refresh and one retry
  bool renewed = false;   // already waited for a renewal before being sent
};

namespace {

std::string StripQuotes(std::string text) {
  std::erase(text, '"');
  return text;
}

std::optional<int64_t> ParseDecimal(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  int64_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// Keys of a set node, in the order of the answer; nothing when the answer is not an object.
std::optional<FirebaseAuthManager::Keys> SetKeys(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  FirebaseAuthManager::Keys keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

std::string ErrorText(const platform::HttpError& e) {
  std::string text = e.message;
  if (e.status) text.append(" (").append(std::to_string(e.status)).append(")");
  if (!e.body.empty()) text.append(" ").append(e.body, 0, 500);
  return text;
}

// Answers that mean the refresh token itself is refused; anything else is worth retrying.
bool RefusesRefreshToken(long status) { return status == 400 || status == 401 || status == 403; }

// Adds `member` to the set that `call` addresses. A member that is no valid key would name
// another node once stored, so it spoils the path and the request is refused before sending.
void AddSetMember(FirebaseAuthManager::DbCall& call, const std::string& member) {
  if (!backend::IsValidKey(member)) call.path = call.path.Child("");
  Json body = Json::object();
  body[member] = "";
  call.body = platform::ToJsonText(body);
}

}  // namespace

FirebaseAuthManager::FirebaseAuthManager(BackendConfig config, std::unique_ptr<platform::PushClient> push)
    : config_(std::move(config)), push_(std::move(push)) {}

FirebaseAuthManager::~FirebaseAuthManager() = default;

UserData* FirebaseAuthManager::Profile() const {
  Data* data = Data::Instance();
  return data ? data->userData : nullptr;
}

std::string FirebaseAuthManager::Token() const {
  const UserData* profile = Profile();
  return profile ? profile->token : std::string();
}

std::string FirebaseAuthManager::Uid() const {
  const UserData* profile = Profile();
  return profile ? profile->userDataInDatabase.uid : std::string();
}

void FirebaseAuthManager::Start() {
  if (push_) {
    engine::Ref<FirebaseAuthManager> self(this);
    push_->CheckAndFixPrerequisites([self, this](platform::PushStatus status) {
      if (!self) return;
      if (status != platform::PushStatus::Available) {
        Log::Error(std::string("Push messages not available: ") + platform::PushStatusName(status));
      }
      push_->SetTokenReceivedHook([self, this](const std::string& token) {
        if (self) OnTokenReceived(token);
      });
      push_->SetMessageReceivedHook([self, this](const platform::PushMessage& message) {
        if (self) OnMessageReceived(message);
      });
    });
  }
  const UserData* profile = Profile();
  if (profile && !profile->refreshToken.empty()) {
    Invoke([this] { VerifyToken(); }, 2.0);
  }
}

void FirebaseAuthManager::Update() {
  http_.Pump();
  if (push_) push_->Pump();
}

void FirebaseAuthManager::OnDestroy() {
  http_.CancelAll();
  if (push_) {
    push_->SetTokenReceivedHook(nullptr);
    push_->SetMessageReceivedHook(nullptr);
  }
}

std::string FirebaseAuthManager::AccountUrl(const std::string& method) const {
  return config_.accountBase + "identitytoolkit/v3/relyingparty/" + method + "?key=" +
         platform::HttpClient::Escape(config_.AuthKey);
}

void FirebaseAuthManager::LogResponse(const platform::HttpResponse& response) const {
  Log::Debug("Response: " + response.body.substr(0, 2000));
}

void FirebaseAuthManager::FailWith(const DbFailure& onFailure, const std::string& name,
                                   const std::string& error) const {
  Log::Error(name + ": " + error);
  if (onFailure) onFailure(error);
}

// ---------------------------------------------------------------------------------------------
// Accounts

void FirebaseAuthManager::SignUpUserEmail(const std::string& username, const std::string& email,
                                          const std::string& password) {
  Json body = {{"email", email}, {"password", password}, {"returnSecureToken", true}};
  engine::Ref<FirebaseAuthManager> self(this);
  ++requestCount_;
  http_.SendJson(
      HttpMethod::Post, AccountUrl("signupNewUser"), platform::ToJsonText(body),
      [self, this, username](const platform::HttpResponse& r) {
        if (!self) return;
        SignResponse s;
        s.localId = platform::GetString(r.json, "localId");
        s.email = platform::GetString(r.json, "email");
        s.idToken = platform::GetString(r.json, "idToken");
        s.refreshToken = platform::GetString(r.json, "refreshToken");
        s.expiresIn = platform::GetString(r.json, "expiresIn");
        UserData* profile = Profile();
        if (s.localId.empty() || s.idToken.empty() || !profile) {
          Log::Error("ERROR: sign-up answer without an account");
          Events::OnSignUp.Invoke(false);
          return;
        }
        OnFreshTokens(s.idToken, s.refreshToken, s.expiresIn);
        profile->Register(username, s.email, s.localId);
        Log::Debug("LOGUEADO localId: " + s.localId);
        Events::OnSignUp.Invoke(true);
      },
      [self](const platform::HttpError& e) {
        if (!self) return;
        Log::Error("ERROR: " + ErrorText(e));
        Events::OnSignUp.Invoke(false);
      });
  Log::Debug("Server: SignUpUserEmail");
}

void FirebaseAuthManager::LoginUserByEmail(const std::string& email, const std::string& password) {
  Json body = {{"email", email}, {"password", password}, {"returnSecureToken", true}};
  engine::Ref<FirebaseAuthManager> self(this);
  ++requestCount_;
  http_.SendJson(
      HttpMethod::Post, AccountUrl("verifyPassword"), platform::ToJsonText(body),
      [self, this](const platform::HttpResponse& r) {
        if (!self) return;
        LoginResponse l;
        l.idToken = platform::GetString(r.json, "idToken");
        l.email = platform::GetString(r.json, "email");
        l.refreshToken = platform::GetString(r.json, "refreshToken");
        l.expiresIn = platform::GetString(r.json, "expiresIn");
        l.localId = platform::GetString(r.json, "localId");
        l.registered = platform::GetBool(r.json, "registered");
        if (l.localId.empty() || l.idToken.empty() || !Profile()) {
          Log::Error("ERROR: sign-in answer without an account");
          Events::OnLogin.Invoke(false);
          return;
        }
        OnFreshTokens(l.idToken, l.refreshToken, l.expiresIn);
        OnUserLogin(l.localId);
        Events::OnLogin.Invoke(true);
      },
      [self](const platform::HttpError& e) {
        if (!self) return;
        Log::Error("ERROR: " + ErrorText(e));
        Events::OnLogin.Invoke(false);
      });
  Log::Debug("Server: LoginUserByEmail");
}

void FirebaseAuthManager::PasswordReset(const std::string& email) {
  Json body = {{"requestType", "PASSWORD_RESET"}, {"email", email}};
  const std::string url = config_.accountsBase + "v1/accounts:sendOobCode?key=" +
                          platform::HttpClient::Escape(config_.AuthKey);
  engine::Ref<FirebaseAuthManager> self(this);
  ++requestCount_;
  http_.SendJson(
      HttpMethod::Post, url, platform::ToJsonText(body),
      [self](const platform::HttpResponse& r) {
        if (!self) return;
        ResetEmail reset{platform::GetString(r.json, "email")};
        Log::Debug("Email reseted: " + reset.email);
        Events::OnResetPassword.Invoke(true);
      },
      [self](const platform::HttpError& e) {
        if (!self) return;
        Log::Error("ERROR: " + ErrorText(e));
        Events::OnResetPassword.Invoke(false);
      });
  Log::Debug("Server: PasswordReset");
}

void FirebaseAuthManager::OnSaveUserToServer() {
  const UserData* profile = Profile();
  if (!profile) return;
  DbCall call{"OnSaveUserToServer", HttpMethod::Put,
              backend::layout::User(profile->userDataInDatabase.uid)};
  call.withToken = true;
  call.body = platform::ToJsonText(profile->userDataInDatabase.ToJson());
  Send(std::move(call), [this](const platform::HttpResponse& r) {
    LogResponse(r);
    return true;
  });
}

void FirebaseAuthManager::OnUserLogin(const std::string& uid) {
  DbCall call{"OnUserLogin", HttpMethod::Get, backend::layout::User(uid)};
  call.withToken = true;
  Send(std::move(call), [this, uid](const platform::HttpResponse& r) {
    if (!r.json.is_object()) return false;
    UserDataInDatabase record;
    record.username = platform::GetString(r.json, "username");
    record.email = platform::GetString(r.json, "email");
    record.uid = platform::GetString(r.json, "uid");
    record.deviceID = platform::GetString(r.json, "deviceID");
    UserData* profile = Profile();
    if (!profile) return false;
    // The record is the user's own to write; who signed in is what the identity service said.
    if (!record.uid.empty() && record.uid != uid) {
      Log::Warning("OnUserLogin: the user record names another uid; keeping the signed-in one");
    }
    profile->SaveUser(record.username, record.email, uid);
    return true;
  });
}

void FirebaseAuthManager::OnFreshTokens(const std::string& idToken, const std::string& refreshToken,
                                        const std::string& expiresIn) {
  UserData* profile = Profile();
  if (!profile) return;
  profile->SaveToken(idToken);
  if (!refreshToken.empty()) profile->SaveRefreshToken(refreshToken);
  const double lifetime = static_cast<double>(ParseDecimal(expiresIn).value_or(3600));
  const double now = GetEngine().GetClock().RealTimeSinceStartup();
  tokenExpiry_ = now + lifetime;
  // Renew ahead of expiry, so a long session keeps working; a newer token makes this one moot.
  const double expiry = tokenExpiry_;
  Invoke(
      [this, expiry] {
        if (expiry != tokenExpiry_ || refreshing_) return;
        RunRefresh([](bool ok, long, const std::string& error) {
          if (!ok) Log::Warning("Token renewal failed: " + error);
        });
      },
      std::max(1.0, lifetime - kRenewMargin));
}

void FirebaseAuthManager::RunRefresh(std::function<void(bool, long, const std::string&)> done) {
  const UserData* profile = Profile();
  if (!profile || profile->refreshToken.empty()) {
    done(false, 0, "no refresh token");
    return;
  }
  const std::string url = config_.tokenBase + "v1/token?key=" +
                          platform::HttpClient::Escape(config_.AuthKey);
  const platform::HttpFields fields = {{"grant_type", "refresh_token"},
                                       {"refresh_token", profile->refreshToken}};
  refreshing_ = true;
  engine::Ref<FirebaseAuthManager> self(this);
  auto finish = [self, this, done](bool ok, long status, const std::string& error) {
    if (!self) return;
    refreshing_ = false;
    auto waiting = std::move(afterRefresh_);
    afterRefresh_.clear();
    done(ok, status, error);
    for (auto& next : waiting) next(ok);
  };
  ++requestCount_;
  http_.PostForm(
      url, fields,
      [self, this, finish](const platform::HttpResponse& r) {
        if (!self) return;
        RefreshData data;
        data.refresh_token = platform::GetString(r.json, "refresh_token");
        data.id_token = platform::GetString(r.json, "id_token");
        data.expires_in = platform::GetString(r.json, "expires_in");
        if (data.id_token.empty()) {
          finish(false, 0, "refresh answer without a token");
          return;
        }
        Log::Debug("Server: update tokens");
        OnFreshTokens(data.id_token, data.refresh_token, data.expires_in);
        finish(true, r.status, "");
      },
      [finish](const platform::HttpError& e) {
        finish(false, e.IsHttpStatus() ? e.status : 0, ErrorText(e));
      });
}

void FirebaseAuthManager::VerifyToken() {
  if (refreshing_) {
    afterRefresh_.push_back([this](bool ok) {
      if (ok) Events::OnTokenUpdated.Invoke();
      else Invoke([this] { VerifyToken(); }, 2.0);
    });
    return;
  }
  RunRefresh([this](bool ok, long status, const std::string& error) {
    if (ok) {
      Events::OnTokenUpdated.Invoke();
      return;
    }
    if (RefusesRefreshToken(status)) {
      Log::Error("HTTP ERROR " + error);
      ++verifyTokenCount;
      if (verifyTokenCount >= verifyTokenMaxCount) {
        ForcedSignOut();
        return;
      }
    } else {
      Log::Error("NETWORK ERROR " + error);
    }
    Invoke([this] { VerifyToken(); }, 2.0);
  });
}

void FirebaseAuthManager::ForcedSignOut() {
  if (UserData* profile = Profile()) profile->ResetUserData();
  tokenExpiry_ = 0.0;
  Events::OnSimplePopup.Invoke("¡UPS!", "Parece que necesitás volver a ingresar tu usuario y contaseña");
  if (Data* data = Data::Instance()) data->LoadLevel("Login");
}

void FirebaseAuthManager::OnTokenReceived(const std::string& /*token*/) {
  Log::Debug("Received a push registration token");
}

void FirebaseAuthManager::OnMessageReceived(const platform::PushMessage& message) {
  Log::Debug("Received a new message from: " + message.from);
}

// ---------------------------------------------------------------------------------------------
// Database requests

void FirebaseAuthManager::Send(DbCall call, DbSuccess onSuccess, DbFailure onFailure) {
  const std::string name = call.name;
  auto pending = std::make_shared<Pending>(std::move(call));
  pending->onSuccess = std::move(onSuccess);
  pending->onFailure = std::move(onFailure);
  Issue(pending);
  Log::Debug("Server: " + name);
}

void FirebaseAuthManager::Issue(std::shared_ptr<Pending> pending) {
  const DbCall& call = pending->call;
  engine::Ref<FirebaseAuthManager> self(this);
  auto failLater = [self, this, pending](std::string error) {
    // Callers are answered later, never from inside their own call.
    Invoke([self, this, pending, error] {
      if (self) FailWith(pending->onFailure, pending->call.name, error);
    }, 0.0);
  };

  std::optional<std::string> token;
  if (call.withToken) {
    token = Token();
    if (token->empty()) {
      failLater("not signed in");
      return;
    }
    const double now = GetEngine().GetClock().RealTimeSinceStartup();
    if (!pending->renewed && tokenExpiry_ > 0.0 && now > tokenExpiry_ - kRenewMargin) {
      pending->renewed = true;
      afterRefresh_.push_back([self, this, pending](bool) {
        if (self) Issue(pending);
      });
      if (!refreshing_) RunRefresh([](bool, long, const std::string&) {});
      return;
    }
  }
  const auto url = backend::BuildUrl(config_.databaseURL, call.path, call.suffix, call.query, token);
  if (!url) {
    failLater("refused request for an invalid path " + call.path.Text());
    return;
  }

  platform::HttpRequest request;
  request.method = call.method;
  request.url = *url;
  request.expectJson = call.parse == Parse::Json;
  if (!call.body.empty()) {
    request.body = call.body;
    request.headers.emplace_back("Content-Type", "application/json");
  }
  ++requestCount_;
  http_.Send(
      std::move(request),
      [self, this, pending](const platform::HttpResponse& r) {
        if (!self) return;
        bool ok = false;
        try {
          ok = !pending->onSuccess || pending->onSuccess(r);
        } catch (const std::exception& e) {
          Log::Error(pending->call.name + ": " + e.what());
        }
        if (!ok) {
          FailWith(pending->onFailure, pending->call.name,
                   "unexpected answer: " + r.body.substr(0, 200));
        }
      },
      [self, this, pending](const platform::HttpError& e) {
        if (!self) return;
        if (e.IsHttpStatus() && e.status == 401 && pending->call.withToken && !pending->retried) {
          // A token that expired under us: renew it once and send the request again.
          pending->retried = true;
          pending->renewed = true;
          afterRefresh_.push_back([self, this, pending, e](bool ok) {
            if (!self) return;
            if (ok) Issue(pending);
            else FailWith(pending->onFailure, pending->call.name, ErrorText(e));
          });
          if (!refreshing_) RunRefresh([](bool, long, const std::string&) {});
          return;
        }
        FailWith(pending->onFailure, pending->call.name, ErrorText(e));
      });
}

// ---------------------------------------------------------------------------------------------
// Challenges

void FirebaseAuthManager::LoadThemesFromServer(
    std::function<void(const std::vector<ThemeRecord>*, bool)> callback) {
  DbCall call{"LoadThemesFromServer", HttpMethod::Get, backend::layout::Themes()};
  Send(
      std::move(call),
      [callback](const platform::HttpResponse& r) {
        if (!r.json.is_object()) return false;
        std::vector<ThemeRecord> themes;
        for (const auto& [key, value] : r.json.items()) {
          if (!backend::IsValidKey(key) || !value.is_object()) continue;
          ThemeRecord t;
          t.id = key;
          t.name = platform::GetString(value, "name");
          t.videoId = platform::GetString(value, "videoId");
          t.timestamp = platform::GetInt(value, "timestamp");
          if (const Json* w = platform::GetMember(value, "winners"); w && w->is_array()) {
            t.hasWinners = true;
            for (const auto& entry : *w) {
              t.winners.emplace_back(platform::GetString(entry, "userID"),
                                     platform::GetString(entry, "filmID"));
            }
          }
          themes.push_back(std::move(t));
        }
        if (callback) callback(&themes, true);
        return true;
      },
      [callback](const std::string&) {
        if (callback) callback(nullptr, false);
      });
}

void FirebaseAuthManager::AddTheme(const std::string& name, const std::string& videoId,
                                   std::function<void(const std::string&)> callback) {
  DbCall call{"AddTheme", HttpMethod::Post, backend::layout::Themes()};
  call.withToken = true;
  call.body = platform::ToJsonText(Json{{"name", name}, {"videoId", videoId}, {"timestamp", {{".sv", "timestamp"}}}});
  Send(std::move(call), [callback](const platform::HttpResponse& r) {
    PostResponse post{platform::GetString(r.json, "name")};
    if (post.name.empty()) return false;
    Log::Debug("Response: " + post.name);
    if (callback) callback(post.name);
    return true;
  });
}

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
      if (!v.is_number()) return false;
      prizes.push_back(v.get<int>());
    }
    if (callback) callback(prizes);
    return true;
  });
}

// ---------------------------------------------------------------------------------------------
// User data

void FirebaseAuthManager::SetScoreToServer(int64_t score) {
  DbCall call{"SetScoreToServer", HttpMethod::Patch, backend::layout::User(Uid())};
  call.withToken = true;
  call.body = platform::ToJsonText(Json{{"score", std::to_string(score)}});
  Send(std::move(call), [this](const platform::HttpResponse& r) {
    LogResponse(r);
    return true;
  });
}

void FirebaseAuthManager::LoadScoreFromServer(std::function<void(const std::string&)> callback) {
  DbCall call{"LoadScoreFromServer", HttpMethod::Get, backend::layout::UserScore(Uid()),
              backend::JsonSuffix::Direct};
  call.withToken = true;
  call.parse = Parse::Text;
  Send(std::move(call), [callback](const platform::HttpResponse& r) {
    const std::string text = StripQuotes(r.body);
    // "null" (no balance yet) or anything else that is not a number leaves the balance alone.
    if (!ParseDecimal(text)) return false;
    if (callback) callback(text);
    return true;
  });
}

void FirebaseAuthManager::AddUserLikeToServer(const std::string& filmId) {
  DbCall call{"AddUserLikeToServer", HttpMethod::Patch, backend::layout::UserLikes(Uid())};
  call.withToken = true;
  AddSetMember(call, filmId);
  Send(std::move(call), [this](const platform::HttpResponse& r) {
    LogResponse(r);
    return true;
  });
}

void FirebaseAuthManager::LoadUserLikeFromServer(std::function<void(const Keys&)> callback) {
  DbCall call{"LoadUserLikeFromServer", HttpMethod::Get, backend::layout::UserLikes(Uid()),
              backend::JsonSuffix::Direct};
  call.withToken = true;
  Send(std::move(call), [callback](const platform::HttpResponse& r) {
    const auto keys = SetKeys(r.json);
    if (!keys) return false;
    if (callback) callback(*keys);
    return true;
  });
}

void FirebaseAuthManager::LoadMirelLikeFromServer(const std::string& userID,
                                                  std::function<void(const Keys&)> callback) {
  DbCall call{"LoadUserLikeFromServer", HttpMethod::Get, backend::layout::UserLikes(userID),
              backend::JsonSuffix::Direct};
  Send(std::move(call), [callback](const platform::HttpResponse& r) {
    const auto keys = SetKeys(r.json);
    if (!keys) return false;
    if (callback) callback(*keys);
    return true;
  });
}

void FirebaseAuthManager::SetNewWinnerFilmID(const std::string& filmID, std::function<void(int)> callback,
                                             int index) {
  DbCall call{"AddUserWinnerFilmsIDToServer", HttpMethod::Patch, backend::layout::UserWinnerFilms(Uid())};
  call.withToken = true;
  AddSetMember(call, filmID);
  Send(std::move(call), [this, callback, index](const platform::HttpResponse& r) {
    if (callback) callback(index);
    LogResponse(r);
    return true;
  });
}

void FirebaseAuthManager::GetWinnerFilmsId(std::function<void(const Keys*)> callback) {
  DbCall call{"LoadUserWinnerFilmsIDFromServer", HttpMethod::Get,
              backend::layout::UserWinnerFilms(Uid()), backend::JsonSuffix::Direct};
  call.withToken = true;
  Send(
      std::move(call),
      [callback](const platform::HttpResponse& r) {
        const auto keys = SetKeys(r.json);
        if (!keys) return false;
        if (callback) callback(&*keys);
        return true;
      },
      [callback](const std::string&) {
        if (callback) callback(nullptr);
      });
}

void FirebaseAuthManager::GetUsernameFromServer(
    const std::string& uid, std::function<void(const std::string&, const std::string&)> callback) {
  DbCall call{"GetUsernameFromServer", HttpMethod::Get, backend::layout::UserName(uid),
              backend::JsonSuffix::Direct};
  call.parse = Parse::Text;
  Send(std::move(call), [callback, uid](const platform::HttpResponse& r) {
    if (r.body == "null") return false;
    if (callback) callback(uid, StripQuotes(r.body));
    return true;
  });
}

// ---------------------------------------------------------------------------------------------
// Film likes

void FirebaseAuthManager::AddLikeCountToFilm(const std::string& themeId, const std::string& filmId,
                                             int step) {
  DbCall call{"AddLikeCountToFilm", HttpMethod::Patch, backend::layout::FilmMeta(themeId, filmId)};
  call.withToken = true;
  call.body = platform::ToJsonText(Json{{"likes", {{".sv", {{"increment", step}}}}}});
  if (const auto url = backend::BuildUrl(config_.databaseURL, call.path, call.suffix)) {
    Log::Debug("AddLikeCountToFilm url : " + *url);
  }
  Send(std::move(call), [this](const platform::HttpResponse& r) {
    LogResponse(r);
    return true;
  });
}

void FirebaseAuthManager::UpdateLikeFilmDataFromServer(const std::string& themeId,
                                                       const std::string& filmId,
                                                       std::function<void(int)> callback) {
  DbCall call{"UpdateLikeFilmDataFromServer", HttpMethod::Get,
              backend::layout::FilmMetaLikes(themeId, filmId), backend::JsonSuffix::Direct};
  call.parse = Parse::Text;
  Send(std::move(call), [callback](const platform::HttpResponse& r) {
    const auto count = ParseDecimal(r.body);
    if (!count) return false;
    if (callback) callback(static_cast<int>(*count));
    return true;
  });
}

// ---------------------------------------------------------------------------------------------
// Inventory, catalogues, share texts

void FirebaseAuthManager::InventoryItemToServer(const std::string& type, const std::string& data) {
  DbCall call{"InventoryItemToServer", HttpMethod::Patch, backend::layout::Inventory(Uid(), type)};
  call.withToken = true;
  AddSetMember(call, data);
  Send(std::move(call), [this](const platform::HttpResponse& r) {
    LogResponse(r);
    return true;
  });
}

void FirebaseAuthManager::LoadInventoryItemFromServer(
    const std::string& type, std::function<void(const Keys*, const std::string&, bool)> callback) {
  DbCall call{"LoadInventoryItemFromServer " + type, HttpMethod::Get,
              backend::layout::Inventory(Uid(), type)};
  call.withToken = true;
  Send(
      std::move(call),
      [callback, type](const platform::HttpResponse& r) {
        const auto keys = SetKeys(r.json);
        if (!keys) return false;
        if (callback) callback(&*keys, type, true);
        return true;
      },
      [callback, type](const std::string&) {
        if (callback) callback(nullptr, type, false);
      });
}

void FirebaseAuthManager::LoadCataloguesFromServer(std::function<void(const OrderedMap*, bool)> callback) {
  DbCall call{"LoadCataloguesFromServer", HttpMethod::Get, backend::layout::Catalogues()};
  Send(
      std::move(call),
      [callback](const platform::HttpResponse& r) {
        if (!r.json.is_object()) return false;
        OrderedMap map;
        for (const auto& [key, value] : r.json.items()) {
          if (value.is_object()) map.emplace_back(key, value);
        }
        if (callback) callback(&map, true);
        return true;
      },
      [callback](const std::string&) {
        if (callback) callback(nullptr, false);
      });
}

void FirebaseAuthManager::LoadShareInfo(
    std::function<void(const std::vector<std::pair<std::string, std::string>>&)> callback) {
  DbCall call{"LoadShareInfo", HttpMethod::Get, backend::layout::ShareInfo()};
  Send(std::move(call), [callback](const platform::HttpResponse& r) {
    if (!r.json.is_object()) return false;
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [key, value] : r.json.items()) {
      if (value.is_string()) texts.emplace_back(key, value.get<std::string>());
    }
    if (callback) callback(texts);
    return true;
  });
}

// ---------------------------------------------------------------------------------------------
// Films

Json FirebaseAuthManager::KeyframesToJson(const std::vector<SceneData>& sd) {
  Json list = Json::array();
  for (const SceneData& scene : sd) {
    Json element = Json::object();
    element["bgID"] = scene.bgID;
    element["all"] = scene.all ? Json(*scene.all) : Json::array();
    list.push_back(std::move(element));
  }
  return list;
}

std::optional<std::vector<SceneData>> FirebaseAuthManager::KeyframesFromJson(const Json& json) {
  // The database hands a list back as an array, or as an object when its keys have gaps.
  auto elements = [](const Json& node) {
    std::vector<const Json*> out;
    if (node.is_array()) {
      for (const auto& e : node) out.push_back(&e);
    } else if (node.is_object()) {
      for (const auto& [key, e] : node.items()) out.push_back(&e);
    }
    return out;
  };
  if (!json.is_array() && !json.is_object()) return std::nullopt;
  std::vector<SceneData> scenes;
  for (const Json* element : elements(json)) {
    if (!element->is_object()) continue;
    SceneData scene;
    scene.bgID = static_cast<int>(platform::GetInt(*element, "bgID"));
    if (const Json* all = platform::GetMember(*element, "all")) {
      scene.all.emplace();
      for (const Json* line : elements(*all)) {
        if (line->is_string()) scene.all->push_back(line->get<std::string>());
      }
    }
    scenes.push_back(std::move(scene));
  }
  return scenes;
}

ScenesData::ServerFilmData FirebaseAuthManager::FilmRecordFromJson(const Json& json) {
  ScenesData::ServerFilmData fd;
  fd.thumb = platform::GetString(json, "thumb");
  fd.name = platform::GetString(json, "name");
  fd.userID = platform::GetString(json, "userID");
  fd.likes = static_cast<int>(platform::GetInt(json, "likes"));
  fd.speed = static_cast<int>(platform::GetInt(json, "speed"));
  return fd;
}

std::optional<FirebaseAuthManager::FilmRecords> FirebaseAuthManager::FilmRecordsFromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  FilmRecords records;
  for (const auto& [key, value] : json.items()) {
    if (!backend::IsValidKey(key) || !value.is_object()) continue;
    records.emplace_back(key, FilmRecordFromJson(value));
  }
  return records;
}

void FirebaseAuthManager::SaveFilmToServer(const std::vector<SceneData>& sd,
                                           std::function<void(bool, const std::string&)> callback) {
  DbCall call{"SaveFilmToServer", HttpMethod::Post, backend::layout::UserFilms(Uid())};
  call.withToken = true;
  call.body = platform::ToJsonText(KeyframesToJson(sd));
  Send(std::move(call), [callback](const platform::HttpResponse& r) {
    PostResponse post{platform::GetString(r.json, "name")};
    if (!backend::IsValidKey(post.name)) return false;
    if (callback) callback(true, post.name);
    Log::Debug("Response: " + post.name);
    return true;
  });
}

void FirebaseAuthManager::UpdateFilmToServer(const std::string& filmId, const std::vector<SceneData>& sd,
                                             std::function<void(bool, const std::string&)> callback) {
  DbCall call{"UpdateFilmToServer", HttpMethod::Put, backend::layout::Film(Uid(), filmId)};
  call.withToken = true;
  call.body = platform::ToJsonText(KeyframesToJson(sd));
  Log::Debug(call.body.substr(0, 4000));
  Send(std::move(call), [this, callback, filmId](const platform::HttpResponse& r) {
    if (callback) callback(true, filmId);
    LogResponse(r);
    return true;
  });
}

void FirebaseAuthManager::DeleteFilm(const ScenesData::FilmData& fd,
                                     std::function<void(const std::string&)> callback) {
  DbCall call{"DeleteFilm", HttpMethod::Delete, backend::layout::Film(Uid(), fd.id)};
  call.withToken = true;
  const std::string themeId = fd.themeId;
  const std::string id = fd.id;
  Send(std::move(call), [this, callback, themeId, id](const platform::HttpResponse&) {
    DeleteFilmDataFromTheme(themeId, id);
    if (callback) callback(id);
    return true;
  });
}

void FirebaseAuthManager::LoadFilmFromServer(const ScenesData::FilmData& fd,
                                             std::function<void(bool, const std::vector<SceneData>*)> callback) {
  const std::string owner = fd.userID && !fd.userID->empty() ? *fd.userID : Uid();
  DbCall call{"LoadFilmFromServer", HttpMethod::Get, backend::layout::Film(owner, fd.id)};
  Send(
      std::move(call),
      [callback](const platform::HttpResponse& r) {
        const auto scenes = KeyframesFromJson(r.json);
        if (!scenes) return false;
        if (callback) callback(true, &*scenes);
        return true;
      },
      [callback](const std::string&) {
        if (callback) callback(false, nullptr);
      });
}

void FirebaseAuthManager::SaveFilmDataToServer(const std::string& themeId, const std::string& filmId,
                                               const ScenesData::ServerFilmData& fd) {
  // A PATCH with the likes as "add nothing": a re-save keeps the film's likes, a new film gets 0.
  DbCall call{"SaveFilmDataToServer", HttpMethod::Patch, backend::layout::FilmMeta(themeId, filmId)};
  call.withToken = true;
  Json body = Json::object();
  body["thumb"] = fd.thumb;
  body["name"] = fd.name;
  body["userID"] = fd.userID;
  body["likes"] = {{".sv", {{"increment", 0}}}};
  body["speed"] = fd.speed;
  call.body = platform::ToJsonText(body);
  Send(std::move(call), [this](const platform::HttpResponse& r) {
    LogResponse(r);
    return true;
  });
}

void FirebaseAuthManager::DeleteFilmDataFromTheme(const std::string& themeId, const std::string& filmId) {
  DbCall call{"DeleteFilmDataFromTheme", HttpMethod::Delete, backend::layout::FilmMeta(themeId, filmId),
              backend::JsonSuffix::Direct};
  call.withToken = true;
  Send(std::move(call), nullptr);
}

void FirebaseAuthManager::LoadUserFilmDataFromServer(
    const std::string& themeId, std::function<void(const FilmRecords&, const std::string&)> callback,
    std::function<void()> onFailure) {
  DbCall call{"LoadUserFilmDataFromServer " + themeId, HttpMethod::Get, backend::layout::ThemeFilms(themeId)};
  call.withToken = true;
  call.query.OrderBy("userID").EqualTo(Uid());
  Send(
      std::move(call),
      [callback, themeId](const platform::HttpResponse& r) {
        const auto records = FilmRecordsFromJson(r.json);
        if (!records) return false;
        if (callback) callback(*records, themeId);
        return true;
      },
      [onFailure](const std::string&) {
        if (onFailure) onFailure();
      });
}

void FirebaseAuthManager::LoadThemeFilmDataFromServer(
    const std::string& themeId, ShowType showType,
    std::function<void(const FilmRecords*, const std::string&, ShowType, int)> callback, int pageId,
    std::optional<int> lastLikes, std::function<void()> onFailure) {
  DbCall call{"LoadThemeFilmDataFromServer", HttpMethod::Get, backend::layout::ThemeFilms(themeId)};
  const int n = std::max(1, config_.paginationLimit);
  auto fail = [callback, onFailure, themeId, showType, pageId](const std::string&) {
    if (onFailure) onFailure();
    const FilmRecords empty;
    if (callback) callback(&empty, themeId, showType, pageId);
  };
  if (pageId <= 0) {
    if (showType == ShowType::BEST) call.query.OrderBy("likes").LimitToLast(n);
    else call.query.OrderBy("$key").LimitToLast(n);
  } else if (!lastLikes) {
    // A later page needs the page before it; without one there is nothing to continue from.
    Log::Error("LoadThemeFilmDataFromServer: page " + std::to_string(pageId) + " without an earlier page");
    Invoke([fail] { fail("no earlier page"); }, 0.0);
    return;
  } else if (showType == ShowType::BEST) {
    call.query.OrderBy("likes").EndAt(*lastLikes - 1).LimitToLast(n);
  } else {
    call.query.OrderBy("likes").StartAt(*lastLikes + 1).LimitToFirst(n);
  }
  Send(
      std::move(call),
      [callback, themeId, showType, pageId](const platform::HttpResponse& r) {
        if (r.json.is_null()) {
          if (callback) callback(nullptr, themeId, showType, pageId);
          return true;
        }
        const auto records = FilmRecordsFromJson(r.json);
        if (!records) return false;
        if (callback) callback(&*records, themeId, showType, pageId);
        return true;
      },
      fail);
}

void FirebaseAuthManager::LoadMirelLikedFilmDataFromServer(
    const std::vector<std::string>& themeIds, size_t themeIdIndex, const std::string& id,
    std::function<void(const std::string&, const ScenesData::ServerFilmData&, const std::string&)> callback) {
  if (themeIdIndex >= themeIds.size()) return;
  const std::string themeId = themeIds[themeIdIndex];
  DbCall call{"LoadThemeFilmDataFromServer", HttpMethod::Get, backend::layout::FilmMeta(themeId, id)};
  engine::Ref<FirebaseAuthManager> self(this);
  Send(
      std::move(call),
      [callback, id, themeId](const platform::HttpResponse& r) {
        if (!r.json.is_object()) return false;
        if (callback) callback(id, FilmRecordFromJson(r.json), themeId);
        return true;
      },
      [self, this, themeIds, themeIdIndex, id, callback](const std::string&) {
        if (self) LoadMirelLikedFilmDataFromServer(themeIds, themeIdIndex + 1, id, callback);
      });
}

void FirebaseAuthManager::GetWinnerThumb(const std::string& themeId, const std::string& filmId,
                                         std::function<void(const std::string&, const std::string&)> callback) {
  const auto url = backend::BuildUrl(config_.databaseURL, backend::layout::FilmMetaThumb(themeId, filmId),
                                     backend::JsonSuffix::Slash);
  if (!url) {
    Log::Error("GetWinnerThumb: invalid film or theme id");
    return;
  }
  engine::Ref<FirebaseAuthManager> self(this);
  ++requestCount_;
  http_.GetText(
      *url,
      [self, callback, filmId](const platform::HttpResponse& r) {
        if (self && callback) callback(filmId, r.body);
      },
      [](const platform::HttpError& e) { Log::Error("GetWinnerThumb: " + ErrorText(e)); });
}
