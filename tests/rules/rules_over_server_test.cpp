// The shipped rules as our server enforces them, over loopback: the shared backend fixture runs
// with server/database.rules.json and server/seed.json.
#include "backend_env.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;

const char kPrivateTheme[] = "-NhHistoriasPrivadas";
const char kTheme[] = "-NhQ3xPlaya00000000A";

// The status stays 0 when no answer arrives, so a dead connection cannot pass for an expected 401.
struct Reply {
  int status = 0;
  json body;
};

// The process id and the salt keep runs against the same database apart, and the counter keeps
// calls within a run apart. The letters between stop the numbers from running together: "f" may
// give f4711x52n0 and then f4711x52n1.
std::string Unique(const std::string& stem) {
  static std::atomic<int> counter{0};
  static const unsigned salt = std::random_device{}() % 1000000;
  return stem + std::to_string(::getpid()) + "x" + std::to_string(salt) + "n" + std::to_string(counter++);
}

std::string Encode(const std::string& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The byte has to be unsigned: a negative char would be undefined in isalnum and would index
  // outside the table of digits after the shift.
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high four bits come first, then the low four: '=' is 0x3D and becomes %3D. Letters
      // outside ASCII are encoded byte by byte.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// A file that cannot be opened gives an empty string, which the caller's parse turns into a
// discarded value instead of an exception.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class RulesOverServer : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto env = backend_test::LoadBackendEnv(&error);
    // The skip returns from SetUp and keeps the test body from running, so the tests can rely on
    // env_ being filled.
    if (!env) GTEST_SKIP() << error;
    env_ = *env;
  }

  Reply Send(const std::string& method, const std::string& path, const std::string& token,
             const json& body = nullptr, const std::string& query = "") {
    // Each call has a client of its own, which lets several threads use Send at once; they share
    // only env_, which is read and not changed.
    httplib::Client client(env_.baseUrl);
    std::string target = path + ".json?" + query;
    // An empty token leaves auth out altogether, which is how a signed-out caller is played. The
    // query has to arrive encoded, since only the token is encoded here: "x=1" and token "t" on /a
    // give /a.json?x=1&auth=t.
    if (!token.empty()) target += (query.empty() ? "" : "&") + std::string("auth=") + Encode(token);
    httplib::Result res = method == "GET"     ? client.Get(target)
                          : method == "PUT"   ? client.Put(target, body.dump(), "application/json")
                          : method == "POST"  ? client.Post(target, body.dump(), "application/json")
                          : method == "PATCH" ? client.Patch(target, body.dump(), "application/json")
                                              : client.Delete(target);
    Reply reply;
    if (res) {
      reply.status = res->status;
      // Exceptions are off, so a body that is not JSON still leaves the status to be checked.
      reply.body = json::parse(res->body, nullptr, false);
    }
    return reply;
  }

  // Signs up (or in, for a seeded account) and returns {uid, idToken}.
  std::pair<std::string, std::string> Account(const std::string& email, const std::string& password,
                                              bool existing = false) {
    httplib::Client client(env_.baseUrl);
    // The path begins with a host name, but the request goes to env_.baseUrl like all the others.
    std::string path = std::string("/www.googleapis.com/identitytoolkit/v3/relyingparty/") +
                       (existing ? "verifyPassword" : "signupNewUser") + "?key=" + env_.apiKey;
    json body = {{"email", email}, {"password", password}, {"returnSecureToken", true}};
    auto res = client.Post(path, body.dump(), "application/json");
    // A refusal gives two empty strings, which is why the tests assert that the token is not empty
    // before going on.
    if (!res || res->status != 200) return {};
    json answer = json::parse(res->body, nullptr, false);
    return {answer.value("localId", ""), answer.value("idToken", "")};
  }

  std::pair<std::string, std::string> NewUser() { return Account(Unique("rules") + "@example.com", "Secreto123"); }

  // The userID is what the owner's query filters on, and likes starts at 0 so that the counts
  // expected below can be worked out from it.
  static json Film(const std::string& uid) {
    return {{"thumb", "iVBORw0KGgo="}, {"name", "Mi historia"}, {"userID", uid}, {"likes", 0}, {"speed", 1}};
  }

  backend_test::BackendEnv env_;
};

