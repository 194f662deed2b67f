// Local identity service: e-mail accounts with Argon2id hashes, HS256 ID tokens, refresh tokens.
#pragma once

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <semaphore>
#include <string>
#include <unordered_map>

namespace server {

// How many failed sign-ins (and password-reset requests) are taken before a key is refused for a
// while, as the hosted service does against password guessing and mail flooding.
struct ThrottleSettings {
  int failuresPerAccount = 5;
  int failuresPerAddress = 50;
  int resetsPerAccount = 5;
  int resetsPerAddress = 20;
  int64_t windowMs = 10 * 60 * 1000;
  int64_t lockMs = 5 * 60 * 1000;
  size_t outboxBytes = 1024 * 1024;  // the outbox file is rotated once past this
};

// Events per key within a sliding window; a key that reaches its limit is locked for a while.
class Throttle {
 public:
  explicit Throttle(const ThrottleSettings& settings) : settings_(settings) {}
  bool Locked(const std::string& key, int64_t nowMs);
  void Count(const std::string& key, int limit, int64_t nowMs);
  void Clear(const std::string& key);

 private:
  struct Entry {
    std::deque<int64_t> times;
    int64_t lockedUntil = 0;
  };
  void Prune(int64_t nowMs);
  const ThrottleSettings& settings_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

class Identity {
 public:
  struct Result {
    int status = 200;
    nlohmann::json body;
  };
  enum class TokenCheck { kOk, kInvalid, kExpired };

  ~Identity();
  // Opens identity.sqlite in the data folder and loads (or creates, mode 0600) the signing key.
  bool Open(const std::string& dataDir, const std::string& projectId, int64_t tokenSeconds,
            std::string* error);

  Result SignUp(const nlohmann::json& body);
  // `address` is the caller's IP address, which the throttle counts failures against.
  Result VerifyPassword(const nlohmann::json& body, const std::string& address = "");
  Result SendOobCode(const nlohmann::json& body, const std::string& address = "");
  void SetThrottle(const ThrottleSettings& settings) { throttleSettings_ = settings; }
  Result Refresh(const std::string& grantType, const std::string& refreshToken);

  // Checks an ID token's signature, issuer and expiry; fills the claims on success.
  TokenCheck Verify(const std::string& token, nlohmann::json* claims) const;

  // Seeding: creates the account unless its e-mail is taken. Sets *created accordingly.
  bool EnsureAccount(const std::string& uid, const std::string& email, const std::string& password,
                     bool* created, std::string* error);

  // The hosted service's error body for `message`.
  static Result Error(int status, const std::string& message);

 private:
  struct Account {
    std::string uid, email, hash;
  };
  bool FindByEmail(const std::string& email, Account* out);
  bool FindByUid(const std::string& uid, Account* out);
  std::string IssueIdToken(const std::string& uid, const std::string& email) const;
  bool IssueRefreshToken(const std::string& uid, std::string* token);
  bool HashPassword(const std::string& password, std::string* hash);
  bool CheckPassword(const std::string& password, const std::string& hash);

  sqlite3* db_ = nullptr;
  mutable std::mutex dbMutex_;
  unsigned char key_[32] = {};
  std::string projectId_;
  std::string dataDir_;
  int64_t tokenSeconds_ = 3600;
  ThrottleSettings throttleSettings_;
  std::mutex outboxMutex_;
  Throttle throttle_{throttleSettings_};
  // Each Argon2id run takes 64 MiB; cap how many run at once.
  std::counting_semaphore<4> hashing_{4};
};

int64_t NowMs();
std::string RandomToken(size_t bytes);  // base64url, no padding

}  // namespace server
