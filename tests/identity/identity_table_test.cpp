// One table of identity-service requests, run against the hosted service's emulator and against
// our own server: the app's four requests, their answers' member names and their error messages.
#include "backend_env.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// The service's own host name is the first segment of each path, so one base URL serves all four
// requests and either target can tell the services apart by path.
const char kSignUp[] = "/www.googleapis.com/identitytoolkit/v3/relyingparty/signupNewUser";
const char kSignIn[] = "/www.googleapis.com/identitytoolkit/v3/relyingparty/verifyPassword";
const char kReset[] = "/identitytoolkit.googleapis.com/v1/accounts:sendOobCode";
const char kRefresh[] = "/securetoken.googleapis.com/v1/token";

// Where the requests go. `skip` is set when the target cannot run here, with the reason.
struct Target {
  // Picks the emulatorStatus and emulatorError columns of the table, where a row sets them.
  bool emulator = false;
  std::string baseUrl;
  std::string apiKey;
  // Empty means the target can be used; SetUp turns any other text into a skipped test.
  std::string skip;
};

// The lambda runs once, at the first call, and every later caller gets the same object. A failed
// setup is therefore remembered too: it skips all the cases with the same reason instead of being
// tried again for each.
const Target& TheTarget() {
  static const Target target = [] {
    Target t;
#ifdef IDENTITY_TARGET_EMULATOR
    t.emulator = true;
    const char* file = std::getenv("IDENTITY_EMULATOR_INFO");
    if (!file || !*file) {
      t.skip = "IDENTITY_EMULATOR_INFO is not set: run through ctest (fixture identity_emulator)";
      return t;
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, a parse error gives a discarded value, which is not an object. A
    // file that cannot be opened reads as empty text and ends in the same branch.
    json info = json::parse(text.str(), nullptr, false);
    if (!info.is_object()) {
      t.skip = std::string("the emulator fixture left no readable ") + file;
    } else if (info.contains("unavailable")) {
      t.skip = "identity emulator unavailable on this machine: " + info.value("unavailable", "");
    } else {
      t.baseUrl = info.value("baseUrl", "");
      t.apiKey = info.value("apiKey", "");
    }
#else
    std::string error;
    auto env = backend_test::LoadBackendEnv(&error);
    if (!env) {
      t.skip = error;
    } else {
      t.baseUrl = env->baseUrl;
      t.apiKey = env->apiKey;
    }
#endif
    return t;
  }();
  return target;
}

// Status 0 with a null body stands for no HTTP answer at all; no row expects 0, so a dead server
// fails the status check.
struct Reply {
  int status = 0;
  json body;
};

enum class Key { Good, Missing, Wrong };

// Missing leaves out the whole query parameter, which is a different request from one with an
// empty key.
std::string WithKey(const std::string& path, Key key) {
  if (key == Key::Missing) return path;
  std::string value = key == Key::Good ? TheTarget().apiKey : "AIemReOclWqxZlrQiHveoCvuovjc1847404953";
  return path + "?key=" + value;
}

// Every request of the table goes through here, with a client of its own, so no connection is
// carried from one case to the next. A body that is not JSON becomes a discarded value rather than
// an exception, and the test's is_object check catches it.
Reply Post(const std::string& path, const std::string& body, const std::string& type, Key key) {
  httplib::Client client(TheTarget().baseUrl);
  client.set_read_timeout(60, 0);
  auto res = client.Post(WithKey(path, key), body, type);
  Reply reply;
  if (!res) return reply;
  reply.status = res->status;
  reply.body = json::parse(res->body, nullptr, false);
  return reply;
}

Reply PostJson(const std::string& path, const json& body, Key key = Key::Good) {
  return Post(path, body.dump(), "application/json", key);
}

// Sign-up and sign-in take the same body and differ only in path. An empty password is still sent
// as a member, which is what SignInEmptyPassword relies on.
Reply Credentials(const char* path, const std::string& email, const std::string& password,
                  Key key = Key::Good) {
  return PostJson(path, {{"email", email}, {"password", password}, {"returnSecureToken", true}}, key);
}

// Percent-encodes all but the unreserved characters, since a raw '+' in a form body reads as a
// space and '&' ends the value. For example '+' (0x2B) has high half 2 and low half 11, giving
// "%2B". The loop variable is unsigned so that bytes above 0x7F give an index from 0 to 15 and not
// a negative one.
std::string FormEncode(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Unlike the other three requests this one is sent as a form, so the token must be encoded before
// it is joined to the body.
Reply Refresh(const std::string& refreshToken, Key key = Key::Good) {
  std::string body = "grant_type=refresh_token&refresh_token=" + FormEncode(refreshToken);
  return Post(kRefresh, body, "application/x-www-form-urlencoded", key);
}

// A new address for every use, so reruns against a kept emulator or server never collide.
std::string FreshEmail() {
  // The process id separates test processes running at once, the salt separates runs that are
  // given the same id again, and the counter separates calls within one process. The letters are
  // all lower case, so the result can be compared directly with the address the service keeps.
  static std::atomic<int> counter{0};
  static const unsigned salt = std::random_device{}();
  return "id" + std::to_string(::getpid()) + "x" + std::to_string(salt % 100000) + "n" +
         std::to_string(counter++) + "@example.com";
}

// Takes both Base64 alphabets and stops at the first other character, padding included. Each
// character adds 6 bits and a byte is taken off the top once 8 are waiting: "ey" is 30 and 50, so
// value is 30 * 64 + 50 = 1970 with 12 bits, and 1970 >> 4 = 123 is '{', leaving 4 bits for the
// next byte. Bits left over at the end are dropped.
std::string Base64UrlDecode(const std::string& in) {
  std::string out;
  int bits = 0, value = 0;
  for (char c : in) {
    int d;
    if (c >= 'A' && c <= 'Z') d = c - 'A';
    else if (c >= 'a' && c <= 'z') d = c - 'a' + 26;
    else if (c >= '0' && c <= '9') d = c - '0' + 52;
    else if (c == '-' || c == '+') d = 62;
    else if (c == '_' || c == '/') d = 63;
    else break;
    value = (value << 6) | d;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

// The claims of an ID token, which the database rules see as auth.token.
json Claims(const std::string& jwt) {
  // A JWT is header, payload and signature joined by dots; only the payload between the first two
  // dots is read. With fewer than two dots the result is null, which fails the callers' is_object
  // check.
  size_t a = jwt.find('.');
  size_t b = jwt.find('.', a == std::string::npos ? 0 : a + 1);
  if (a == std::string::npos || b == std::string::npos) return nullptr;
  return json::parse(Base64UrlDecode(jwt.substr(a + 1, b - a - 1)), nullptr, false);
}

// Changes ASCII letters only, whatever the locale; digits, '@' and dots pass through.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

enum class Op { SignUp, SignIn, Reset, Refresh };

// Rows fill this aggregate by position, so a new field belongs at the end with a default, or every
// row shifts. For the same reason a row that sets the emulator columns has to restate
// accountPassword first.
struct IdentityCase {
  const char* name;
  bool account;          // an account is made first with accountPassword
  Op op;
  const char* email;     // "{account}", "{fresh}" or a literal
  const char* secret;    // password, or for a refresh the token: "{password}", "{refresh}", literal
  Key key;
  int status;
  const char* error;     // the exact message; a trailing '*' compares the beginning only
  std::vector<const char*> members;  // the answer's members, on success
  const char* accountPassword = "Secreto123";
  // Where the emulator answers otherwise (0 / null: as above).
  int emulatorStatus = 0;
  // Tested as a pointer, so "" is an override meaning no message, while null falls back to error.
  const char* emulatorError = nullptr;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

// The final '*' is not part of the message: it makes ExpectMessage compare only the text before
// it.
const char kHostedMissingKey[] =
    "Method doesn't allow unregistered callers (callers without established identity).*";
const char kEmulatorMissingKey[] = "The request is missing a valid API key.";
const char kWrongKey[] = "API key not valid. Please pass a valid API key.";

// These lists must stay above kCases, whose rows copy them during start-up; within one source file
// such objects are initialised in order of definition.
const std::vector<const char*> kSignUpMembers = {"localId", "email", "idToken", "refreshToken", "expiresIn"};
const std::vector<const char*> kSignInMembers = {"idToken", "email", "refreshToken", "expiresIn", "localId", "registered"};
// The refresh answer spells its members with underscores, unlike the sign-up and sign-in answers.
const std::vector<const char*> kRefreshMembers = {"id_token", "refresh_token", "expires_in", "token_type", "user_id"};

// The two targets part only in the last rows. For SignInWrongKey our server must give 400 with
// kWrongKey, while the emulator must give 200. For the missing-key rows emulatorStatus is 0, so
// both must give 403 and only the message differs.
const IdentityCase kCases[] = {
    {"SignUp", false, Op::SignUp, "{fresh}", "Secreto123", Key::Good, 200, "", kSignUpMembers},
    {"SignUpTakenEmail", true, Op::SignUp, "{account}", "OtraClave99", Key::Good, 400, "EMAIL_EXISTS", {}},
    {"SignUpWeakPassword", false, Op::SignUp, "{fresh}", "abc", Key::Good, 400,
     "WEAK_PASSWORD : Password should be at least 6 characters", {}},
    {"SignUpBadEmail", false, Op::SignUp, "no-es-un-email", "Secreto123", Key::Good, 400, "INVALID_EMAIL", {}},
    {"SignIn", true, Op::SignIn, "{account}", "{password}", Key::Good, 200, "", kSignInMembers},
    {"SignInQuoteAndBackslash", true, Op::SignIn, "{account}", "{password}", Key::Good, 200, "",
     kSignInMembers, "co\"mi\\lla1"},
    {"SignInWrongPassword", true, Op::SignIn, "{account}", "Incorrecta1", Key::Good, 400, "INVALID_PASSWORD", {}},
    {"SignUpCapitalEmail", false, Op::SignUp, "{Fresh}", "Secreto123", Key::Good, 200, "", kSignUpMembers},
    {"SignInCapitalEmail", true, Op::SignIn, "{Account}", "{password}", Key::Good, 200, "", kSignInMembers},
    {"SignInBadEmail", false, Op::SignIn, "no-es-un-email", "Secreto123", Key::Good, 400, "INVALID_EMAIL", {}},
    {"SignInUnknownEmail", false, Op::SignIn, "{fresh}", "Secreto123", Key::Good, 400, "EMAIL_NOT_FOUND", {}},
    {"SignInEmptyPassword", true, Op::SignIn, "{account}", "", Key::Good, 400, "MISSING_PASSWORD", {}},
    {"PasswordReset", true, Op::Reset, "{account}", "", Key::Good, 200, "", {"email"}},
    {"PasswordResetUnknownEmail", false, Op::Reset, "{fresh}", "", Key::Good, 400, "EMAIL_NOT_FOUND", {}},
    {"Refresh", true, Op::Refresh, "", "{refresh}", Key::Good, 200, "", kRefreshMembers},
    {"RefreshBadToken", false, Op::Refresh, "", "no-es-un-token", Key::Good, 400, "INVALID_REFRESH_TOKEN", {}},
    {"RefreshEmptyToken", false, Op::Refresh, "", "", Key::Good, 400, "MISSING_REFRESH_TOKEN", {}},
    {"SignUpMissingKey", false, Op::SignUp, "{fresh}", "Secreto123", Key::Missing, 403, kHostedMissingKey, {},
     "Secreto123", 0, kEmulatorMissingKey},
    {"RefreshMissingKey", true, Op::Refresh, "", "{refresh}", Key::Missing, 403, kHostedMissingKey, {},
     "Secreto123", 0, kEmulatorMissingKey},
    // The emulator takes any key at all; the hosted service and our server refuse a wrong one.
    {"SignInWrongKey", true, Op::SignIn, "{account}", "{password}", Key::Wrong, 400, kWrongKey, {},
     "Secreto123", 200, ""},
};

class IdentityTable : public testing::TestWithParam<IdentityCase> {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so nothing is posted to an empty base URL.
    if (!TheTarget().skip.empty()) GTEST_SKIP() << TheTarget().skip;
  }
};

// Searching backwards from position 0 can match only at the start, so a result of 0 means the
// message begins with the expected text.
void ExpectMessage(const std::string& actual, const std::string& expected) {
  if (!expected.empty() && expected.back() == '*')
    EXPECT_EQ(actual.rfind(expected.substr(0, expected.size() - 1), 0), 0u) << actual;
  else
    EXPECT_EQ(actual, expected);
}

// Each case makes its own account if it needs one, fills the placeholders, sends one request and
// checks the status first. An error answer is then checked for its shape and message; a success is
// checked for its members and then for values that must agree with the account.
TEST_P(IdentityTable, AnswersAsTheHostedService) {
  const IdentityCase& c = GetParam();
  const bool emulator = TheTarget().emulator;
  const int status = emulator && c.emulatorStatus ? c.emulatorStatus : c.status;
  const std::string message = emulator && c.emulatorError ? c.emulatorError : c.error;

  std::string accountEmail, accountUid, refreshToken;
  if (c.account) {
    accountEmail = FreshEmail();
    Reply made = Credentials(kSignUp, accountEmail, c.accountPassword);
    // Stops here if the account could not be made, since the checks below would otherwise compare
    // with an empty address and id.
    ASSERT_EQ(made.status, 200) << made.body.dump();
    accountUid = made.body.value("localId", "");
    refreshToken = made.body.value("refreshToken", "");
  }
  // Capitalised, the placeholder asks for the address in capitals: the service keeps it lower.
  auto fill = [&](const std::string& text) {
    if (text == "{account}") return accountEmail;
    if (text == "{Account}") return Upper(accountEmail);
    if (text == "{fresh}") return FreshEmail();
    if (text == "{Fresh}") return Upper(FreshEmail());
    // Converted explicitly because all the lambda's returns must have one type for it to be
    // deduced.
    if (text == "{password}") return std::string(c.accountPassword);
    if (text == "{refresh}") return refreshToken;
    return text;
  };
  // Filled once and kept: "{fresh}" gives another address on each call, and the sign-up checks
  // need the one that was sent.
  const std::string email = fill(c.email);
  const std::string secret = fill(c.secret);

  Reply reply;
  switch (c.op) {
    case Op::SignUp: reply = Credentials(kSignUp, email, secret, c.key); break;
    case Op::SignIn: reply = Credentials(kSignIn, email, secret, c.key); break;
    case Op::Reset: reply = PostJson(kReset, {{"requestType", "PASSWORD_RESET"}, {"email", email}}, c.key); break;
    case Op::Refresh: reply = Refresh(secret, c.key); break;
  }
  ASSERT_EQ(reply.status, status) << reply.body.dump();
  ASSERT_TRUE(reply.body.is_object()) << "the answer is not a JSON object";

  if (status >= 400) {
    // {"error": {"code": 400, "message": "EMAIL_EXISTS", "errors": [{"message": ...}, ...]}}
    const json& error = reply.body["error"];
    // Indexing a missing "error" member yields null, so an answer without one fails here with its
    // text printed.
    ASSERT_TRUE(error.is_object()) << reply.body.dump();
    EXPECT_EQ(error.value("code", 0), status);
    ExpectMessage(error.value("message", ""), message);
    // The table's errors are 400 and 403, and they differ in form: a 400 repeats its message in
    // the first entry of "errors", while a 403 is checked for a status word instead.
    if (status == 400) {
      ASSERT_TRUE(error["errors"].is_array() && !error["errors"].empty()) << reply.body.dump();
      EXPECT_EQ(error["errors"][0].value("message", ""), error.value("message", ""));
    } else {
      EXPECT_EQ(error.value("status", ""), "PERMISSION_DENIED");
    }
    return;
  }

  std::vector<const char*> members = c.members;
  if (c.op == Op::SignIn && members.empty()) members = kSignInMembers;  // the emulator's lax key
  for (const char* member : members) {
    ASSERT_TRUE(reply.body.contains(member)) << member << " missing in " << reply.body.dump();
    // "registered" is the one boolean; all the others must be text that is not empty, even the
    // lifetime in expiresIn.
    if (std::string(member) == "registered")
      EXPECT_EQ(reply.body[member], true);
    else
      EXPECT_TRUE(reply.body[member].is_string() && !reply.body[member].get<std::string>().empty()) << member;
  }
  switch (c.op) {
    case Op::SignUp: {
      // In SignUpCapitalEmail the address went out in capitals, so the answer and the token's
      // claim must both hold the lower-case form.
      EXPECT_EQ(reply.body["email"], Lower(email));
      json claims = Claims(reply.body["idToken"]);
      ASSERT_TRUE(claims.is_object()) << "the ID token is not a JWT";
      EXPECT_EQ(claims.value("sub", ""), reply.body["localId"]);
      EXPECT_EQ(claims.value("user_id", ""), reply.body["localId"]);
      EXPECT_EQ(claims.value("email", ""), Lower(email));
      break;
    }
    case Op::SignIn:
      // The id must be the one given at sign-up, which shows that the capitalised address in
      // SignInCapitalEmail reaches the same account and not a second one.
      EXPECT_EQ(reply.body["localId"], accountUid);
      EXPECT_EQ(reply.body["email"], accountEmail);
      break;
    case Op::Reset:
      EXPECT_EQ(reply.body["email"], accountEmail);
      break;
    case Op::Refresh: {
      EXPECT_EQ(reply.body["user_id"], accountUid);
      EXPECT_EQ(reply.body["token_type"], "Bearer");
      json claims = Claims(reply.body["id_token"]);
      ASSERT_TRUE(claims.is_object()) << "the ID token is not a JWT";
      // Ties the new token to the account made at the start, not merely to the user_id in the same
      // answer.
      EXPECT_EQ(claims.value("sub", ""), accountUid);
      // The new refresh token works in its turn.
      Reply again = Refresh(reply.body["refresh_token"]);
      EXPECT_EQ(again.status, 200) << again.body.dump();
      break;
    }
  }
}

// The row's name becomes the last part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Identity, IdentityTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<IdentityCase>& info) { return std::string(info.param.name); });

}  // namespace
