/*
 * Keeps e-mail and password accounts in a SQLite file and issues the tokens that prove who a
 * caller is. Signing up or in yields a short-lived ID token, signed with a key from the data
 * folder and checked by Verify without the database, and a refresh token, stored only as a hash,
 * that Refresh swaps for a new pair. Throttle counts failed logins and reset requests by address
 * and by account and locks a key that reaches its limit. Open must succeed before the other
 * methods are used. Statements run under dbMutex_, which the helpers take themselves, so callers
 * must not hold it when they call them.
 */
#include "identity.h"

#include "sqlite_exec.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace server {

using nlohmann::json;

namespace {

std::string Base64Url(const unsigned char* data, size_t size) {
  // The computed length includes the terminating NUL that libsodium writes, and the resize below
  // cuts it off: 32 bytes need 44 characters of room and give 43.
  std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(std::strlen(out.c_str()));
  return out;
}

bool FromBase64Url(const std::string& text, std::string* out) {
  // Decoding turns 4 characters into 3 bytes, so the text's own size is always room enough.
  out->assign(text.size(), '\0');
  size_t size = 0;
  // With no ignore list and no end pointer, libsodium refuses any character outside the alphabet,
  // padding included, instead of stopping there.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out->data()), out->size(), text.data(), text.size(),
                        nullptr, &size, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
    return false;
  out->resize(size);
  return true;
}

// Hashes a refresh token for storage and lookup: 32 bytes as 64 hex digits and a NUL. It has no
// salt, so the same token always finds the same row; a fast hash is enough because the tokens are
// 32 random bytes, unlike passwords.
std::string TokenHash(const std::string& token) {
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                     nullptr, 0);
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

std::string Lower(std::string s) {
  // The unsigned char parameter matters: passing a negative char to tolower is undefined.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool ValidEmail(const std::string& email) {
  if (email.size() > 254) return false;
  auto at = email.find('@');
  if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) return false;
  std::string domain = email.substr(at + 1);
  auto dot = domain.find('.');
  // For "a@" the domain is empty and the first test already returns, so back() is never called on
  // an empty string.
  if (dot == std::string::npos || dot == 0 || domain.back() == '.') return false;
  return std::none_of(email.begin(), email.end(),
                      [](unsigned char c) { return c <= ' ' || c == 0x7f || c == '"' || c == '\\'; });
}

// Absent members, members of another type and a body that is no object all read as an empty
// string, which callers treat as missing.
std::string StringMember(const json& body, const char* name) {
  auto it = body.find(name);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string NewUid() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string uid(28, 'x');
  // The size less one leaves out the literal's NUL, so the index runs from 0 to 61.
  // randombytes_uniform avoids the bias that a plain remainder would give.
  for (char& c : uid) c = kChars[randombytes_uniform(sizeof kChars - 1)];
  return uid;
}


