// Local identity service: e-mail accounts with Argon2id hashes, HS256 ID tokens, refresh tokens.
#pragma once

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <semaphore>
#include <string>

namespace server {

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
  Result VerifyPassword(const nlohmann::json& body);
  Result SendOobCode(const nlohmann::json& body);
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
  // Each Argon2id run takes 64 MiB; cap how many run at once.
  std::counting_semaphore<4> hashing_{4};
};

int64_t NowMs();
std::string RandomToken(size_t bytes);  // base64url, no padding

}  // namespace server
