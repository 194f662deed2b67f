// Rewarded ads through the desktop house ad, headless with a manual clock, with the real
// profile and settings store: what an ad pays, when it is offered, how failures are retried;
// and coins only for what the child places.
#include "economy/admob_manager.h"

#include <gtest/gtest.h>

#include "../backend/backend_test_app.h"
#include "app/data.h"
#include "app/events.h"
#include "backend/user_data.h"
#include "economy/reward_button.h"
#include "editor/scene_data_stage.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_button.h"
#include "film/scene_data.h"
#include "platform/settings_store.h"
#include "records/so_data.h"

namespace {

using backend_test::Listen;

class AdsTest : public ::testing::Test {
 protected:
  // Each test calls this first, because the options decide how the house ad behaves: its length in
  // seconds, its reward, whether loads fail and whether showing fails. The order follows what each
  // component is given: the store comes before Data and UserData, the provider before
  // AdmobManager.
  void Build(platform::DesktopRewardedAds::Options options, bool signedIn = false) {
    store = std::make_unique<platform::SettingsStore>(dir.path() / "settings.db");
    // The saved sign-in has to be in the store before UserData is created with it; the signed-in
    // test then expects 300 as the balance at start.
    if (signedIn) {
      store->SetString("uid", "someone");
      store->SetInt("lastKnownScore", 300);
    }
    node = engine.CreateNode("AppState");
    Data::Config config;
    config.store = store.get();
    data = node->AddComponent<Data>(config);
    user = node->AddComponent<UserData>(store.get(), "device");
    data->userData = user;
    auto provider = std::make_unique<platform::DesktopRewardedAds>(options);
    // The raw pointer is taken before the move, because AdmobManager owns the provider from then
    // on. It is good only as long as that component lives.
    ads = provider.get();
    AdmobManager::Config c;
    c.testAdUnitId = "house-test";
    // Differs from the 20 and 35 that the tests' ads pay, so a reward of 20 must have come from
    // the loaded ad.
    c.mirelotesReward = 5;  // the layout's value until an ad has loaded
    admob = node->AddComponent<AdmobManager>(std::move(provider), c);
    data->admobManager = admob;
    engine::Node* b = engine.CreateNode("AdButton");
    buttonControl = b->AddComponent<engine::Button>();
    engine::Node* off = b->CreateChild("Off");
    button = b->AddComponent<RewardButton>();
    button->button = buttonControl;
    button->offState = off;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60.0);
  }
  // Adding 0.5 rounds to the nearest frame instead of cutting off: 5.5 s gives 330 frames, and a
  // product that lands just under a whole number does not lose one.
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  void TearDown() override {
    // Destroys the components while the store and engine they work with still exist. The node is
    // null if a test never called Build.
    if (node) node->Destroy();
  }

  // Members go in reverse order of declaration, so the engine is destroyed first, then the store,
  // and the folder that holds the database last.
  platform_test::TempDir dir;
  std::unique_ptr<platform::SettingsStore> store;
  engine::Engine engine{std::make_unique<engine::ManualClock>()};
  engine::Node* node = nullptr;
  Data* data = nullptr;
  UserData* user = nullptr;
  AdmobManager* admob = nullptr;
  platform::DesktopRewardedAds* ads = nullptr;
  engine::Button* buttonControl = nullptr;
  RewardButton* button = nullptr;
};

