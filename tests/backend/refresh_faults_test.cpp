// The start-up refresh against a server that goes away and comes back, and a closed port.
#include <httplib.h>

#include "backend_test_app.h"
#include "server_process.h"

namespace backend_test {
namespace {

// Shared by every start in these tests, so a restarted server comes back on the same port with the
// same rules.
std::vector<std::string> ServerArgs(int port) {
  return {"--port", std::to_string(port), "--rules", HISTORIAS_ROOT "/server/database.rules.json"};
}

// A stored refresh token that the server refuses drives the count to 2, an outage interrupts it,
// and the fifth refusal ends the session with a popup, a scene change and cleared data.
TEST(RefreshFaults, OnlyRefusedRefreshesCountTowardsTheForcedSignOut) {
  const std::string serverDir = MakeTempDir();
  const int port = FreePort();
  ServerProcess server;
  ASSERT_TRUE(server.Start(serverDir, ServerArgs(port)));
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  // The seed runs before TestApp adds its components, so they start up with a session already in
  // the store.
  auto app = std::make_unique<TestApp>(LocalConfig(base, ServerProcess::kApiKey),
                                       [](platform::SettingsStore& s) {
                                         s.SetString("uid", "someone");
                                         s.SetString("refreshToken", "refused-refresh-token");
                                         s.SetString("films", "kept until the sign-out");
                                       });
  std::vector<std::string> popups;
  Listen<const std::string&, const std::string&> listen(
      Events::OnSimplePopup, [&](const std::string& t, const std::string& x) { popups.push_back(t + "|" + x); });
  std::vector<std::string> scenes;
  Listen<const std::string&> sceneListen(Events::OnSceneChange, [&](const std::string& s) { scenes.push_back(s); });

  // Until checks after each 0.05 s frame, so the server can be stopped with the count still short
  // of the 5 that force the sign-out.
  ASSERT_TRUE(app->Until([&] { return app->client->verifyTokenCount == 2; }));
  server.Stop();
  // Network failures in between: retried every 2 s and never counted.
  app->Until([] { return false; }, 9.0);
  // Nine seconds leave room for about four retries; had they counted, 2 + 4 would have passed 5
  // and signed the user out.
  EXPECT_EQ(app->client->verifyTokenCount, 2);
  EXPECT_TRUE(app->user->IsLogged());
  ASSERT_TRUE(server.Start(serverDir, ServerArgs(port)));
  ASSERT_TRUE(app->Until([&] { return !popups.empty(); }));
  // Two refusals before the outage plus three after it: the outage neither adds to the count nor
  // resets it.
  EXPECT_EQ(app->client->verifyTokenCount, 5);
  EXPECT_EQ(popups, (std::vector<std::string>{"¡UPS!|Parece que necesitás volver a ingresar tu usuario y contaseña"}));
  EXPECT_EQ(scenes, (std::vector<std::string>{"Login"}));
  EXPECT_FALSE(app->user->IsLogged());
  EXPECT_FALSE(app->store->HasKey("films"));
  // No further retries once signed out.
  const int count = app->client->verifyTokenCount;
  // The server is up again, so a leftover retry would be refused and counted; six seconds would
  // fit about three.
  app->Until([] { return false; }, 6.0);
  EXPECT_EQ(app->client->verifyTokenCount, count);
}

TEST(RefreshFaults, WithNoNetworkTheRefreshRetriesEveryTwoSecondsAndKeepsTheUser) {
  const int port = FreePort();  // nothing listens there until the server starts below
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  int updated = 0;
  // Events are shared by all apps in the process, so this also hears the account-making app below,
  // and the later check for 0 covers both.
  Listen<> listen(Events::OnTokenUpdated, [&] { ++updated; });
  const std::string serverDir = MakeTempDir();
  std::string refresh;
  {
    // An account made beforehand on the server that will come up later.
    ServerProcess server;
    // The later server starts from this same directory, which lets it recognise the account's
    // refresh token.
    ASSERT_TRUE(server.Start(serverDir, ServerArgs(port)));
    auto maker = std::make_unique<TestApp>(LocalConfig(base, ServerProcess::kApiKey));
    int done = 0;
    Listen<bool> signup(Events::OnSignUp, [&](bool) { ++done; });
    maker->client->SignUpUserEmail("Tomi", "tomi@historias.test", "clave-segura-20");
    ASSERT_TRUE(maker->Until([&] { return done == 1; }));
    ASSERT_TRUE(maker->user->IsLogged());
    refresh = maker->user->refreshToken;
    // Requests still in flight must finish before the server stops, or part of the new account
    // might not be stored.
    maker->Settle();
    server.Stop();
  }
  auto app = std::make_unique<TestApp>(LocalConfig(base, ServerProcess::kApiKey),
                                       [&](platform::SettingsStore& s) {
                                         s.SetString("uid", "tomi");
                                         s.SetString("refreshToken", refresh);
                                       });
  // About ten retries fail here, twice the number of refusals that would end the session.
  app->Until([] { return false; }, 20.0);
  EXPECT_EQ(app->client->verifyTokenCount, 0);
  EXPECT_TRUE(app->user->IsLogged());
  EXPECT_EQ(updated, 0);
  ServerProcess server;
  ASSERT_TRUE(server.Start(serverDir, ServerArgs(port)));
  // The next retry, at most 2 s of app time later, gets through.
  const double start = app->engine.Time();
  ASSERT_TRUE(app->Until([&] { return updated == 1; }));
  // The extra 0.5 s is ten frames of 0.05 s, since app time keeps moving while the real answer is
  // on its way.
  EXPECT_LE(app->engine.Time() - start, 2.5);
}

}  // namespace
}  // namespace backend_test
