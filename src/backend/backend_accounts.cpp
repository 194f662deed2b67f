// FirebaseAuthManager: accounts (sign-up, sign-in, password reset, the user record, push).
#include "backend/backend_client.h"

#include "app/events.h"
#include "backend/client_helpers.h"
#include "backend/user_data.h"
#include "platform/log.h"

using platform::HttpMethod;
using platform::Json;
using platform::Log;
using backend::client::ErrorText;

// Runs in two stages: the identity service creates the account, then Register stores its record.
// OnSignUp reports the outcome of the whole chain, so true means that both stages succeeded.
void FirebaseAuthManager::SignUpUserEmail(const std::string& username, const std::string& email,
                                          const std::string& password) {
  Json body = {{"email", email}, {"password", password}, {"returnSecureToken", true}};
  // The reference turns null when the manager is destroyed, and each callback tests it before
  // touching a member.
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
        // An HTTP success is not enough: without an id, a token or a profile to keep them in, the
        // sign-up counts as failed.
        if (s.localId.empty() || s.idToken.empty() || !profile) {
          Log::Error("ERROR: sign-up answer without an account");
          Events::OnSignUp.Invoke(false);
          return;
        }
        // Tokens are saved before the record is written, because a write through
        // OnSaveUserToServer is sent with the token held in the profile.
        OnFreshTokens(s.idToken, s.refreshToken, s.expiresIn);
        Log::Debug("LOGUEADO localId: " + s.localId);
        // The sign-up succeeds once the account's record is stored; without it the account could
        // not sign in (the next sign-in writes it again).
        profile->Register(username, s.email, s.localId, [self](bool written) {
          if (!self) return;
          if (!written) Log::Error("ERROR: the new account's record was not stored");
          Events::OnSignUp.Invoke(written);
        });
      },
      [self](const platform::HttpError& e) {
        if (!self) return;
        Log::Error("ERROR: " + ErrorText(e));
        Events::OnSignUp.Invoke(false);
      });
  Log::Debug("Server: SignUpUserEmail");
}

// Exchanges e-mail and password for tokens, stores them and then asks for the user record. Both
// failure paths end in OnLogin with false.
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
        // Must precede OnUserLogin, whose database request takes its token from the profile and
        // fails with "not signed in" when there is none.
        OnFreshTokens(l.idToken, l.refreshToken, l.expiresIn);
        OnUserLogin(l.localId, l.email);
        // Sign-in is announced without waiting for the outcome of the record request, so listeners
        // cannot count on the name from the server being there yet.
        Events::OnLogin.Invoke(true);
      },
      [self](const platform::HttpError& e) {
        if (!self) return;
        Log::Error("ERROR: " + ErrorText(e));
        backend::client::ReportIfThrottled(e);
        Events::OnLogin.Invoke(false);
      });
  Log::Debug("Server: LoginUserByEmail");
}

void FirebaseAuthManager::PasswordReset(const std::string& email) {
  Json body = {{"requestType", "PASSWORD_RESET"}, {"email", email}};
  // This call uses another base and path than AccountUrl builds, so the key is appended here,
  // escaped in the same way.
  const std::string url = config_.accountsBase + "v1/accounts:sendOobCode?key=" +
                          platform::HttpClient::Escape(config_.AuthKey);
  engine::Ref<FirebaseAuthManager> self(this);
  ++requestCount_;
  http_.SendJson(
      HttpMethod::Post, url, platform::ToJsonText(body),
      [self](const platform::HttpResponse& r) {
        if (!self) return;
        // Any successful answer counts as a sent reset; the e-mail in it is only logged.
        ResetEmail reset{platform::GetString(r.json, "email")};
        Log::Debug("Email reseted: " + reset.email);
        Events::OnResetPassword.Invoke(true);
      },
      [self](const platform::HttpError& e) {
        if (!self) return;
        Log::Error("ERROR: " + ErrorText(e));
        backend::client::ReportIfThrottled(e);
        Events::OnResetPassword.Invoke(false);
      });
  Log::Debug("Server: PasswordReset");
}

// Writes the profile's record under its uid with PUT, which replaces what is stored there. The
// callback is optional and receives true only after an accepted answer.
void FirebaseAuthManager::OnSaveUserToServer(std::function<void(bool)> written) {
  const UserData* profile = Profile();
  if (!profile) {
    // Answered through Invoke so that the caller is never called back from inside its own call, as
    // with the failures of Send.
    if (written) Invoke([written] { written(false); }, 0.0);
    return;
  }
  DbCall call{"OnSaveUserToServer", HttpMethod::Put,
              backend::layout::User(profile->userDataInDatabase.uid)};
  call.withToken = true;
  // The record is turned into text now, so changes made to the profile after this point are not
  // part of this write.
  call.body = platform::ToJsonText(profile->userDataInDatabase.ToJson());
  Send(
      std::move(call),
      [this, written](const platform::HttpResponse& r) {
        LogResponse(r);
        if (written) written(true);
        // True tells Send that the answer was accepted; false would send it down the failure path.
        return true;
      },
      [written](const std::string&) {
        if (written) written(false);
      });
}

// Loads the record of the account that has just signed in. A null answer with a known e-mail
// creates the record, an object is copied into the profile, and anything else returns false and is
// logged as an unexpected answer.
void FirebaseAuthManager::OnUserLogin(const std::string& uid, const std::string& email) {
  DbCall call{"OnUserLogin", HttpMethod::Get, backend::layout::User(uid)};
  call.withToken = true;
  Send(std::move(call), [this, uid, email](const platform::HttpResponse& r) {
    // The database answers null for a path that holds nothing. With an empty e-mail this branch is
    // skipped, and the null then fails the object test below.
    if (r.json.is_null() && !email.empty()) {
      UserData* profile = Profile();
      if (!profile) return false;
      // No record: its sign-up could not store it. The name this device knows, or the e-mail's.
      std::string name = profile->userDataInDatabase.uid == uid ? profile->userDataInDatabase.username : "";
      // Keeps the part before the "@". Without one, find returns npos and substr keeps the whole
      // text.
      if (name.empty()) name = email.substr(0, email.find('@'));
      Log::Warning("OnUserLogin: the account had no record; writing it now");
      // Has to come before OnSaveUserToServer, which reads both the path and the body from the
      // profile.
      profile->SaveUser(name, email, uid);
      OnSaveUserToServer();
      return true;
    }
    if (!r.json.is_object()) return false;
    UserData::UserDataInDatabase record;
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
    // Name and e-mail come from the record, but the uid is the one passed in, so later paths built
    // from it stay with the signed-in account.
    profile->SaveUser(record.username, record.email, uid);
    return true;
  });
}

// The token is only noted in the log and its value is left out.
void FirebaseAuthManager::OnTokenReceived(const std::string& /*token*/) {
  Log::Debug("Received a push registration token");
}

void FirebaseAuthManager::OnMessageReceived(const platform::PushMessage& message) {
  Log::Debug("Received a new message from: " + message.from);
}
