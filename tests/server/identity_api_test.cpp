// The identity endpoints: answers, hosted error messages, tokens that the database accepts.
#include "server_process.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

namespace backend_test {
namespace {

using Json = nlohmann::ordered_json;
// The host name is the first path segment and the trailing slash is part of the constant, so an
// endpoint name is appended directly: kAccount + "verifyPassword" + kKey.
const std::string kAccount = "/www.googleapis.com/identitytoolkit/v3/relyingparty/";
// Starts with the question mark, so it must come right after the path, and a further query
// parameter would need an ampersand.
const std::string kKey = std::string("?key=") + ServerProcess::kApiKey;

class IdentityTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = MakeTempDir();
    server_ = new ServerProcess();
    ASSERT_TRUE(server_->Start(dir_));
  }
  // The server is stopped before its folder is removed, because it keeps its databases and outbox
  // there.
  static void TearDownTestSuite() {
    server_->Stop();
    delete server_;
    std::filesystem::remove_all(dir_);
  }
  Reply Post(const std::string& target, const Json& body) {
    auto c = server_->Client();
    return Send(c, "POST", target, body.dump());
  }
  // Returns the reply unchecked, so a test that depends on the account must assert status 200
  // itself.
  Reply SignUp(const std::string& email, const std::string& password) {
    return Post(kAccount + "signupNewUser" + kKey,
                {{"email", email}, {"password", password}, {"returnSecureToken", true}});
  }
  // The token endpoint takes a URL-encoded form instead of JSON, so this does not go through Post.
  // Without a response it returns a default Reply instead of dereferencing an empty result.
  Reply Refresh(const std::string& token) {
    auto c = server_->Client();
    httplib::Params form{{"grant_type", "refresh_token"}, {"refresh_token", token}};
    auto r = c.Post(("/securetoken.googleapis.com/v1/token" + kKey).c_str(), form);
    return r ? Reply{r->status, r->body} : Reply{};
  }
  // Expects the identity endpoints' error shape, where "error" is an object with a "message". An
  // answer without "error" gives an empty string, so an unexpected success shows up as a mismatch
  // in the comparison. An "error" that is a plain string, as the database endpoints send, would
  // make value() throw.
  static std::string ErrorMessage(const Reply& r) {
    Json j = r.json();
    return j.is_object() && j.contains("error") ? j["error"].value("message", "") : "";
  }
  // Decodes the middle part of a header.payload.signature token without verifying the signature;
  // whether a token is accepted is tested by sending it to the server.
  static Json Claims(const std::string& jwt) {
    // The payload lies between the first and last dot: in "aa.bbb.cc" a is 2 and b is 6, so three
    // characters are taken from position 3.
    auto a = jwt.find('.'), b = jwt.rfind('.');
    std::string part = jwt.substr(a + 1, b - a - 1);
    // Base64 yields fewer bytes than it has characters, so the input length is always enough room.
    // Eight characters decode to six bytes, and the resize below cuts the unused two.
    std::string out(part.size(), '\0');
    size_t size = 0;
    sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), part.data(), part.size(), nullptr,
                      &size, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(size);
    return Json::parse(out, nullptr, false);
  }

  // Static because GoogleTest builds a new fixture object for each test, while the server must
  // outlive them all.
  static inline ServerProcess* server_ = nullptr;
  static inline std::string dir_;
};

// Follows one account through sign-up, sign-in, a database write and a refresh. The localId from
// sign-up is the reference: each later reply and token must name the same user.
TEST_F(IdentityTest, SignUpSignInAndRefreshGiveTokensTheDatabaseAccepts) {
  Reply up = SignUp("ana@example.com", "secreto1");
  ASSERT_EQ(up.status, 200) << up.body;
  Json u = up.json();
  for (const char* member : {"idToken", "email", "refreshToken", "expiresIn", "localId"})
    EXPECT_TRUE(u.contains(member)) << member;
  std::string uid = u["localId"];
  Json claims = Claims(u["idToken"]);
  EXPECT_EQ(claims["user_id"], uid);
  EXPECT_EQ(claims["sub"], uid);
  EXPECT_GT(claims["exp"].get<int64_t>(), claims["iat"].get<int64_t>());

  Reply in = Post(kAccount + "verifyPassword" + kKey,
                  {{"email", "ana@example.com"}, {"password", "secreto1"}, {"returnSecureToken", true}});
  ASSERT_EQ(in.status, 200) << in.body;
  EXPECT_EQ(in.json()["localId"], uid);
  EXPECT_EQ(in.json()["registered"], true);

  auto c = server_->Client();
  // The path holds the user's own uid because a token opens only its owner's private node, and the
  // token travels as a query parameter. This one comes from the sign-in, not from the sign-up.
  std::string mine = "/private/" + uid + "/data.json?auth=" + in.json()["idToken"].get<std::string>();
  EXPECT_EQ(Send(c, "PUT", mine, "\"hola\"").status, 200);
  EXPECT_EQ(Send(c, "GET", mine).body, "\"hola\"");

  Reply r1 = Refresh(in.json()["refreshToken"]);
  ASSERT_EQ(r1.status, 200) << r1.body;
  // The refresh reply spells its members user_id, id_token and refresh_token, unlike the localId,
  // idToken and refreshToken of the sign-in reply.
  Json fresh = r1.json();
  EXPECT_EQ(fresh["user_id"], uid);
  EXPECT_NE(fresh["refresh_token"], in.json()["refreshToken"]);
  EXPECT_EQ(Claims(fresh["id_token"])["sub"], uid);
  // A refresh token works once: it is renewed on every refresh.
  EXPECT_EQ(ErrorMessage(Refresh(in.json()["refreshToken"])), "INVALID_REFRESH_TOKEN");
  // Runs after the replay of the spent token, so it also shows that the replay did not cancel the
  // renewed one.
  EXPECT_EQ(Refresh(fresh["refresh_token"]).status, 200);
}

