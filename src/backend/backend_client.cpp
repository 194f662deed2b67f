// FirebaseAuthManager: the request pump and the tokens. Every database request goes through
// Send, which adds the token, renews it ahead of expiry or after a 401, and answers on the main
// thread. The operations live beside this file by concern (accounts, films, the film codec,
// themes, scores and likes, inventory).
#include "backend/backend_client.h"

#include <cctype>

#include "app/data.h"
#include "app/events.h"
#include "backend/client_helpers.h"
#include "backend/user_data.h"
#include "engine/engine.h"
#include "platform/log.h"
#include "platform/push_client.h"

using platform::HttpMethod;
using platform::Json;
using platform::Log;
using backend::client::ErrorText;
using backend::client::ParseDecimal;

// One database request on its way through Issue. It is shared between the HTTP callbacks and the
// queue in afterRefresh_, so the two flags survive a resend and limit how often the request can go
// round.
struct FirebaseAuthManager::Pending {
  explicit Pending(DbCall c) : call(std::move(c)) {}
  DbCall call;
  DbSuccess onSuccess;
  DbFailure onFailure;
  bool retried = false;   // a 401 has already been answered with a refresh and one retry
  bool renewed = false;   // already waited for a renewal before being sent
};

namespace {

// Answers that mean the refresh token itself is refused; anything else is worth retrying.
bool RefusesRefreshToken(long status) { return status == 400 || status == 401 || status == 403; }

// A 401 of the database means a refusal of the rules ("Permission denied") as often as a token
// that ran out; only the second is mended by a fresh token.
bool TokenRejected(const platform::HttpError& e) {
  if (!e.IsHttpStatus() || e.status != 401) return false;
  // A body that is not JSON becomes an empty object, which yields no text, and the raw body is
  // searched instead.
  std::string text = platform::GetString(platform::ParseJson(e.body).value_or(platform::Json::object()), "error");
  if (text.empty()) text = e.body;
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // "Auth token is expired" matches and leads to a renewal; "Permission denied" matches none of
  // the words, so the request fails at once. The text was lowered first, so case does not matter.
  return text.find("expired") != std::string::npos || text.find("auth token") != std::string::npos ||
         text.find("invalid") != std::string::npos;
}

}  // namespace

FirebaseAuthManager::FirebaseAuthManager(BackendConfig config, std::unique_ptr<platform::PushClient> push)
    : config_(std::move(config)), push_(std::move(push)) {}

// Defined here because unique_ptr can delete only a complete type, and PushClient is complete in
// this file through its include.
FirebaseAuthManager::~FirebaseAuthManager() = default;

// Null while there is no app state or it has no user data, so callers test the result each time.
UserData* FirebaseAuthManager::Profile() const {
  Data* data = Data::Instance();
  return data ? data->userData : nullptr;
}

// An empty string means not signed in; Issue refuses calls that need a token in that case.
std::string FirebaseAuthManager::Token() const {
  const UserData* profile = Profile();
  return profile ? profile->token : std::string();
}

std::string FirebaseAuthManager::Uid() const {
  const UserData* profile = Profile();
  return profile ? profile->userDataInDatabase.uid : std::string();
}