// Runs one statement with text parameters; `row` receives the first result row's columns.
bool Run(sqlite3* db, const char* sql, std::initializer_list<std::string> params,
         std::vector<std::string>* row = nullptr) {
  // Callers hold dbMutex_. True means that the statement ran, not that it found anything: a SELECT
  // without a match returns true and leaves row empty, so callers check the row as well.
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return false;
  int i = 1;
  // Parameters are numbered from 1, and SQLITE_TRANSIENT makes SQLite copy the text. Numbers are
  // passed as text too; the INTEGER type of created_ms converts them when they are stored.
  for (const auto& p : params) sqlite3_bind_text(stmt, i++, p.data(), static_cast<int>(p.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(stmt);
  bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
  if (row) {
    row->clear();
    if (rc == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const unsigned char* text = sqlite3_column_text(stmt, c);
        // A NULL column reads as an empty string.
        row->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
  }
  sqlite3_finalize(stmt);
  return ok;
}

}  // namespace

namespace {
// The throttle's clock. It never jumps when the system time is set, so locks neither end early nor
// drag on; its values mean nothing after a restart.
int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const char kAccountLocked[] =
    "TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled due to many failed "
    "login attempts. You can immediately restore it by resetting your password or you can try again later.";
const char kAddressLocked[] = "TOO_MANY_ATTEMPTS_TRY_LATER : Too many unsuccessful login attempts. Please try again later.";
const char kResetsLocked[] = "TOO_MANY_ATTEMPTS_TRY_LATER";
}  // namespace

bool Throttle::Locked(const std::string& key, int64_t nowMs) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  // Looks up without creating an entry. The lock is over as soon as nowMs equals lockedUntil.
  return it != entries_.end() && it->second.lockedUntil > nowMs;
}

// Records one event for the key and locks the key once limit events lie within the window. With a
// limit of 3, the third event sets lockedUntil and empties the list, so after the lock it takes
// three new events to lock again. Callers ask Locked first, so requests refused by a lock are not
// counted.
void Throttle::Count(const std::string& key, int limit, int64_t nowMs) {
  std::lock_guard lock(mutex_);
  if (entries_.size() > 10000) Prune(nowMs);
  // Creates the entry on a key's first event. Times are appended at the back, so the ones that
  // have left the window are found at the front.
  Entry& e = entries_[key];
  while (!e.times.empty() && e.times.front() <= nowMs - settings_.windowMs) e.times.pop_front();
  e.times.push_back(nowMs);
  if (static_cast<int>(e.times.size()) >= limit) {
    e.lockedUntil = nowMs + settings_.lockMs;
    e.times.clear();
  }
}

void Throttle::Clear(const std::string& key) {
  std::lock_guard lock(mutex_);
  // Removes a lock in force along with the counted events.
  entries_.erase(key);
}

// Keeps the table small under a flood of distinct keys: what has expired goes.
void Throttle::Prune(int64_t nowMs) {
  // Called by Count with mutex_ already held. An entry goes only when its lock is over and its
  // newest event has left the window, so pruning never shortens a lock or forgets an event that
  // still counts.
  for (auto it = entries_.begin(); it != entries_.end();) {
    bool stale = it->second.lockedUntil <= nowMs &&
                 (it->second.times.empty() || it->second.times.back() <= nowMs - settings_.windowMs);
    it = stale ? entries_.erase(it) : std::next(it);
  }
}

// Wall-clock time, unlike SteadyMs, because token expiry and the stored creation times must keep
// their meaning across restarts.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string RandomToken(size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  randombytes_buf(buffer.data(), buffer.size());
  return Base64Url(buffer.data(), buffer.size());
}

Identity::~Identity() {
  // SQLite may hand back a handle even when opening fails, so this also cleans up after an Open
  // that returned false.
  if (db_) sqlite3_close(db_);
}

// Builds the error body that the public methods share. The status appears both as the HTTP status
// and as "code"; "reason" is "invalid" for 400 and "forbidden" for any other status.
Identity::Result Identity::Error(int status, const std::string& message) {
  std::string reason = status == 400 ? "invalid" : "forbidden";
  return {status, json{{"error",
                        {{"code", status},
                         {"message", message},
                         {"errors", json::array({{{"message", message}, {"domain", "global"}, {"reason", reason}}})}}}}};
}

bool Identity::Open(const std::string& dataDir, const std::string& projectId, int64_t tokenSeconds,
                    std::string* error) {
  // Must come before the other libsodium calls. A result of 1 means it was already initialized, so
  // only a negative one is a failure.
  if (sodium_init() < 0) {
    *error = "libsodium failed to start";
    return false;
  }
  projectId_ = projectId;
  dataDir_ = dataDir;
  tokenSeconds_ = tokenSeconds;
  std::string keyFile = dataDir + "/token-signing.key";
  int fd = ::open(keyFile.c_str(), O_RDONLY);
  if (fd >= 0) {
    ssize_t n = ::read(fd, key_, sizeof key_);
    ::close(fd);
    // A file of the wrong length is reported rather than replaced: a new key would make the ID
    // tokens already issued fail to verify.
    if (n != static_cast<ssize_t>(sizeof key_)) {
      *error = keyFile + " is damaged; it must hold 32 bytes";
      return false;
    }
  } else {
    randombytes_buf(key_, sizeof key_);
    // O_EXCL makes this fail when the file exists but could not be opened above, for lack of
    // permission for instance, so an existing key is not overwritten. The fsync puts the key on
    // disk before any token is signed with it.
    fd = ::open(keyFile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0 || ::write(fd, key_, sizeof key_) != static_cast<ssize_t>(sizeof key_) || ::fsync(fd) != 0) {
      if (fd >= 0) ::close(fd);
      *error = "cannot write " + keyFile;
      return false;
    }
    ::close(fd);
  }
  std::string file = dataDir + "/identity.sqlite";
  // Private from the first byte: SQLite gives its -wal and -shm files the same mode.
  if (int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0600); fd >= 0) ::close(fd);
  ::chmod(file.c_str(), 0600);
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    *error = "cannot open " + file;
    return false;
  }
  // Waits up to five seconds for another connection's lock on the file before a statement fails as
  // busy.
  sqlite3_busy_timeout(db_, 5000);
  return Exec(db_,
              "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
              "CREATE TABLE IF NOT EXISTS accounts (uid TEXT PRIMARY KEY, email TEXT UNIQUE NOT NULL,"
              " password_hash TEXT NOT NULL, created_ms INTEGER NOT NULL);"
              "CREATE TABLE IF NOT EXISTS refresh_tokens (hash TEXT PRIMARY KEY, uid TEXT NOT NULL,"
              " created_ms INTEGER NOT NULL);",
              error);
}