TEST_F(IdentityTest, HostedErrorMessages) {
  // Must come before the table: the EMAIL_EXISTS and INVALID_PASSWORD cases need this account.
  ASSERT_EQ(SignUp("taken@example.com", "secreto1").status, 200);
  struct Case {
    std::string endpoint;
    // Kept as Json, not as two strings, so that cases can send an array as the whole body, a
    // number as the email or an object as the email. They get three different messages:
    // INVALID_JSON, MISSING_EMAIL and INVALID_EMAIL.
    Json body;
    std::string message;
  } cases[] = {
      {"signupNewUser", {{"email", "taken@example.com"}, {"password", "otro123"}}, "EMAIL_EXISTS"},
      {"signupNewUser", {{"email", "TAKEN@example.com"}, {"password", "otro123"}}, "EMAIL_EXISTS"},
      {"signupNewUser", {{"email", "nuevo@example.com"}, {"password", "123"}},
       "WEAK_PASSWORD : Password should be at least 6 characters"},
      {"signupNewUser", {{"email", "sin-arroba"}, {"password", "secreto1"}}, "INVALID_EMAIL"},
      {"verifyPassword", {{"email", "nadie@example.com"}, {"password", "secreto1"}}, "EMAIL_NOT_FOUND"},
      {"verifyPassword", {{"email", "taken@example.com"}, {"password", "equivocada"}}, "INVALID_PASSWORD"},
      {"signupNewUser", Json::array({"taken@example.com"}), "INVALID_JSON"},
      {"signupNewUser", {{"email", 5}, {"password", true}}, "MISSING_EMAIL"},
      {"verifyPassword", {{"email", {{"$gt", ""}}}, {"password", "x"}}, "INVALID_EMAIL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endpoint + " " + c.body.dump());
    Reply r = Post(kAccount + c.endpoint + kKey, c.body);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(ErrorMessage(r), c.message);
    // The status is repeated inside the error object, and both must agree.
    EXPECT_EQ(r.json()["error"]["code"], 400);
  }
  EXPECT_EQ(ErrorMessage(Refresh("made-up")), "INVALID_REFRESH_TOKEN");
  // A missing key and a wrong key are told apart: 403 for the first, 400 with a message for the
  // second.
  Reply noKey = Post(kAccount + "signupNewUser", {{"email", "k@example.com"}, {"password", "secreto1"}});
  EXPECT_EQ(noKey.status, 403);
  Reply badKey = Post(kAccount + "signupNewUser?key=wrong", {{"email", "k@example.com"}, {"password", "secreto1"}});
  EXPECT_EQ(badKey.status, 400);
  EXPECT_EQ(ErrorMessage(badKey), "API key not valid. Please pass a valid API key.");
}

TEST_F(IdentityTest, PasswordResetGoesToTheOutboxAndSecretsStayPrivate) {
  ASSERT_EQ(SignUp("olvido@example.com", "secreto1").status, 200);
  Reply r = Post("/identitytoolkit.googleapis.com/v1/accounts:sendOobCode" + kKey,
                 {{"requestType", "PASSWORD_RESET"}, {"email", "olvido@example.com"}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.json()["email"], "olvido@example.com");
  // Read only after the reply has arrived. The outbox holds one JSON object per line with new ones
  // at the end, so the last line is this test's request.
  std::ifstream outbox(dir_ + "/outbox.jsonl");
  std::string line, last;
  while (std::getline(outbox, line)) last = line;
  Json entry = Json::parse(last, nullptr, false);
  EXPECT_EQ(entry["email"], "olvido@example.com");
  EXPECT_EQ(entry["requestType"], "PASSWORD_RESET");
  EXPECT_EQ(ErrorMessage(Post("/identitytoolkit.googleapis.com/v1/accounts:sendOobCode" + kKey,
                              {{"requestType", "PASSWORD_RESET"}, {"email", "nadie@example.com"}})),
            "EMAIL_NOT_FOUND");
  for (const char* file : {"token-signing.key", "outbox.jsonl", "identity.sqlite", "database.sqlite"}) {
    struct stat st {};
    ASSERT_EQ(::stat((dir_ + "/" + file).c_str(), &st), 0) << file;
    // The mask drops the file type bits that st_mode also carries; 0600 leaves read and write to
    // the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
  // The password is not kept in the clear anywhere in the data folder.
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    // Opened as binary because the databases are not text. The iterator lists only the top level
    // of the folder.
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("secreto1"), std::string::npos) << entry.path();
  }
}

// The target is always the first user's node; the requests carry the second user's valid token, an
// altered copy of it, and no token at all.
TEST_F(IdentityTest, ForgedOrForeignTokensAreRefused) {
  Reply a = SignUp("uno@example.com", "secreto1");
  Reply b = SignUp("dos@example.com", "secreto2");
  ASSERT_EQ(a.status, 200);
  ASSERT_EQ(b.status, 200);
  std::string uidA = a.json()["localId"];
  std::string tokenB = b.json()["idToken"];
  std::string forged = tokenB;
  // Flips the lowest bit of the signature's third character, so 'b' becomes 'c'. The last
  // character is avoided because in unpadded base64 some of its bits may carry no data.
  forged[forged.rfind('.') + 3] ^= 1;
  auto c = server_->Client();
  EXPECT_EQ(Send(c, "PUT", "/private/" + uidA + ".json?auth=" + tokenB, "1").status, 401);
  EXPECT_EQ(Send(c, "PUT", "/private/" + uidA + ".json?auth=" + forged, "1").status, 401);
  EXPECT_EQ(Send(c, "PUT", "/private/" + uidA + ".json", "1").status, 401);
}

}  // namespace
}  // namespace backend_test

