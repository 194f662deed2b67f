// Seed loading: the tree goes into an empty database only; accounts get set or generated passwords.
#include "server_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace backend_test {
namespace {

using Json = nlohmann::ordered_json;

// Runs a real server process on a seed file and checks over HTTP and on disk what the seed leaves
// behind. SignIn posts an e-mail and password through a new client, so it reaches the server on
// whatever port the latest start gave it. The first test keeps one data folder through three
// starts, so each step relies on the state left by the ones before. The second test expects the
// start itself to fail.
Reply SignIn(ServerProcess& server, const std::string& email, const std::string& password) {
  auto c = server.Client();
  return Send(c, "POST",
              std::string("/www.googleapis.com/identitytoolkit/v3/relyingparty/verifyPassword?key=") +
                  ServerProcess::kApiKey,
              Json{{"email", email}, {"password", password}, {"returnSecureToken", true}}.dump());
}

TEST(Seed, LoadsOnceAndCreatesTheAccounts) {
  std::string dir = MakeTempDir();
  std::vector<std::string> args = {"--seed", HISTORIAS_TEST_DIR "/test.seed.json", "--settings",
                                   HISTORIAS_TEST_DIR "/test.settings.json"};
  ServerProcess server;
  ASSERT_TRUE(server.Start(dir, args));
  auto c = server.Client();
  Json seeded = Send(c, "GET", "/open/seeded.json").json();
  EXPECT_EQ(seeded["x"], 1);
  EXPECT_TRUE(seeded["when"].is_number_integer());  // server values resolve in the seed too

  Reply official = SignIn(server, "oficial@example.com", "clave-de-prueba");
  ASSERT_EQ(official.status, 200) << official.body;
  EXPECT_EQ(official.json()["localId"], "SeedOfficial0000000000000001");

  std::string file = dir + "/seed-passwords.json";
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits, leaving the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(file);
  // Parsing without exceptions turns bad or missing text into a discarded value, which contains no
  // key, so the next assertion fails instead of the test throwing.
  Json generated = Json::parse(in, nullptr, false);
  ASSERT_TRUE(generated.contains("generado@example.com"));
  EXPECT_FALSE(generated.contains("oficial@example.com"));
  std::string password = generated["generado@example.com"];
  EXPECT_GE(password.size(), 16u);
  EXPECT_EQ(SignIn(server, "generado@example.com", password).json()["localId"], "SeedGenerated000000000000002");

  // A second start neither reseeds a database in use nor changes the generated password.
  ASSERT_EQ(Send(c, "PUT", "/open/seeded/x.json", "2").status, 200);
  ASSERT_EQ(server.Stop(), 0);
  ASSERT_TRUE(server.Start(dir, args));
  // Each start asks for port 0 and may get another port, so the first client cannot be reused.
  auto c2 = server.Client();
  EXPECT_EQ(Send(c2, "GET", "/open/seeded/x.json").body, "2");
  EXPECT_EQ(SignIn(server, "generado@example.com", password).status, 200);
  server.Stop();

  // A setting that now names another e-mail for a seeded uid is skipped, not fatal.
  std::string settings = dir + "/changed-settings.json";
  std::ofstream(settings) << R"({"testOfficialEmail": "otra@example.com", "testOfficialPassword": "clave-nueva"})";
  ASSERT_TRUE(server.Start(dir, {"--seed", HISTORIAS_TEST_DIR "/test.seed.json", "--settings", settings}));
  EXPECT_EQ(SignIn(server, "oficial@example.com", "clave-de-prueba").status, 200);
  // The new e-mail got no account, while the seeded one above keeps its old password.
  EXPECT_EQ(SignIn(server, "otra@example.com", "clave-nueva").status, 400);
  server.Stop();
  std::filesystem::remove_all(dir);
}

TEST(Seed, ABrokenSeedFileStopsTheStart) {
  std::string dir = MakeTempDir();
  // This file lies beside the data folder, not in it, so it needs its own removal at the end.
  std::string seed = dir + "-seed.json";
  std::ofstream(seed) << R"({"database": {"bad.key": 1}})";
  ServerProcess server;
  // Start returns false when the server's output ends without a "listening on" line, and has then
  // already waited for the process.
  EXPECT_FALSE(server.Start(dir, {"--seed", seed}));
  std::filesystem::remove_all(dir);
  std::filesystem::remove(seed);
}

}  // namespace
}  // namespace backend_test