TEST_F(AdsTest, AnAdWatchedToTheEndPaysOnceAndAnAdClosedEarlyPaysNothing) {
  Build({5.0, {"mirelotes", 20}, false, false});
  std::vector<std::string> popups, questions;
  int updates = 0;
  Listen<const std::string&, const std::string&> p(Events::OnSimplePopup,
                                                   [&](const std::string& t, const std::string& x) { popups.push_back(t + "|" + x); });
  Listen<const std::string&, const Events::BoolCallback&> q(
      Events::OnConfirmationSignal, [&](const std::string& text, const Events::BoolCallback& answer) {
        questions.push_back(text);
        // Answers inside the signal itself, so question and answer are both over by the time
        // RewardAdDialog.Invoke returns.
        answer(true);
      });
  Listen<> u(Events::OnUpdateScore, [&] { ++updates; });
  Frames(3);
  ASSERT_TRUE(admob->IsRewardAdLoaded());
  EXPECT_EQ(admob->mirelotesReward, 20);  // the loaded ad's amount
  EXPECT_TRUE(button->IsUsable());
  const int before = user->userDataInDatabase.score;
  // Starting up may raise the event too; only updates from the ad onwards should count.
  updates = 0;
  Events::RewardAdDialog.Invoke();
  ASSERT_EQ(questions, (std::vector<std::string>{"¿Querés ganar 20 mirelotes por ver un anuncio?"}));
  Frames(2);
  EXPECT_TRUE(ads->IsShowing());
  EXPECT_FALSE(button->IsUsable());  // from opening on
  // These 330 frames, on top of the two above, outlast the 5-second ad and leave time for the
  // reward to be paid.
  Seconds(5.5);
  EXPECT_EQ(user->userDataInDatabase.score, before + 20);
  EXPECT_EQ(store->GetInt("score"), before + 20);
  EXPECT_EQ(popups, (std::vector<std::string>{"¡FELICITACIONES!|Te ganaste 20 mirelotes."}));
  EXPECT_GE(updates, 1);
  // A new ad is on its way at once; this one is closed early.
  Frames(3);
  ASSERT_TRUE(admob->IsRewardAdLoaded());
  Events::RewardAdDialog.Invoke();
  // 60 frames are one second into the 5-second ad. The 6 seconds after closing exceed its full
  // length, so a reward that still arrived late would be caught.
  Frames(60);
  ads->CloseEarly();
  Seconds(6.0);
  EXPECT_EQ(user->userDataInDatabase.score, before + 20);
  EXPECT_EQ(popups.size(), 1u);
}

TEST_F(AdsTest, AfterSeveralAdsOneTapAsksOnceAndANoShowsNothing) {
  Build({1.0, {"mirelotes", 35}, false, false});
  int asked = 0;
  bool say = true;
  Listen<const std::string&, const Events::BoolCallback&> q(
      Events::OnConfirmationSignal, [&](const std::string& text, const Events::BoolCallback& answer) {
        ++asked;
        EXPECT_EQ(text, "¿Querés ganar 35 mirelotes por ver un anuncio?");
        answer(say);
      });
  // Each round gives 3 frames for the load and 90 for the 1-second ad. If every load left one more
  // dialog listener behind, the rounds would ask 1, 2 and 3 times and asked would be 6.
  for (int i = 0; i < 3; ++i) {
    Frames(3);
    Events::RewardAdDialog.Invoke();
    Seconds(1.5);
  }
  EXPECT_EQ(asked, 3);
  Frames(3);
  // The listener holds this variable by reference, so from here on it answers no.
  say = false;
  Events::RewardAdDialog.Invoke();
  EXPECT_EQ(asked, 4);
  Frames(3);
  EXPECT_FALSE(ads->IsShowing());
  EXPECT_TRUE(admob->IsRewardAdLoaded());
  // A yes when no ad is ready does nothing either.
  Events::UserChoseToWatchAd.Invoke(true);
  Frames(1);
  ads->CloseEarly();
  Frames(1);
  Events::UserChoseToWatchAd.Invoke(true);
  EXPECT_FALSE(ads->IsShowing());
}

