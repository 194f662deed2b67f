// The backend client, profile and coins against the real local server over loopback.
#include <httplib.h>

#include "backend_test_app.h"
#include "likes_helper.h"
#include "records/item_data.h"

namespace backend_test {
namespace {

std::string UniqueEmail(const std::string& tag) {
  static int n = 0;
  return tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + "@historias.test";
}

// Each `TestApp` plays one device with its own settings store, while accounts live on the server.
// Tests therefore end one app and make another to act out a restart or a sign-in elsewhere.
class BackendClient : public ::testing::Test {
 protected:
  void SetUp() override { RequireBackend(&env, &config); }

  // `seed` receives the settings store, so a test can begin with values an earlier session would
  // have saved, such as tokens or coins.
  std::unique_ptr<TestApp> MakeApp(std::function<void(platform::SettingsStore&)> seed = nullptr) {
    return std::make_unique<TestApp>(config, std::move(seed));
  }

  // Signs a new account up through the app and waits for the record to be written.
  void SignUp(TestApp& app, const std::string& email, const std::string& password,
              const std::string& username = "Nena") {
    // Both outcomes are counted so that a refusal ends the wait at once and fails on `ok`, instead
    // of running into the time limit. A failed ASSERT in this helper leaves only the helper, not
    // the test that called it.
    int ok = 0, failed = 0;
    Listen<bool> listen(Events::OnSignUp, [&](bool v) { (v ? ok : failed)++; });
    app.client->SignUpUserEmail(username, email, password);
    ASSERT_TRUE(app.Until([&] { return ok + failed > 0; }));
    ASSERT_EQ(ok, 1);
    const std::string uid = app.user->userDataInDatabase.uid;
    // The sign-up event can arrive before the profile is written, so the record is polled on the
    // server until it carries the uid.
    ASSERT_TRUE(app.Until([&] {
      return platform::GetString(Get("/usuarios/" + uid, app.user->token), "uid") == uid;
    }));
    app.Settle();
  }

  // Reads straight from the server, past the app's client, so a check sees what is really stored.
  // Path "/usuarios/u1" with token "t" becomes "/usuarios/u1.json?auth=t". A failed connection or
  // an unreadable body gives null, which looks the same as an absent value, so callers that expect
  // data should compare with something other than null.
  platform::Json Get(const std::string& path, const std::string& token = "") {
    httplib::Client c(env.host, env.port);
    std::string target = path + ".json" + (token.empty() ? "" : "?auth=" + token);
    auto r = c.Get(target.c_str());
    if (!r) return nullptr;
    return platform::ParseJson(r->body).value_or(nullptr);
  }

