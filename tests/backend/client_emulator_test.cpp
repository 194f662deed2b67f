// The backend client's account operations against the hosted identity service's emulator, an
// independent peer: the same requests must work there as against our own server.
#include "backend_test_app.h"

#include <fstream>
#include <sstream>

namespace backend_test {
namespace {

class ClientOnEmulator : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string skip;
    if (!RequireEmulator(&config, &skip) && !skip.empty()) GTEST_SKIP() << skip;
  }

  std::unique_ptr<TestApp> MakeApp(std::function<void(platform::SettingsStore&)> seed = nullptr) {
    return std::make_unique<TestApp>(config, std::move(seed));
  }

  BackendConfig config;
};

TEST_F(ClientOnEmulator, SignUpSignInResetAndRefresh) {
  const std::string email = "emu-" + std::to_string(::getpid()) + "@historias.test";
  const std::string password = "co\"mi\\lla-1";
  std::string uid, refresh;
  {
    auto app = MakeApp();
    std::vector<bool> signUps;
    Listen<bool> listen(Events::OnSignUp, [&](bool v) { signUps.push_back(v); });
    app->client->SignUpUserEmail("Emu", email, password);
    app->client->SignUpUserEmail("Emu", email, password);  // the e-mail is taken by then
    ASSERT_TRUE(app->Until([&] { return signUps.size() == 2; }));
    // The emulator is the identity service alone: the account is made, but with no database to
    // hold its record the sign-up reports failure; the second is refused (the e-mail is taken).
    EXPECT_EQ(std::count(signUps.begin(), signUps.end(), true), 0);
    uid = app->user->userDataInDatabase.uid;
    refresh = app->user->refreshToken;
    EXPECT_FALSE(uid.empty());
    EXPECT_FALSE(refresh.empty());
    app->Settle();
  }
  {
    auto app = MakeApp();
    std::vector<bool> logins, resets;
    Listen<bool> a(Events::OnLogin, [&](bool v) { logins.push_back(v); });
    Listen<bool> b(Events::OnResetPassword, [&](bool v) { resets.push_back(v); });
    app->client->LoginUserByEmail(email, "otra-clave");
    ASSERT_TRUE(app->Until([&] { return logins.size() == 1; }));
    app->client->LoginUserByEmail(email, password);
    app->client->PasswordReset(email);
    ASSERT_TRUE(app->Until([&] { return logins.size() == 2 && resets.size() == 1; }));
    EXPECT_EQ(logins, (std::vector<bool>{false, true}));
    EXPECT_EQ(resets, (std::vector<bool>{true}));
    EXPECT_FALSE(app->user->token.empty());
    app->Settle();
  }
  int updated = 0;
  Listen<> listen(Events::OnTokenUpdated, [&] { ++updated; });
  auto app = MakeApp([&](platform::SettingsStore& s) {
    s.SetString("uid", uid);
    s.SetString("refreshToken", refresh);
  });
  ASSERT_TRUE(app->Until([&] { return updated == 1; }));
  EXPECT_FALSE(app->user->token.empty());
  EXPECT_EQ(app->client->verifyTokenCount, 0);
}

TEST_F(ClientOnEmulator, ARefusedRefreshIsCounted) {
  auto app = MakeApp([](platform::SettingsStore& s) {
    s.SetString("uid", "someone");
    s.SetString("refreshToken", "not-a-refresh-token");
  });
  ASSERT_TRUE(app->Until([&] { return app->client->verifyTokenCount >= 2; }));
  EXPECT_TRUE(app->user->IsLogged());
}

}  // namespace
}  // namespace backend_test