// False covers both an unknown address and a failed query, and leaves *out untouched.
bool Identity::FindByEmail(const std::string& email, Account* out) {
  std::vector<std::string> row;
  std::lock_guard lock(dbMutex_);
  if (!Run(db_, "SELECT uid, email, password_hash FROM accounts WHERE email = ?1", {Lower(email)}, &row) ||
      row.size() != 3)
    return false;
  *out = {row[0], row[1], row[2]};
  return true;
}

bool Identity::FindByUid(const std::string& uid, Account* out) {
  std::vector<std::string> row;
  std::lock_guard lock(dbMutex_);
  if (!Run(db_, "SELECT uid, email, password_hash FROM accounts WHERE uid = ?1", {uid}, &row) || row.size() != 3)
    return false;
  *out = {row[0], row[1], row[2]};
  return true;
}

// The result string carries its own salt and cost settings, so CheckPassword needs nothing else,
// and hashes made under older settings still verify after a change here.
bool Identity::HashPassword(const std::string& password, std::string* hash) {
  char out[crypto_pwhash_STRBYTES];
  // Each run takes tens of megabytes and noticeable time, so runs queue on hashing_ to bound the
  // total. dbMutex_ is not held meanwhile, and database calls go on.
  hashing_.acquire();
  int rc = crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                             crypto_pwhash_MEMLIMIT_INTERACTIVE);
  hashing_.release();
  // Fails mainly when the memory for the hash cannot be allocated.
  if (rc != 0) return false;
  *hash = out;
  return true;
}

bool Identity::CheckPassword(const std::string& password, const std::string& hash) {
  hashing_.acquire();
  int rc = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size());
  hashing_.release();
  return rc == 0;
}

// Builds a JWT: header, claims and signature, each in base64url and joined by dots. Times are in
// whole seconds: with now at 1000000 and a lifetime of 3600, exp is 1003600. Nothing is stored, so
// a token stays valid until exp.
std::string Identity::IssueIdToken(const std::string& uid, const std::string& email) const {
  int64_t now = NowMs() / 1000;
  json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  json claims = {{"iss", "https://securetoken.google.com/" + projectId_},
                 {"aud", projectId_},
                 {"auth_time", now},
                 {"user_id", uid},
                 {"sub", uid},
                 {"iat", now},
                 {"exp", now + tokenSeconds_},
                 {"email", email},
                 {"email_verified", false},
                 {"firebase", {{"identities", {{"email", json::array({email})}}}, {"sign_in_provider", "password"}}}};
  std::string h = header.dump(), c = claims.dump();
  std::string signingInput = Base64Url(reinterpret_cast<const unsigned char*>(h.data()), h.size()) + "." +
                             Base64Url(reinterpret_cast<const unsigned char*>(c.data()), c.size());
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  // The signature covers the encoded text and not the JSON, so Verify can check the bytes as they
  // arrived without rebuilding them.
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(signingInput.data()), signingInput.size(),
                         key_);
  return signingInput + "." + Base64Url(mac, sizeof mac);
}

