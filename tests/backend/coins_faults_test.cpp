// Coins of a signed-in child against a private local server that can go away: nothing counted
// twice at sign-in, nothing lost when a balance write fails, the last known balance offline.
#include <httplib.h>

#include <map>

#include "backend_test_app.h"
#include "records/item_data.h"
#include "server_process.h"

namespace backend_test {
namespace {

// What the device keeps across a restart.
using Kept = std::map<std::string, std::pair<bool, std::string>>;  // key -> (is int, value)

Kept Keep(const platform::SettingsStore& s) {
  Kept kept;
  for (const char* key : {"uid", "token", "refreshToken", "username", "email", "deviceID"})
    if (s.HasKey(key)) kept[key] = {false, s.GetString(key)};
  for (const char* key : {"score", "localAddScore", "lastKnownScore"})
    if (s.HasKey(key)) kept[key] = {true, std::to_string(s.GetInt(key))};
  return kept;
}

std::function<void(platform::SettingsStore&)> Restore(const Kept& kept) {
  return [kept](platform::SettingsStore& s) {
    for (const auto& [key, v] : kept) {
      if (v.first)
        s.SetInt(key, std::stoll(v.second));
      else
        s.SetString(key, v.second);
    }
  };
}

class Coins : public ::testing::Test {
 protected:
  void SetUp() override {
    port = FreePort();
    base = "http://127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(StartServer());
  }
  bool StartServer() {
    return server.Start(serverDir, {"--port", std::to_string(port), "--rules", HISTORIAS_ROOT "/server/database.rules.json"});
  }
  std::unique_ptr<TestApp> MakeApp(std::function<void(platform::SettingsStore&)> seed = nullptr) {
    auto app = std::make_unique<TestApp>(LocalConfig(base, ServerProcess::kApiKey), std::move(seed));
    app->Settle(0.1);
    return app;
  }
  // A new account whose balance is the device's `score`.
  void SignUp(TestApp& app, const std::string& email) {
    int done = 0;
    Listen<bool> listen(Events::OnSignUp, [&](bool) { ++done; });
    app.client->SignUpUserEmail("Nena", email, password);
    ASSERT_TRUE(app.Until([&] { return done > 0; }));
    ASSERT_TRUE(app.user->IsLogged());
    app.Settle();
  }
  std::string ServerScore(TestApp& app) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Get(("/usuarios/" + app.user->userDataInDatabase.uid + "/score.json?auth=" + app.user->token).c_str());
    if (!r) return "(no answer)";
    const auto json = platform::ParseJson(r->body).value_or(nullptr);
    return json.is_string() ? json.get<std::string>() : json.dump();
  }

  std::string serverDir = MakeTempDir();
  ServerProcess server;
  int port = 0;
  std::string base;
  const std::string password = "clave-segura-coins";
};

TEST_F(Coins, SignInWindowCountsEveryCoinOnce) {
  struct Case {
    const char* what;
    int device, account, reward, price;
    int expected;
  };
  const Case cases[] = {
      {"device wins, reward while the answer is pending", 700, 100, 20, 0, 720},
      {"device wins, purchase while the answer is pending", 700, 100, 0, 50, 650},
      {"account wins, reward while the answer is pending", 100, 700, 20, 0, 720},
      {"account wins, purchase while the answer is pending", 100, 700, 0, 50, 650},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string email = "window-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + "@historias.test";
    {
      auto maker = MakeApp([&](platform::SettingsStore& s) { s.SetInt("score", c.account); });
      SignUp(*maker, email);
    }
    Kept kept;
    {
      auto device = MakeApp([&](platform::SettingsStore& s) { s.SetInt("score", c.device); });
      device->client->LoginUserByEmail(email, password);
      // Signed in, the balance read on its way: the reward or the purchase lands now.
      ASSERT_TRUE(device->Until([&] { return device->user->IsLogged(); }));
      ASSERT_FALSE(device->user->scoreLoaded);
      if (c.reward) Events::OnEarnScore.Invoke(c.reward);
      if (c.price) {
        auto item = std::make_shared<ItemData>();
        item->price = c.price;
        Events::OnBuyitem.Invoke(item);
      }
      ASSERT_TRUE(device->Until([&] { return device->user->scoreLoaded; }));
      device->Settle();
      EXPECT_EQ(device->user->userDataInDatabase.score, c.expected);
      EXPECT_EQ(ServerScore(*device), std::to_string(c.expected));
      EXPECT_EQ(device->store->GetInt("localAddScore", 0), 0);
      kept = Keep(*device->store);
    }
    // The next start: the refresh loads the balance and nothing is added on top of it.
    auto again = MakeApp(Restore(kept));
    int updated = 0;
    Listen<> listen(Events::OnTokenUpdated, [&] { ++updated; });
    ASSERT_TRUE(again->Until([&] { return updated > 0 && again->user->scoreLoaded; }));
    again->Settle();
    EXPECT_EQ(again->user->userDataInDatabase.score, c.expected);
    EXPECT_EQ(ServerScore(*again), std::to_string(c.expected));
  }
}

TEST_F(Coins, AFailedWriteKeepsTheCoinsAsideAndTheLastBalanceShowsOffline) {
  Kept kept;
  {
    auto app = MakeApp();
    SignUp(*app, "lost-" + std::to_string(::getpid()) + "@historias.test");
    ASSERT_EQ(app->user->userDataInDatabase.score, 499);
    // The first write of the balance is acknowledged: it is the last known one from now on.
    Events::OnEarnScore.Invoke(1);
    app->Settle();
    EXPECT_EQ(app->store->GetInt("lastKnownScore", -1), 500);
    EXPECT_EQ(app->store->GetInt("localAddScore", -1), 0);
    server.Stop();
    Events::OnEarnScore.Invoke(20);  // the write goes nowhere
    app->Settle(0.5);
    EXPECT_EQ(app->user->userDataInDatabase.score, 520);
    EXPECT_EQ(app->store->GetInt("localAddScore", -1), 20);
    kept = Keep(*app->store);
  }
  {
    // A start with no network: the last known balance plus what is kept aside, not 0.
    auto offline = MakeApp(Restore(kept));
    int updates = 0;
    Listen<> listen(Events::OnUpdateScore, [&] { ++updates; });
    offline->Until([] { return false; }, 3.0);
    EXPECT_FALSE(offline->user->scoreLoaded);
    EXPECT_EQ(offline->user->userDataInDatabase.score, 520);
    // A purchase offline is kept aside as well.
    auto item = std::make_shared<ItemData>();
    item->price = 30;
    Events::OnBuyitem.Invoke(item);
    EXPECT_EQ(offline->user->userDataInDatabase.score, 490);
    EXPECT_EQ(offline->store->GetInt("localAddScore", -1), -10);
    kept = Keep(*offline->store);
  }
  ASSERT_TRUE(StartServer());
  auto back = MakeApp(Restore(kept));
  ASSERT_TRUE(back->Until([&] { return back->user->scoreLoaded; }));
  back->Settle();
  EXPECT_EQ(back->user->userDataInDatabase.score, 490);
  EXPECT_EQ(ServerScore(*back), "490");
  EXPECT_EQ(back->store->GetInt("localAddScore", -1), 0);
}

}  // namespace
}  // namespace backend_test