// Sets up push messages when a client was given, and schedules a token check if an earlier session
// left a refresh token.
void FirebaseAuthManager::Start() {
  if (push_) {
    engine::Ref<FirebaseAuthManager> self(this);
    push_->CheckAndFixPrerequisites([self, this](platform::PushStatus status) {
      if (!self) return;
      if (status != platform::PushStatus::Available) {
        Log::Error(std::string("Push messages not available: ") + platform::PushStatusName(status));
      }
      // The hooks are set whatever the status was; an unavailable service is only logged.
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

// Answers are delivered from these pumps, so no request completes unless the component is being
// updated.
void FirebaseAuthManager::Update() {
  http_.Pump();
  if (push_) push_->Pump();
}

void FirebaseAuthManager::OnDestroy() {
  // Drops requests still under way, and the hooks after it, so that neither reaches a component
  // being torn down.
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
  // Only the first 2000 bytes are logged, which keeps large answers from flooding the log.
  Log::Debug("Response: " + response.body.substr(0, 2000));
}

void FirebaseAuthManager::FailWith(const DbFailure& onFailure, const std::string& name,
                                   const std::string& error) const {
  Log::Error(name + ": " + error);
  if (onFailure) onFailure(error);
}

// Stores a new token pair and plans the next renewal. It serves sign-up, sign-in and refresh
// alike, so each renewal that succeeds schedules the following one.
void FirebaseAuthManager::OnFreshTokens(const std::string& idToken, const std::string& refreshToken,
                                        const std::string& expiresIn) {
  UserData* profile = Profile();
  if (!profile) return;
  profile->SaveToken(idToken);
  // An answer may come without a refresh token; the one already stored is then kept.
  if (!refreshToken.empty()) profile->SaveRefreshToken(refreshToken);
  // The lifetime arrives as text in seconds; a missing or unreadable value counts as 3600.
  const double lifetime = static_cast<double>(ParseDecimal(expiresIn).value_or(3600));
  const double now = GetEngine().GetClock().RealTimeSinceStartup();
  // Measured on the clock since startup: a token received at 100 with a lifetime of 3600 expires
  // at 3700.
  tokenExpiry_ = now + lifetime;
  // Renew ahead of expiry, so a long session keeps working; a newer token makes this one moot.
  const double expiry = tokenExpiry_;
  Invoke(
      [this, expiry] {
        // The captured expiry identifies the token this timer was set for. If a later token moved
        // tokenExpiry_, or a sign-out set it to 0, the values differ and the timer does nothing.
        if (expiry != tokenExpiry_ || refreshing_) return;
        RunRefresh([](bool ok, long, const std::string& error) {
          if (!ok) Log::Warning("Token renewal failed: " + error);
        });
      },
      std::max(1.0, lifetime - kRenewMargin));
}

// Trades the stored refresh token for new tokens. The result goes to done first, then to the
// requests waiting in afterRefresh_. Callers check refreshing_ beforehand, so that two renewals do
// not overlap.
void FirebaseAuthManager::RunRefresh(std::function<void(bool, long, const std::string&)> done) {
  const UserData* profile = Profile();
  if (!profile || profile->refreshToken.empty()) {
    // Requests that wait for a renewal are answered too (later, as every answer comes).
    auto waiting = std::move(afterRefresh_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before new
    // waiters are added.
    afterRefresh_.clear();
    if (!waiting.empty()) {
      engine::Ref<FirebaseAuthManager> self(this);
      Invoke([self, waiting] {
        if (!self) return;
        for (auto& next : waiting) next(false);
      }, 0.0);
    }
    // Unlike the waiters, done is called immediately here, before RunRefresh returns.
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
    // Reset before the callbacks run, since one of them may need to start another renewal. The
    // waiters are taken out of the list for the same reason: what they queue belongs to the next
    // round.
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
        // The new token must be in the profile before finish, because the waiting requests read it
        // from there when they are issued again.
        OnFreshTokens(data.id_token, data.refresh_token, data.expires_in);
        finish(true, r.status, "");
      },
      [finish](const platform::HttpError& e) {
        // Status 0 stands for a failure without an HTTP status, which VerifyToken tells apart from
        // a refusal by the server.
        finish(false, e.IsHttpStatus() ? e.status : 0, ErrorText(e));
      });
}

// Checks the stored session by renewing it. It repeats two seconds after each failure until a
// renewal succeeds or the refusals reach their limit and force a sign-out.
void FirebaseAuthManager::VerifyToken() {
  if (refreshing_) {
    // A renewal already running is joined and its result used; a failure there leads to a check of
    // its own later.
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
    // Only refusals of the refresh token are counted. Network trouble and other statuses are
    // retried without bringing the sign-out closer, so being offline does not end the session.
    if (RefusesRefreshToken(status)) {
      Log::Error("HTTP ERROR " + error);
      ++verifyTokenCount;
      if (verifyTokenCount >= verifyTokenMaxCount) {
        ForcedSignOut();
        return;
      }
    } else if (status != 0) {
      // Another status (a wrong address answers 404) is the server's answer, not the network's.
      Log::Error("HTTP ERROR " + error);
    } else {
      Log::Error("NETWORK ERROR " + error);
    }
    Invoke([this] { VerifyToken(); }, 2.0);
  });
}

void FirebaseAuthManager::ForcedSignOut() {
  if (UserData* profile = Profile()) profile->ResetUserData();
  // Zero means that no expiry is known. It also disarms a renewal timer still waiting from the old
  // session.
  tokenExpiry_ = 0.0;
  Events::OnSimplePopup.Invoke("¡UPS!", "Parece que necesitás volver a ingresar tu usuario y contaseña");
  if (Data* data = Data::Instance()) data->LoadLevel("Login");
}

// The way in for database requests. onSuccess judges the answer and returns whether it was usable;
// onFailure gets the error text otherwise. Both may be empty.
void FirebaseAuthManager::Send(DbCall call, DbSuccess onSuccess, DbFailure onFailure) {
  // Copied first because call is moved away on the next line and the name is still needed for the
  // log.
  const std::string name = call.name;
  auto pending = std::make_shared<Pending>(std::move(call));
  pending->onSuccess = std::move(onSuccess);
  pending->onFailure = std::move(onFailure);
  Issue(pending);
  Log::Debug("Server: " + name);
}

// A Send for writes whose answer needs no judging: an HTTP success is logged and reported as true.
void FirebaseAuthManager::SendWrite(DbCall call, std::function<void(bool)> done) {
  Send(
      std::move(call),
      [this, done](const platform::HttpResponse& r) {
        LogResponse(r);
        if (done) done(true);
        return true;
      },
      [done](const std::string&) {
        if (done) done(false);
      });
}

// Sends a request, or parks it until a renewal is done. It may run again for the same request, and
// the token and address are worked out afresh each time, so a resend picks up the new token.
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
    // With no known expiry the request goes out as it is and relies on the 401 path. The renewed
    // flag lets it wait here only once, even if the renewal fails.
    if (!pending->renewed && tokenExpiry_ > 0.0 && now > tokenExpiry_ - kRenewMargin) {
      pending->renewed = true;
      // The result is ignored: within the margin the old token can still be valid, so the request
      // is tried either way.
      afterRefresh_.push_back([self, this, pending](bool) {
        if (self) Issue(pending);
      });
      // The request must be queued before this call. Without a refresh token RunRefresh collects
      // the waiters right away, and one added later would be left in the queue.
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
        // An exception thrown while reading the answer becomes an ordinary failure instead of
        // escaping into the pump.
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
        // Resent only if the token was at fault, the call carried one and this is the first such
        // answer. A second 401 goes to the caller.
        if (TokenRejected(e) && pending->call.withToken && !pending->retried) {
          // A token that expired under us: renew it once and send the request again.
          pending->retried = true;
          // Keeps Issue from asking for yet another renewal ahead of the resend.
          pending->renewed = true;
          // The original error is kept, so if the renewal fails the caller hears about the 401
          // that started it.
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