// Checks the signature before it parses any JSON, then the claims, and the expiry last: kExpired
// therefore means a token that is genuine but old. *claims is written only for kOk.
Identity::TokenCheck Identity::Verify(const std::string& token, json* claims) const {
  auto first = token.find('.');
  // With no first dot, npos is carried over and the next line refuses the token. A third dot ends
  // up in the signature part, where decoding fails.
  auto second = first == std::string::npos ? first : token.find('.', first + 1);
  if (second == std::string::npos || token.size() > 8192) return TokenCheck::kInvalid;
  std::string headerText, claimsText, mac;
  if (!FromBase64Url(token.substr(0, first), &headerText) ||
      !FromBase64Url(token.substr(first + 1, second - first - 1), &claimsText) ||
      !FromBase64Url(token.substr(second + 1), &mac) || mac.size() != crypto_auth_hmacsha256_BYTES)
    return TokenCheck::kInvalid;
  // second is the position of the last dot and so also the length of the signed text before it.
  // The size test above matters because the verifier reads a full 32 bytes of mac.
  if (crypto_auth_hmacsha256_verify(reinterpret_cast<const unsigned char*>(mac.data()),
                                    reinterpret_cast<const unsigned char*>(token.data()), second, key_) != 0)
    return TokenCheck::kInvalid;
  // With exceptions turned off, bad JSON gives a discarded value, which fails the is_object tests
  // below.
  json header = json::parse(headerText, nullptr, false);
  json parsed = json::parse(claimsText, nullptr, false);
  // Only HS256 is accepted, whatever else the header names. contains() must come before each [] so
  // that a missing claim is refused and not added as null. Comparing aud ties the token to this
  // project.
  if (!header.is_object() || StringMember(header, "alg") != "HS256" || !parsed.is_object() ||
      !parsed.contains("exp") || !parsed["exp"].is_number() || !parsed.contains("sub") ||
      !parsed["sub"].is_string() || StringMember(parsed, "aud") != projectId_)
    return TokenCheck::kInvalid;
  // A token is already expired in the second that equals exp.
  if (parsed["exp"].get<int64_t>() <= NowMs() / 1000) return TokenCheck::kExpired;
  *claims = std::move(parsed);
  return TokenCheck::kOk;
}

bool Identity::IssueRefreshToken(const std::string& uid, std::string* token) {
  *token = RandomToken(32);
  std::lock_guard lock(dbMutex_);
  // Only the hash is stored, so the token itself cannot be read back from the database. When this
  // returns false, *token holds a value that Refresh will not accept.
  return Run(db_, "INSERT INTO refresh_tokens (hash, uid, created_ms) VALUES (?1, ?2, ?3)",
             {TokenHash(*token), uid, std::to_string(NowMs())});
}

// Creates an account and signs it in. The order of the checks decides the message: an empty body
// gives MISSING_EMAIL, while a password without an e-mail gives INVALID_EMAIL.
Identity::Result Identity::SignUp(const json& body) {
  std::string email = StringMember(body, "email");
  std::string password = StringMember(body, "password");
  if (email.empty() && password.empty()) return Error(400, "MISSING_EMAIL");
  if (!ValidEmail(email)) return Error(400, "INVALID_EMAIL");
  if (password.empty()) return Error(400, "MISSING_PASSWORD");
  // Counts bytes, not characters, so a letter outside ASCII counts as two or more.
  if (password.size() < 6) return Error(400, "WEAK_PASSWORD : Password should be at least 6 characters");
  Account existing;
  // Saves the costly hash when the address is plainly taken; the insert below is still what
  // decides.
  if (FindByEmail(email, &existing)) return Error(400, "EMAIL_EXISTS");
  std::string hash;
  if (!HashPassword(password, &hash)) return Error(500, "INTERNAL_ERROR");
  std::string uid = NewUid();
  {
    // The block ends the lock before IssueRefreshToken, which takes dbMutex_ itself and would
    // otherwise block on it.
    std::lock_guard lock(dbMutex_);
    // The unique e-mail column settles two sign-ups racing for one address.
    if (!Run(db_, "INSERT INTO accounts (uid, email, password_hash, created_ms) VALUES (?1, ?2, ?3, ?4)",
             {uid, Lower(email), hash, std::to_string(NowMs())}))
      return Error(400, "EMAIL_EXISTS");
  }
  std::string refresh;
  // The account exists by now, so after this error the client can sign in with its password but
  // cannot sign up again.
  if (!IssueRefreshToken(uid, &refresh)) return Error(500, "INTERNAL_ERROR");
  return {200, json{{"kind", "identitytoolkit#SignupNewUserResponse"},
                    {"idToken", IssueIdToken(uid, Lower(email))},
                    {"email", Lower(email)},
                    {"refreshToken", refresh},
                    {"expiresIn", std::to_string(tokenSeconds_)},
                    {"localId", uid}}};
}