  BackendEnv env;
  BackendConfig config;
};

TEST_F(BackendClient, SignUpWritesTheRecordAndSignInFillsTheProfile) {
  const std::string email = UniqueEmail("signup");
  const std::string password = "comi\"lla\\barra";  // travels escaped in the JSON body
  // Kept outside the block because the later steps need the first account's uid and token after
  // its app is gone.
  std::string uid, token;
  {
    auto app = MakeApp();
    SignUp(*app, email, password, "Lupe");
    uid = app->user->userDataInDatabase.uid;
    token = app->user->token;
    ASSERT_FALSE(uid.empty());
    // The uid and refresh token must reach the settings store, since a later start has nothing
    // else to resume the session from.
    EXPECT_EQ(app->store->GetString("uid"), uid);
    EXPECT_FALSE(app->store->GetString("refreshToken").empty());
    const auto record = Get("/usuarios/" + uid, token);
    EXPECT_EQ(platform::GetString(record, "username"), "Lupe");
    EXPECT_EQ(platform::GetString(record, "uid"), uid);
  }

  // The same e-mail again: refused, and the stored record stays as it was.
  {
  auto other = MakeApp();
  int signUps = 0, refused = 0;
  {
    Listen<bool> listen(Events::OnSignUp, [&](bool v) { (v ? signUps : refused)++; });
    other->client->SignUpUserEmail("Intrusa", email, "otra-clave-larga");
    ASSERT_TRUE(other->Until([&] { return signUps + refused > 0; }));
  }
  EXPECT_EQ(refused, 1);
  EXPECT_FALSE(other->user->IsLogged());
  // Read with the first account's token, because the refused sign-up left `other` without a
  // session.
  EXPECT_EQ(platform::GetString(Get("/usuarios/" + uid, token), "username"), "Lupe");
  }

  // Sign-in on a fresh device: OnLogin(true) comes first, the profile once the record arrives.
  auto device = MakeApp();
  std::vector<bool> logins;
  Listen<bool> listen(Events::OnLogin, [&](bool v) { logins.push_back(v); });
  // The second attempt is sent only after this one has been answered, which fixes the order of the
  // results as false, then true.
  device->client->LoginUserByEmail(email, "wrong password");
  ASSERT_TRUE(device->Until([&] { return !logins.empty(); }));
  device->client->LoginUserByEmail(email, password);
  ASSERT_TRUE(device->Until([&] { return logins.size() == 2; }));
  EXPECT_EQ(logins, (std::vector<bool>{false, true}));
  ASSERT_TRUE(device->Until([&] { return device->user->userDataInDatabase.username == "Lupe"; }));
  EXPECT_EQ(device->user->userDataInDatabase.uid, uid);
}

TEST_F(BackendClient, PasswordResetReportsOnceEitherWay) {
  auto app = MakeApp();
  const std::string email = UniqueEmail("reset");
  SignUp(*app, email, "clave-segura-1");
  // The two requests are sent without waiting in between and may be answered in either order. The
  // test therefore counts one true among two results and does not look at positions.
  std::vector<bool> results;
  Listen<bool> listen(Events::OnResetPassword, [&](bool v) { results.push_back(v); });
  app->client->PasswordReset(email);
  app->client->PasswordReset(UniqueEmail("nobody"));
  ASSERT_TRUE(app->Until([&] { return results.size() == 2; }));
  app->Settle();
  // Counted again after settling, so that a second report for either request would show as a third
  // result.
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(std::count(results.begin(), results.end(), true), 1);
}

TEST_F(BackendClient, StartUpRefreshOnlyWithAStoredRefreshToken) {
  std::string refresh;
  {
    auto app = MakeApp();
    SignUp(*app, UniqueEmail("refresh"), "clave-segura-2");
    // Copied out because the app that holds it ends with this block.
    refresh = app->user->refreshToken;
  }
  int updated = 0;
  // Subscribed after the first app has ended, so token updates from its sign-up are not counted.
  Listen<> listen(Events::OnTokenUpdated, [&] { ++updated; });
  {
    auto empty = MakeApp();
    // The predicate is never true, so the app runs for the full 4.0. That is well past 2.0, the
    // earliest time at which the refresh further down is accepted, so a start-up refresh without a
    // stored token would have been noticed.
    empty->Until([] { return false; }, 4.0);
    EXPECT_EQ(updated, 0);
  }

  auto app = MakeApp([&](platform::SettingsStore& s) {
    s.SetString("uid", "someone");
    s.SetString("refreshToken", refresh);
  });
  ASSERT_TRUE(app->Until([&] { return updated == 1; }));
  EXPECT_GE(app->engine.Time(), 2.0);
  EXPECT_NE(app->user->refreshToken, refresh);  // renewed on every refresh
  // The old refresh token is replaced in memory and in the store alike; otherwise the next start
  // would present the outdated one.
  EXPECT_EQ(app->store->GetString("refreshToken"), app->user->refreshToken);
}

TEST_F(BackendClient, FourRefusedRefreshesThenSuccessKeepsTheUser) {
  std::string refresh;
  {
    auto app = MakeApp();
    SignUp(*app, UniqueEmail("four"), "clave-segura-3");
    refresh = app->user->refreshToken;
  }
  int updated = 0, popups = 0;
  Listen<> a(Events::OnTokenUpdated, [&] { ++updated; });
  Listen<const std::string&, const std::string&> b(Events::OnSimplePopup,
                                                  [&](const std::string&, const std::string&) { ++popups; });
  auto app = MakeApp([](platform::SettingsStore& s) {
    s.SetString("uid", "someone");
    s.SetString("refreshToken", "not-a-refresh-token");
  });
  // The seeded token is refused each time it is tried. The wait ends at the fourth refusal, and
  // the valid token is put in place before a fifth attempt.
  ASSERT_TRUE(app->Until([&] { return app->client->verifyTokenCount == 4; }, 30.0));
  app->user->refreshToken = refresh;
  ASSERT_TRUE(app->Until([&] { return updated == 1; }));
  // The success leaves the count at 4, neither raising it nor setting it back to zero.
  EXPECT_EQ(app->client->verifyTokenCount, 4);
  EXPECT_EQ(popups, 0);
  EXPECT_TRUE(app->user->IsLogged());
}

TEST_F(BackendClient, AnExpiredTokenIsRenewedOnceAndTheWriteRetried) {
  auto app = MakeApp();
  SignUp(*app, UniqueEmail("expired"), "clave-segura-4");
  const std::string uid = app->user->userDataInDatabase.uid;
  app->user->token = "eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJl";  // refused by the server: 401
  app->client->AddUserLikeToServer("-FilmLikedAfterRenewal");
  // The token is read afresh on each poll. While the refused one is in place the answer cannot
  // contain the like, and a copy captured before the loop would keep the test from ever seeing it.
  ASSERT_TRUE(app->Until([&] {
    const auto likes = Get("/usuarios/" + uid + "/likes", app->user->token);
    return likes.is_object() && likes.contains("-FilmLikedAfterRenewal");
  }));
  EXPECT_NE(app->user->token, "eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJl");
  // The expiry is on the same time base as `RealTimeSinceStartup`, so it is compared with that and
  // not with the engine's own time.
  EXPECT_GT(app->client->TokenExpiry(), app->engine.GetClock().RealTimeSinceStartup());
}

TEST_F(BackendClient, AbsentSetsAnswerNullAndWinnersStillCountAsLoaded) {
  auto app = MakeApp();
  SignUp(*app, UniqueEmail("nolikes"), "clave-segura-5");
  int likeCalls = 0, winnerCalls = 0;
  bool winnersWereNull = false;
  // This callback takes a reference and has no way to express "no set", so it is not called for an
  // absent one. The winners callback takes a pointer, and for an absent set it is called with
  // null.
  app->client->LoadUserLikeFromServer([&](const FirebaseAuthManager::Keys&) { ++likeCalls; });
  app->client->GetWinnerFilmsId([&](const FirebaseAuthManager::Keys* keys) {
    ++winnerCalls;
    winnersWereNull = keys == nullptr;
  });
  // Cleared by hand before the event is raised, so the wait can end only if the loading that
  // follows a token update finishes again, here with no winners to load.
  app->user->tokenUpdateDone = false;
  Events::OnTokenUpdated.Invoke();
  ASSERT_TRUE(app->Until([&] { return winnerCalls == 1 && app->user->tokenUpdateDone; }));
  // A late likes callback would have time to arrive before the zero is checked.
  app->Settle();
  EXPECT_EQ(likeCalls, 0);
  EXPECT_TRUE(winnersWereNull);
}

TEST_F(BackendClient, HostileIdsNeverLeaveTheDevice) {
  auto app = MakeApp();
  SignUp(*app, UniqueEmail("hostile"), "clave-segura-6");
  app->Settle();
  // The empty id and those containing / . $ [ ] or # cannot serve as a database key; put into a
  // path they would address some other place or make the request invalid.
  for (const std::string id : {"", "../usuarios", "a/b", "x.json", "$key", "[0]", "#frag"}) {
    // A request raises the pending count as soon as it is queued, so an unchanged count right
    // after the calls shows that none was made.
    const size_t before = app->client->Http().PendingCount();
    app->client->AddUserLikeToServer(id);
    app->client->InventoryItemToServer("OBJECT", id);
    app->client->GetUsernameFromServer(id, nullptr);
    EXPECT_EQ(app->client->Http().PendingCount(), before) << id;
  }
}

TEST_F(BackendClient, AStoryNotSavedYetIsNotDeletedFromAChallenge) {
  auto app = MakeApp();
  SignUp(*app, UniqueEmail("unsaved"), "clave-segura-7");
  app->Settle();
  const size_t before = app->client->Http().PendingCount();
  // "521" is not a key handed out by the server, so there is no record to delete and no request is
  // queued.
  app->client->DeleteFilmDataFromTheme("-NhHistoriasPrivadas", "521");  // a new story's device number
  EXPECT_EQ(app->client->Http().PendingCount(), before);
  // The same call with a key in the server's form queues exactly one request, which shows that the
  // id decided the outcome above.
  app->client->DeleteFilmDataFromTheme("-NhHistoriasPrivadas", "-NfilmKey00000000001");
  EXPECT_EQ(app->client->Http().PendingCount(), before + 1);
  app->Settle();
}

TEST_F(BackendClient, LikesArrivingTogetherAreAllCounted) {
  auto owner = MakeApp();
  SignUp(*owner, UniqueEmail("owner"), "clave-segura-7");
  owner->Settle();
  // The process id keeps likes from an earlier run on the same server out of the total.
  const std::string film = "-LikeRace" + std::to_string(::getpid());
  {
    httplib::Client c(env.host, env.port);
    // Written directly with `likes` at 0, so the expected total is exactly the number of likes
    // given afterwards.
    const auto body = platform::Json{{"thumb", ""}, {"name", "Carrera"}, {"userID", owner->user->userDataInDatabase.uid},
                                     {"likes", 0}, {"speed", 1}};
    auto r = c.Put(("/historias/mdata/-NhQ3xPlaya00000000A/" + film + ".json?auth=" + owner->user->token).c_str(),
                   body.dump(), "application/json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
  }
  // Two children's likes arriving together (one app state at a time, so the second child's
  // like is the same write sent from here): a read-then-write total would end at 1.
  auto [fan, fanToken] = NewLiker(env);
  ASSERT_FALSE(fanToken.empty());
  // Queued and not waited for, so that it is under way when the second child's like is sent.
  owner->client->LikeFilm("-NhQ3xPlaya00000000A", film, 1);
  EXPECT_EQ(owner->client->Http().PendingCount(), 1u);
  EXPECT_EQ(Like(env, fan, fanToken, "-NhQ3xPlaya00000000A", film), 200);
  // Starting from 0, the two likes must add up to 0 + 1 + 1 = 2.
  ASSERT_TRUE(owner->Until([&] {
    return Get("/historias/mdata/-NhQ3xPlaya00000000A/" + film + "/likes") == 2;
  }));
  // The like is recorded in the child's likes, and a second like of the same film is refused.
  owner->Settle();
  EXPECT_EQ(Get("/usuarios/" + owner->user->userDataInDatabase.uid + "/likes/" + film, owner->user->token), "");
  // The film is already among this user's likes, so the total has to stay at 2 where another
  // increment would make it 3.
  owner->client->LikeFilm("-NhQ3xPlaya00000000A", film, 1);
  owner->Settle();
  EXPECT_EQ(Get("/historias/mdata/-NhQ3xPlaya00000000A/" + film + "/likes"), 2);
}

TEST_F(BackendClient, CoinsMergeAtSignIn) {
  const std::string email = UniqueEmail("coins");
  {
    auto app = MakeApp([](platform::SettingsStore& s) { s.SetInt("score", 550); });
    app->Settle(0.1);
    SignUp(*app, email, "clave-segura-10");
    // The new account takes over the 550 coins held on the device.
    EXPECT_EQ(app->user->userDataInDatabase.score, 550);
  }
  // The cases build on each other through the one account. It starts at 550: a device with 600
  // raises it to 600. The next device has 400 and 3 pending, so the higher 600 stays and 603
  // results. Changing the order changes the expected values.
  struct Case { int localScore; int localAddScore; int expected; };
  // The higher balance wins; a device's pending earnings join the account's balance.
  for (const Case c : {Case{600, 0, 600}, Case{400, 3, 603}}) {
    auto device = MakeApp([&](platform::SettingsStore& s) {
      s.SetInt("score", c.localScore);
      // A zero leaves the key out of the store, so the first case also covers a device with no
      // pending earnings.
      if (c.localAddScore) s.SetInt("localAddScore", c.localAddScore);
    });
    device->Settle(0.1);
    int logins = 0;
    Listen<bool> listen(Events::OnLogin, [&](bool v) { logins += v; });
    device->client->LoginUserByEmail(email, "clave-segura-10");
    ASSERT_TRUE(device->Until([&] {
      // Signing in is not enough: the balance must have loaded and the device's own `score` key
      // must be gone, which marks the local coins as handed over.
      return logins == 1 && device->user->scoreLoaded && !device->store->HasKey("score");
    }));
    device->Settle();
    EXPECT_EQ(device->user->userDataInDatabase.score, c.expected);
    const auto stored = Get("/usuarios/" + device->user->userDataInDatabase.uid + "/score", device->user->token);
    // The stored score may be a JSON string or a number, so both forms are accepted.
    EXPECT_EQ(stored.is_string() ? std::stoi(stored.get<std::string>()) : stored.get<int>(), c.expected);
  }
}

TEST_F(BackendClient, CoinsEarnedBeforeTheBalanceLoadsAreKeptAside) {
  std::string uid, token, refresh;
  {
    auto app = MakeApp();
    SignUp(*app, UniqueEmail("aside"), "clave-segura-11");
    uid = app->user->userDataInDatabase.uid;
    token = app->user->token;
    refresh = app->user->refreshToken;
  }
  // A restart while signed in: the balance is unknown until the refresh loads it.
  auto again = MakeApp([&](platform::SettingsStore& s) {
    // These three values together let the new app start as a signed-in user without a new login.
    s.SetString("uid", uid);
    s.SetString("token", token);
    s.SetString("refreshToken", refresh);
  });
  again->Settle(0.1);
  // The test depends on the balance still being unknown here; had it loaded already, the coins
  // would be added in the ordinary way and nothing would be kept aside.
  ASSERT_FALSE(again->user->scoreLoaded);
  Events::OnEarnScore.Invoke(20);  // e.g. a rewarded ad watched at once
  again->Settle(0.3);
  // Nothing was written over the stored 499; after the refresh the earnings are merged and sent.
  ASSERT_TRUE(again->Until([&] { return again->user->scoreLoaded; }));
  again->Settle();
  // The stored 499 plus the 20 earned early gives 519. Writing before loading could have replaced
  // the balance instead.
  EXPECT_EQ(again->user->userDataInDatabase.score, 519);
  const auto stored = Get("/usuarios/" + uid + "/score", again->user->token);
  EXPECT_EQ(stored.is_string() ? stored.get<std::string>() : stored.dump(), "519");
}

TEST_F(BackendClient, APrizeIsPaidOnceAcrossChallengeReloads) {
  auto app = MakeApp();
  SignUp(*app, UniqueEmail("winner"), "clave-segura-12");
  // The prize amounts have to be loaded before the winners are announced, since the payment is
  // worked out from them.
  ASSERT_TRUE(app->Until([&] { return app->user->tokenUpdateDone && !app->user->prizes.empty(); }));
  const std::string uid = app->user->userDataInDatabase.uid;
  auto theme = std::make_shared<ThemesManager::Theme>();
  theme->id = "-NhQ3xPlaya00000000A";
  // The position in the list decides the prize. This user holds the first and third places, worth
  // 300 and 100, and the second belongs to someone else and must pay nothing here.
  theme->winners = std::vector<ThemesManager::Winner>{{uid, "-FilmFirst"}, {"other", "-X"}, {uid, "-FilmThird"}};
  app->themes->themes = {theme};
  std::vector<std::string> popups;
  Listen<const std::string&, const std::string&> listen(
      Events::OnSimplePopup, [&](const std::string& title, const std::string& text) { popups.push_back(title + "|" + text); });
  const int before = app->user->userDataInDatabase.score;
  // Three raises must pay each film once. The second comes while the first payment is still
  // unanswered and the third after it has settled, so both a payment in progress and a finished
  // one have to be recognised.
  Events::OnThemesLoadedComplete.Invoke();
  Events::OnThemesLoadedComplete.Invoke();  // the challenge list reloaded before the answers came
  app->Settle(1.0);
  Events::OnThemesLoadedComplete.Invoke();
  app->Settle(1.0);
  ASSERT_EQ(popups.size(), 2u);
  // The two payments may finish in either order; sorting puts the text with 100 ahead of the one
  // with 300.
  std::sort(popups.begin(), popups.end());
  EXPECT_EQ(popups[0], "¡GANASTE EL DESAFIO!|Ganaste 100 mirelotes porque tu historia fué de las más votadas.");
  EXPECT_EQ(popups[1], "¡GANASTE EL DESAFIO!|Ganaste 300 mirelotes porque tu historia fué de las más votadas.");
  EXPECT_EQ(app->user->userDataInDatabase.score, before + 300 + 100);
  // Each paid film is recorded under the user by its id, so the payment is also known beyond this
  // app's memory.
  const auto winners = Get("/usuarios/" + uid + "/winnerFilmsID", app->user->token);
  EXPECT_TRUE(winners.contains("-FilmFirst") && winners.contains("-FilmThird"));
}

TEST_F(BackendClient, SignOutForgetsTheProfileInMemoryToo) {
  auto app = MakeApp();
  SignUp(*app, UniqueEmail("signout"), "clave-segura-13");
  // Set by hand so that the reset has visible values to clear: the likes must become empty and the
  // score must return to 499, the balance used without an account.
  app->user->userDataInDatabase.likes = {"-a"};
  app->user->userDataInDatabase.score = 1234;
  app->user->ResetUserData();
  EXPECT_FALSE(app->user->IsLogged());
  EXPECT_EQ(app->user->userDataInDatabase.score, 499);
  EXPECT_TRUE(app->user->userDataInDatabase.likes.empty());
  EXPECT_TRUE(app->user->token.empty());
  EXPECT_FALSE(app->store->HasKey("uid"));
  EXPECT_FALSE(app->store->HasKey("token"));
}

}  // namespace
}  // namespace backend_test

namespace backend_test {
namespace {

TEST_F(BackendClient, ThrottledSignInsAreExplainedInAPopup) {
  auto app = MakeApp();
  const std::string email = UniqueEmail("throttled");
  SignUp(*app, email, "clave-segura-9");
  std::vector<std::string> popups;
  std::vector<bool> logins;
  Listen<const std::string&, const std::string&> popup(
      Events::OnSimplePopup, [&](const std::string& title, const std::string&) { popups.push_back(title); });
  Listen<bool> login(Events::OnLogin, [&](bool ok) { logins.push_back(ok); });
  // The service takes five wrong passwords for one account, then refuses even the right one.
  for (int i = 0; i < 5; ++i) {
    app->client->LoginUserByEmail(email, "equivocada" + std::to_string(i));
    // Each refusal is waited for before the next try, so the attempts reach the server one at a
    // time and the count rises from 1 to 5.
    ASSERT_TRUE(app->Until([&] { return logins.size() == static_cast<size_t>(i + 1); }));
  }
  EXPECT_TRUE(popups.empty());
  app->client->LoginUserByEmail(email, "clave-segura-9");
  ASSERT_TRUE(app->Until([&] { return logins.size() == 6; }));
  // The sixth attempt has the right password and still reports false, so listeners cannot tell
  // throttling from a wrong password by this event. The popup makes the difference, and it appears
  // exactly once.
  EXPECT_EQ(logins, std::vector<bool>(6, false));
  EXPECT_EQ(popups, std::vector<std::string>{"Demasiados intentos"});
}

}  // namespace
}  // namespace backend_test