namespace backend_test {
namespace {

// A server of its own with small throttle bounds, so a test can reach them in a few requests.
class ThrottleTest : public ::testing::Test {
 protected:
  // Each test gets a fresh server and folder, so no failure counts carry over. The settings file
  // lies beside the data folder, not in it, and therefore needs its own removal in TearDown.
  void SetUp() override {
    dir_ = MakeTempDir();
    settings_ = dir_ + ".settings.json";
    // The tests repeat these numbers in their loops, sleep and size check, so they must change
    // together. The temporary stream is closed at the end of this statement, which puts the text
    // on disk before the server starts.
    std::ofstream(settings_) << R"({"projectId": "historias-local", "signInFailuresPerAccount": 3,
        "signInFailuresPerAddress": 8, "resetsPerAccount": 2, "throttleLockSeconds": 2, "outboxBytes": 600})";
    ASSERT_TRUE(server_.Start(dir_, {"--settings", settings_}));
  }
  void TearDown() override {
    server_.Stop();
    std::filesystem::remove_all(dir_);
    std::filesystem::remove(settings_);
  }
  // Posts from any loopback address, with the raw connection (the client library binds none).
  Reply Post(const std::string& endpoint, const Json& body, const char* from = "127.0.0.1") {
    RawConnection c(server_.port(), from);
    std::string text = body.dump();
    // The key is appended here, so callers pass the bare endpoint, unlike with the Post of
    // IdentityTest.
    c.Write("POST " + endpoint + kKey + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
            std::to_string(text.size()) + "\r\n\r\n" + text);
    return c.ReadResponse(30);
  }
  // Folds a sign-in into one string: "OK", the error message, or the raw body when there is no
  // error object. Tests match the lock message with rfind(text, 0) == 0, which holds only when the
  // answer begins with that text.
  std::string SignIn(const std::string& email, const std::string& password, const char* from = "127.0.0.1") {
    Reply r = Post(kAccount + "verifyPassword", {{"email", email}, {"password", password}}, from);
    if (r.status == 200) return "OK";
    Json j = r.json();
    return j.is_object() && j.contains("error") ? j["error"].value("message", "") : r.body;
  }

  ServerProcess server_;
  std::string dir_, settings_;
};