Identity::Result Identity::VerifyPassword(const json& body, const std::string& address) {
  std::string email = StringMember(body, "email");
  std::string password = StringMember(body, "password");
  if (!ValidEmail(email)) return Error(400, "INVALID_EMAIL");
  if (password.empty()) return Error(400, "MISSING_PASSWORD");
  // Checked before the hash is computed: a locked key costs no Argon2id run.
  int64_t now = SteadyMs();
  // Both kinds of key live in one Throttle; the prefixes keep them from colliding.
  const std::string byAddress = "address " + address, byAccount = "account " + Lower(email);
  if (throttle_.Locked(byAddress, now)) return Error(400, kAddressLocked);
  if (throttle_.Locked(byAccount, now)) return Error(400, kAccountLocked);
  Account account;
  if (!FindByEmail(email, &account)) {
    // An unknown e-mail counts against the address alone, so made-up names add no account entries
    // to the table.
    throttle_.Count(byAddress, throttleSettings_.failuresPerAddress, now);
    return Error(400, "EMAIL_NOT_FOUND");
  }
  if (!CheckPassword(password, account.hash)) {
    // A wrong password counts twice: one address trying many accounts and many addresses trying
    // one account each reach a limit.
    throttle_.Count(byAddress, throttleSettings_.failuresPerAddress, now);
    throttle_.Count(byAccount, throttleSettings_.failuresPerAccount, now);
    return Error(400, "INVALID_PASSWORD");
  }
  // Only the account's count is cleared. The address keeps its own, so one good login does not
  // wipe out failures against other accounts.
  throttle_.Clear(byAccount);
  std::string refresh;
  if (!IssueRefreshToken(account.uid, &refresh)) return Error(500, "INTERNAL_ERROR");
  return {200, json{{"kind", "identitytoolkit#VerifyPasswordResponse"},
                    {"localId", account.uid},
                    {"email", account.email},
                    {"displayName", ""},
                    {"idToken", IssueIdToken(account.uid, account.email)},
                    {"registered", true},
                    {"refreshToken", refresh},
                    {"expiresIn", std::to_string(tokenSeconds_)}}};
}