TEST_F(AdsTest, FailedLoadsBackOffToAMinute) {
  Build({5.0, {"mirelotes", 20}, true, false});
  Frames(2);
  EXPECT_EQ(ads->LoadCount(), 2);  // the first retry is the next frame
  Seconds(600);
  // next frame, 1, 2, 4, 8, 16, 32, then every 60 s: about 16 loads in ten minutes, not 36000.
  EXPECT_GE(ads->LoadCount(), 12);
  // Counted out, the first load and the retries after 0, 1, 2, 4, 8, 16 and 32 s make 8 loads by
  // second 63. One more every 60 s, from 123 to 543, adds another 8. The bounds leave room around
  // that 16.
  EXPECT_LE(ads->LoadCount(), 20);
  EXPECT_FALSE(button->IsUsable());
  EXPECT_DOUBLE_EQ(AdmobManager::RetryDelay(1), 0.0);
  EXPECT_DOUBLE_EQ(AdmobManager::RetryDelay(2), 1.0);
  // Doubling alone would make this delay 2^28 seconds, so the value shows the cap at work.
  EXPECT_DOUBLE_EQ(AdmobManager::RetryDelay(30), AdmobManager::kMaxRetrySeconds);
}

TEST_F(AdsTest, AnAdThatFailsToShowPaysNothingAndANewOneLoads) {
  Build({1.0, {"mirelotes", 20}, false, true});
  int popups = 0;
  Listen<const std::string&, const std::string&> p(Events::OnSimplePopup, [&](const std::string&, const std::string&) { ++popups; });
  Frames(3);
  ASSERT_TRUE(admob->IsRewardAdLoaded());
  const int before = user->userDataInDatabase.score;
  const int loads = ads->LoadCount();
  // Raises the answer directly and skips the dialog, so only the failed showing is under test.
  Events::UserChoseToWatchAd.Invoke(true);
  Seconds(2);
  EXPECT_EQ(user->userDataInDatabase.score, before);
  EXPECT_EQ(popups, 0);
  EXPECT_GT(ads->LoadCount(), loads);
  EXPECT_TRUE(admob->IsRewardAdLoaded());
}

TEST_F(AdsTest, ARewardBeforeTheSignedInBalanceLoadsIsKeptAside) {
  Build({1.0, {"mirelotes", 20}, false, false}, true);
  Frames(3);
  ASSERT_TRUE(user->IsLogged());
  // Both states are preconditions of the case: the saved uid makes the user logged in, while the
  // account's own balance has not arrived.
  ASSERT_FALSE(user->scoreLoaded);
  EXPECT_EQ(user->userDataInDatabase.score, 300);  // the last known balance, not 0
  Events::UserChoseToWatchAd.Invoke(true);
  Seconds(2);
  EXPECT_EQ(user->userDataInDatabase.score, 320);
  // The two parts stay separate in the store, 20 pending and 300 known, while the balance in
  // memory is their sum, 320.
  EXPECT_EQ(store->GetInt("localAddScore"), 20);
  EXPECT_EQ(store->GetInt("lastKnownScore"), 300);  // nothing written over the account's balance
}

TEST_F(AdsTest, ShowingKeyframesEarnsNoCoinPlacingDoes) {
  Build({1.0, {"mirelotes", 20}, false, false});
  Frames(2);
  const int before = user->userDataInDatabase.score;
  std::vector<SceneData> film(10);
  for (size_t i = 0; i < film.size(); ++i) {
    // The backgrounds cycle through 0, 1 and 2, so each keyframe differs from the one before it
    // and there is a change to show every time.
    film[i].bgID = static_cast<int>(i % 3);
    film[i].Init();
  }
  for (size_t i = 0; i < film.size(); ++i)
    SceneDataStage::AddSceneObjects(film[i], i ? &film[i - 1] : nullptr, nullptr);
  EXPECT_EQ(user->userDataInDatabase.score, before);
  // Placing goes through this event, unlike the direct AddSceneObjects calls above, and this is
  // the route that earns the coin.
  Events::AddSceneObject.Invoke(std::make_shared<SOBGData>());  // a background chosen in the palette
  EXPECT_EQ(user->userDataInDatabase.score, before + 1);
  EXPECT_EQ(store->GetInt("score"), before + 1);
}

}  // namespace