TEST_F(RulesOverServer, UnsharedStoriesAreListedOnlyByTheirOwnersQuery) {
  auto [owner, ownerToken] = NewUser();
  auto [other, otherToken] = NewUser();
  ASSERT_FALSE(ownerToken.empty() || otherToken.empty());
  std::string film = Unique("p");
  std::string node = std::string("/historias/mdata/") + kPrivateTheme;
  ASSERT_EQ(Send("PUT", node + "/" + film, ownerToken, Film(owner)).status, 200);

  // The values of orderBy and equalTo are JSON, so the quotation marks belong to them and are
  // encoded along with the text.
  std::string mine = "orderBy=" + Encode("\"userID\"") + "&equalTo=" + Encode("\"" + owner + "\"");
  Reply listed = Send("GET", node, ownerToken, nullptr, mine);
  ASSERT_EQ(listed.status, 200);
  EXPECT_TRUE(listed.body.contains(film));
  EXPECT_EQ(Send("GET", node, "", nullptr, mine).status, 401);
  // The query is the one that just succeeded, sent by another user: it has to name the caller, not
  // merely some owner.
  EXPECT_EQ(Send("GET", node, otherToken, nullptr, mine).status, 401);
  EXPECT_EQ(Send("GET", node, "").status, 401);
  // A single record stays readable by its id, as the player reads its like count.
  EXPECT_EQ(Send("GET", node + "/" + film + "/likes", "").status, 200);
}

TEST_F(RulesOverServer, ALikeIsOnePerChildAndComesWithItsRecord) {
  auto [owner, ownerToken] = NewUser();
  auto [fan, fanToken] = NewUser();
  auto [other, otherToken] = NewUser();
  ASSERT_FALSE(ownerToken.empty() || fanToken.empty() || otherToken.empty());
  for (const auto& [uid, token] : {std::pair{fan, fanToken}, std::pair{other, otherToken}})
    ASSERT_EQ(Send("PUT", "/usuarios/" + uid, token, {{"username", "Fan"}, {"uid", uid}}).status, 200);
  std::string id = Unique("f");
  std::string record = std::string("/historias/mdata/") + kTheme + "/" + id;
  ASSERT_EQ(Send("PUT", record, ownerToken, Film(owner)).status, 200);
  // The keys are paths from the root, so the count and the child's record travel in one update and
  // are accepted or refused together.
  auto like = [&](const std::string& uid, json count) {
    return json{{"historias/mdata/" + std::string(kTheme) + "/" + id + "/likes", count},
                {"usuarios/" + uid + "/likes/" + id, ""}};
  };
  // The server adds 1 to the number it holds, so the sender need not know the current count.
  json increment = {{".sv", {{"increment", 1}}}};

  EXPECT_EQ(Send("PATCH", record, fanToken, {{"likes", increment}}).status, 401);  // no record
  EXPECT_EQ(Send("PATCH", "/", fanToken, like(fan, increment)).status, 200);
  EXPECT_EQ(Send("PATCH", "/", fanToken, like(fan, increment)).status, 401);  // liked before
  EXPECT_EQ(Send("PATCH", "/", otherToken, like(other, 3)).status, 401);      // by 2
  // The step from 1 to 2 would be right here; what is wrong is that the record goes under another
  // user.
  EXPECT_EQ(Send("PATCH", "/", otherToken, like(fan, 2)).status, 401);        // into another's set
  EXPECT_EQ(Send("PATCH", "/", "", like(other, 2)).status, 401);
  EXPECT_EQ(Send("PATCH", record, fanToken, {{"name", "Robada"}}).status, 401);
  EXPECT_EQ(Send("PATCH", record, ownerToken, {{"likes", 5}}).status, 401);  // the owner cannot inflate
  EXPECT_EQ(Send("PATCH", "/", otherToken, like(other, 2)).status, 200);
  EXPECT_EQ(Send("GET", record + "/likes", "").body, json(2));
  EXPECT_EQ(Send("GET", "/usuarios/" + fan + "/likes", fanToken).body, json({{id, ""}}));
  // A like stays the child's for good: no way of taking the record back to like once more.
  EXPECT_EQ(Send("DELETE", "/usuarios/" + fan + "/likes/" + id, fanToken).status, 401);
  // A null inside an update deletes that path, so this is the previous attempt in another form.
  // The empty object and the whole record below would drop the likes as well, by replacing what
  // holds them.
  EXPECT_EQ(Send("PATCH", "/", fanToken, {{"usuarios/" + fan + "/likes/" + id, nullptr}}).status, 401);
  EXPECT_EQ(Send("PUT", "/usuarios/" + fan + "/likes", fanToken, json::object()).status, 401);
  EXPECT_EQ(Send("PUT", "/usuarios/" + fan, fanToken, {{"username", "Fan"}, {"uid", fan}}).status, 401);
  EXPECT_EQ(Send("DELETE", "/usuarios/" + fan, fanToken).status, 401);
  EXPECT_EQ(Send("PATCH", "/", fanToken, like(fan, increment)).status, 401);
  // Writing the entry that is already there changes nothing and is accepted, but without a count
  // beside it the total stays at 2.
  EXPECT_EQ(Send("PATCH", "/usuarios/" + fan + "/likes", fanToken, {{id, ""}}).status, 200);  // the same again
  EXPECT_EQ(Send("GET", record + "/likes", "").body, json(2));
  // The owner's save keeps the count or resets it; only the owner deletes the film.
  EXPECT_EQ(Send("PUT", record, ownerToken, Film(owner)).status, 200);
  EXPECT_EQ(Send("DELETE", record, fanToken).status, 401);
  EXPECT_EQ(Send("DELETE", record, ownerToken).status, 200);
}