// Records a password reset request for the operator. Unlike logins, every request counts here and
// not just failures: with a limit of 5, the fifth still goes through and sets the lock that
// refuses the sixth.
Identity::Result Identity::SendOobCode(const json& body, const std::string& address) {
  std::string type = StringMember(body, "requestType");
  std::string email = StringMember(body, "email");
  if (type != "PASSWORD_RESET") return Error(400, "INVALID_REQ_TYPE");
  if (email.empty()) return Error(400, "MISSING_EMAIL");
  int64_t now = SteadyMs();
  const std::string byAddress = "resets from " + address, byAccount = "resets of " + Lower(email);
  if (throttle_.Locked(byAddress, now) || throttle_.Locked(byAccount, now)) return Error(400, kResetsLocked);
  // Counted before the lookup, so requests for unknown e-mails use up the address's allowance too;
  // the account's key is counted only once the account is found.
  throttle_.Count(byAddress, throttleSettings_.resetsPerAddress, now);
  Account account;
  if (!FindByEmail(email, &account)) return Error(400, "EMAIL_NOT_FOUND");
  throttle_.Count(byAccount, throttleSettings_.resetsPerAccount, now);
  // No mail leaves the machine: the operator reads the request from the outbox file. It is
  // rotated once past its bound, so the folder holds at most two files' worth.
  std::lock_guard outboxLock(outboxMutex_);
  std::string file = dataDir_ + "/outbox.jsonl";
  struct stat st {};
  // The rename replaces an older ".1" file, and the open below then starts a new outbox.
  // outboxMutex_ is held throughout, so two requests cannot both rotate or mix their lines.
  if (::stat(file.c_str(), &st) == 0 && static_cast<size_t>(st.st_size) >= throttleSettings_.outboxBytes)
    ::rename(file.c_str(), (file + ".1").c_str());
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd < 0) return Error(500, "INTERNAL_ERROR");
  std::time_t wall = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&wall));
  std::string line =
      json{{"time", stamp}, {"requestType", type}, {"email", account.email}, {"uid", account.uid}}.dump() + "\n";
  // A short write counts as a failure, and the fsync comes before the 200, so an accepted request
  // is already on disk.
  bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) return Error(500, "INTERNAL_ERROR");
  return {200, json{{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"}, {"email", account.email}}};
}

Identity::Result Identity::Refresh(const std::string& grantType, const std::string& refreshToken) {
  if (grantType.empty()) return Error(400, "MISSING_GRANT_TYPE");
  if (grantType != "refresh_token") return Error(400, "INVALID_GRANT_TYPE");
  if (refreshToken.empty()) return Error(400, "MISSING_REFRESH_TOKEN");
  std::string uid;
  {
    // The lock covers the lookup and the delete together, so of two requests with the same token
    // only one gets a new pair.
    std::lock_guard lock(dbMutex_);
    std::vector<std::string> row;
    std::string hash = TokenHash(refreshToken);
    if (!Run(db_, "SELECT uid FROM refresh_tokens WHERE hash = ?1", {hash}, &row) || row.empty())
      return Error(400, "INVALID_REFRESH_TOKEN");
    uid = row[0];
    // Renewed on every use: the old token stops working once it has been exchanged.
    if (!Run(db_, "DELETE FROM refresh_tokens WHERE hash = ?1", {hash}) || sqlite3_changes(db_) != 1)
      return Error(400, "INVALID_REFRESH_TOKEN");
  }
  Account account;
  // The old token is already deleted here, so an error from this point on means signing in again
  // with the password.
  if (!FindByUid(uid, &account)) return Error(400, "USER_NOT_FOUND");
  std::string refresh;
  if (!IssueRefreshToken(uid, &refresh)) return Error(500, "INTERNAL_ERROR");
  std::string idToken = IssueIdToken(uid, account.email);
  // access_token and id_token carry the same JWT. The lifetime is sent as a string, as in the
  // other answers.
  return {200, json{{"access_token", idToken},
                    {"expires_in", std::to_string(tokenSeconds_)},
                    {"token_type", "Bearer"},
                    {"refresh_token", refresh},
                    {"id_token", idToken},
                    {"user_id", uid},
                    {"project_id", projectId_}}};
}

// Creates an account with a fixed uid unless the e-mail is already registered, so it can run at
// every start. An existing account is left as it is: its uid and password are not compared with
// the arguments, and *created stays false.
bool Identity::EnsureAccount(const std::string& uid, const std::string& email, const std::string& password,
                             bool* created, std::string* error) {
  *created = false;
  Account existing;
  if (FindByEmail(email, &existing)) return true;
  // Reached only when the e-mail is new, so a match means the uid belongs to someone else; the
  // insert would fail on the primary key with a less helpful message.
  if (FindByUid(uid, &existing)) {
    *error = "uid " + uid + " already belongs to " + existing.email;
    return false;
  }
  if (!ValidEmail(email) || password.size() < 6) {
    *error = "seed account " + email + " needs a valid e-mail and a password of 6 characters or more";
    return false;
  }
  std::string hash;
  if (!HashPassword(password, &hash)) {
    *error = "cannot hash the password of " + email;
    return false;
  }
  // Taken after the slow hash so the database is not blocked meanwhile, and held through
  // sqlite3_errmsg, which reports the connection's latest error.
  std::lock_guard lock(dbMutex_);
  if (!Run(db_, "INSERT INTO accounts (uid, email, password_hash, created_ms) VALUES (?1, ?2, ?3, ?4)",
           {uid, Lower(email), hash, std::to_string(NowMs())})) {
    *error = sqlite3_errmsg(db_);
    return false;
  }
  *created = true;
  return true;
}

}  // namespace server