TEST_F(ThrottleTest, RepeatedWrongPasswordsLockTheAccountForAWhile) {
  for (const char* email : {"guess@example.com", "other@example.com"})
    ASSERT_EQ(Post(kAccount + "signupNewUser", {{"email", email}, {"password", "secreto1"}}).status, 200);
  // The third failure reaches the bound but still answers INVALID_PASSWORD; the lock shows from
  // the next attempt. Three failures are below the address bound of 8, so it is the account that
  // is locked.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SignIn("guess@example.com", "wrong" + std::to_string(i)), "INVALID_PASSWORD");
  // Locked: even the right password is refused, and no hash is computed for a guess.
  EXPECT_EQ(SignIn("guess@example.com", "secreto1").rfind("TOO_MANY_ATTEMPTS_TRY_LATER", 0), 0u);
  // The count belongs to the account, not to the spelling of the address: capitals do not get
  // round the lock.
  EXPECT_EQ(SignIn("GUESS@example.com", "wrong").rfind("TOO_MANY_ATTEMPTS_TRY_LATER", 0), 0u);
  EXPECT_EQ(SignIn("other@example.com", "secreto1"), "OK");  // other accounts are not affected
  // Starts after the last refused attempt and outlasts the two-second lock by 200 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(2200));
  EXPECT_EQ(SignIn("guess@example.com", "secreto1"), "OK");
  // A good sign-in starts the count again.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(SignIn("guess@example.com", "wrong"), "INVALID_PASSWORD");
  EXPECT_EQ(SignIn("guess@example.com", "secreto1"), "OK");
  EXPECT_EQ(SignIn("guess@example.com", "wrong"), "INVALID_PASSWORD");
}

TEST_F(ThrottleTest, ManyFailuresFromOneAddressLockThatAddress) {
  ASSERT_EQ(Post(kAccount + "signupNewUser", {{"email", "real@example.com"}, {"password", "secreto1"}}).status, 200);
  // A different unknown name each time keeps every account at one failure, so only the address
  // reaches its bound of 8. Attempts on accounts that do not exist count too.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(SignIn("nobody" + std::to_string(i) + "@example.com", "secreto1"), "EMAIL_NOT_FOUND");
  EXPECT_EQ(SignIn("real@example.com", "secreto1").rfind("TOO_MANY_ATTEMPTS_TRY_LATER", 0), 0u);
  // The same account and password work from another loopback address, so the account itself was
  // not locked.
  EXPECT_EQ(SignIn("real@example.com", "secreto1", "127.0.0.2"), "OK");
}

TEST_F(ThrottleTest, PasswordResetsAreLimitedAndTheOutboxStaysBounded) {
  // Twelve accounts with one reset each stay under the per-account bound of 2 while filling the
  // outbox past its 600 bytes. The resets alternate between two source addresses, six from each.
  for (int i = 0; i < 12; ++i) {
    std::string email = "olvido" + std::to_string(i) + "@example.com";
    ASSERT_EQ(Post(kAccount + "signupNewUser", {{"email", email}, {"password", "secreto1"}}).status, 200);
    ASSERT_EQ(Post("/identitytoolkit.googleapis.com/v1/accounts:sendOobCode",
                   {{"requestType", "PASSWORD_RESET"}, {"email", email}}, i % 2 ? "127.0.0.3" : "127.0.0.4")
                  .status,
              200);
  }
  Json reset = {{"requestType", "PASSWORD_RESET"}, {"email", "olvido0@example.com"}};
  // This account had its first reset when i was 0, so this is the second, still allowed, and the
  // next one is refused.
  EXPECT_EQ(Post("/identitytoolkit.googleapis.com/v1/accounts:sendOobCode", reset, "127.0.0.5").status, 200);
  Reply flood = Post("/identitytoolkit.googleapis.com/v1/accounts:sendOobCode", reset, "127.0.0.5");
  EXPECT_EQ(flood.json()["error"]["message"], "TOO_MANY_ATTEMPTS_TRY_LATER");
  size_t total = 0;
  std::string newest;
  for (const char* name : {"outbox.jsonl", "outbox.jsonl.1"}) {
    std::string file = dir_ + "/" + name;
    // Both files must exist, which shows that the outbox was rotated during the loop.
    ASSERT_TRUE(std::filesystem::exists(file)) << name;
    total += std::filesystem::file_size(file);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  // Two files of 600 bytes plus 200 of slack make 1400 bytes at most.
  EXPECT_LE(total, 2 * 600u + 200);
  std::ifstream outbox(dir_ + "/outbox.jsonl");
  for (std::string line; std::getline(outbox, line);) newest = line;
  // The newest entry is in the current file, not in the rotated one.
  EXPECT_EQ(Json::parse(newest, nullptr, false)["email"], "olvido0@example.com");
}

}  // namespace
}  // namespace backend_test