TEST_F(RulesOverServer, LikesSentAllAtOnceCountOncePerChild) {
  auto [owner, ownerToken] = NewUser();
  ASSERT_FALSE(ownerToken.empty());
  std::string id = Unique("f");
  std::string record = std::string("/historias/mdata/") + kTheme + "/" + id;
  ASSERT_EQ(Send("PUT", record, ownerToken, Film(owner)).status, 200);
  std::vector<std::pair<std::string, std::string>> fans;
  for (int i = 0; i < 6; ++i) {
    fans.push_back(NewUser());
    ASSERT_FALSE(fans.back().second.empty());
    ASSERT_EQ(Send("PUT", "/usuarios/" + fans.back().first, fans.back().second,
                   {{"username", "Fan"}, {"uid", fans.back().first}})
                  .status,
              200);
  }
  // Each child's like sent four times over at once: writes that arrive together are decided
  // one after another, each seeing the ones before it, so only the first of each child counts.
  std::atomic<int> ready{0}, accepted{0};
  std::vector<std::thread> senders;
  // The copies in the capture are needed because names from a structured binding cannot be
  // captured by the default in C++17.
  for (const auto& [uid, token] : fans)
    for (int copy = 0; copy < 4; ++copy)
      senders.emplace_back([&, uid = uid, token = token] {
        json like = {{"historias/mdata/" + std::string(kTheme) + "/" + id + "/likes", {{".sv", {{"increment", 1}}}}},
                     {"usuarios/" + uid + "/likes/" + id, ""}};
        // Each thread reports itself and then spins until all 24 have done so, so that the
        // requests leave as close together as possible.
        ++ready;
        while (ready < static_cast<int>(fans.size() * 4)) std::this_thread::yield();
        // The threads only tally, and the expectations wait until all of them are joined.
        if (Send("PATCH", "/", token, like).status == 200) ++accepted;
      });
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(accepted, static_cast<int>(fans.size()));
  // Six accepted out of 24 must also give a count of six: a refused update leaves no increment
  // behind.
  EXPECT_EQ(Send("GET", record + "/likes", "").body, json(fans.size()));
}

TEST_F(RulesOverServer, UserRecordsBelongToTheirOwner) {
  auto [uid, token] = NewUser();
  auto [other, otherToken] = NewUser();
  ASSERT_FALSE(token.empty() || otherToken.empty());
  json record = {{"username", "Ana"}, {"email", "ana@example.com"}, {"uid", uid}, {"deviceID", "d1"},
                 {"score", 499},      {"likes", json::array()},    {"winnerFilmsID", json::array()}};
  // The forged record differs in its uid alone. The next attempt turns this round, with a correct
  // record and the wrong token, so both halves of the ownership rule are tried before the valid
  // write.
  json forged = record;
  forged["uid"] = other;
  EXPECT_EQ(Send("PUT", "/usuarios/" + uid, token, forged).status, 401);
  EXPECT_EQ(Send("PUT", "/usuarios/" + uid, otherToken, record).status, 401);
  ASSERT_EQ(Send("PUT", "/usuarios/" + uid, token, record).status, 200);
  // The score was written as a number and is now a string; both are accepted, and it comes back as
  // the string it was sent as.
  EXPECT_EQ(Send("PATCH", "/usuarios/" + uid, token, {{"score", "650"}}).status, 200);
  EXPECT_EQ(Send("GET", "/usuarios/" + uid + "/score", token).body, json("650"));
  // Written whole once; afterwards member by member, as the app does.
  EXPECT_EQ(Send("PUT", "/usuarios/" + uid, token, record).status, 401);
  EXPECT_EQ(Send("PATCH", "/usuarios/" + uid + "/winnerFilmsID", token, {{"f1", ""}}).status, 200);
  EXPECT_EQ(Send("PUT", "/usuarios/" + uid + "/username", token, "Ani").status, 200);
  EXPECT_EQ(Send("GET", "/usuarios/" + uid, otherToken).status, 401);
  EXPECT_EQ(Send("GET", "/usuarios/" + uid + "/username", "").body, json("Ani"));
}

TEST_F(RulesOverServer, ChallengesAreWrittenByAdministratorsOnly) {
  auto [uid, token] = NewUser();
  ASSERT_FALSE(token.empty());
  json theme = {{"name", "Desafío de prueba"}, {"videoId", "abcde12345"}, {"timestamp", {{".sv", "timestamp"}}}};
  EXPECT_EQ(Send("POST", "/temas", token, theme).status, 401);

  // The last argument lets the settings file contain comments. A file that is missing or malformed
  // ends up as a value that is not an object, which the lines below turn into empty strings.
  json settings = json::parse(ReadFile(HISTORIAS_ROOT "/server/settings.json"), nullptr, false, true);
  json generated = json::parse(ReadFile(env_.seedPasswordsFile), nullptr, false);
  std::string email = settings.is_object() ? settings.value("adminEmail", "") : "";
  std::string password = settings.is_object() ? settings.value("adminPassword", "") : "";
  // A password in the settings takes precedence; otherwise the generated file is searched, with
  // the address as its key.
  if (password.empty() && generated.is_object()) password = generated.value(email, "");
  // The refusal for an ordinary user has been checked by now, so only the administrator's half is
  // skipped.
  if (email.empty() || password.empty()) GTEST_SKIP() << "the seeded administrator's password is not at hand";
  auto [admin, adminToken] = Account(email, password, /*existing=*/true);
  ASSERT_FALSE(adminToken.empty());

  Reply made = Send("POST", "/temas", adminToken, theme);
  ASSERT_EQ(made.status, 200) << made.body.dump();
  // The "name" in the answer to a POST is the key made for the new record, not the name of the
  // theme.
  std::string id = made.body.value("name", "");
  // The theme was sent with a placeholder object for its time, so a number here shows that the
  // server filled it in.
  EXPECT_TRUE(Send("GET", "/temas/" + id + "/timestamp", "").body.is_number());
  EXPECT_EQ(Send("PATCH", "/temas/" + id, token, {{"name", "Mío"}}).status, 401);
  EXPECT_EQ(Send("DELETE", "/temas/" + id, adminToken).status, 200);
}

}  // namespace
