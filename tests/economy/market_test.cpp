// The purchase dialog, the price badge, the market and the coin counter, headless through the
// real engine with a manual clock, on the real profile, inventory and settings store.
#include <gtest/gtest.h>

#include <algorithm>

#include "../backend/backend_test_app.h"
#include "app/data.h"
#include "app/events.h"
#include "backend/user_data.h"
#include "economy/admob_manager.h"
#include "economy/catalogues_data.h"
#include "economy/economy_managers.h"
#include "economy/inventory.h"
#include "economy/items.h"
#include "economy/ui_buy_items.h"
#include "economy/ui_market.h"
#include "economy/ui_score.h"
#include "engine/engine.h"
#include "engine/headless_backend.h"
#include "engine/node.h"
#include "engine/ui_animation.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "item_fixture.h"
#include "platform/settings_store.h"

namespace {

using backend_test::Listen;
using platform::Json;

// Market items carry a price first.
std::shared_ptr<ItemData> Item(ItemData::types type, const std::string& part, int price, int id = 0,
                               sexs sex = sexs::BI) {
  // Only the argument order changes here: price moves from third place to last. Item(OBJECT,
  // "cat", 4) therefore reaches the shared builder with id 0, sexs::BI and price 4.
  return economy_test::Item(type, part, id, sex, price);
}

// Holds a small app in two node trees: "AppState" carries the data, profile, inventory and ads,
// and "Overlays" carries the purchase dialog, market and counter. Tests act on the overlays or
// raise Events, then read the result from the profile, the inventory and the settings store.
class MarketTest : public ::testing::Test {
 protected:
  // Order matters: the store exists before the components that take its raw pointer, and the
  // overlays are built once Data has its profile, inventory and ads.
  void SetUp() override {
    store = std::make_unique<platform::SettingsStore>(dir.path() / "settings.db");
    // The balance is stored before UserData is created on the same store, so the profile starts
    // with 10 coins. Sums in the tests below count down from this 10.
    store->SetInt("score", 10);
    node = engine.CreateNode("AppState");
    Data::Config config;
    config.store = store.get();
    config.reloadLocal = true;  // the catalogue is handed in, not requested
    data = node->AddComponent<Data>(config);
    user = node->AddComponent<UserData>(store.get(), "device");
    data->userData = user;
    data->items = node->AddComponent<Items>();
    data->cataloguesData = node->AddComponent<CataloguesData>();
    inventory = node->AddComponent<Inventory>(store.get());
    data->inventory = inventory;
    auto provider = std::make_unique<platform::DesktopRewardedAds>(options);
    // The raw pointer is taken before the move, because provider is null once AdmobManager owns
    // the object.
    ads = provider.get();
    AdmobManager::Config c;
    c.testAdUnitId = "house-test";
    admob = node->AddComponent<AdmobManager>(std::move(provider), c);
    data->admobManager = admob;
    overlays = engine.CreateNode("Overlays");
    overlays->AddComponent<engine::Canvas>();
    BuildEconomyOverlays(engine, *overlays);
    // Read after BuildEconomyOverlays, which sets the dialog up; earlier there would be no dialog
    // of this engine to find.
    dialog = UIBuyItems::Instance();
    market = overlays->GetComponentInChildren<UIMarket>(true);
    score = overlays->GetComponentInChildren<UIScore>(true);
    Frames(3);
  }
  // The overlays go first, while the data they work with is still there.
  void TearDown() override {
    overlays->Destroy();
    node->Destroy();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60.0);
  }
  // Feeds a catalogue straight into CataloguesData as if the server had answered. Each top-level
  // key, such as "a" or "b", becomes one record. The parsed document keeps a name because the loop
  // reads its entries through items().
  void Catalogue(const char* json) {
    CataloguesData::Records records;
    const Json parsed = Json::parse(json);
    for (const auto& [k, v] : parsed.items()) records.emplace_back(k, v);
    data->cataloguesData->OnLoadCatalogueFromServer(&records, true);
  }

  platform::DesktopRewardedAds::Options options{1.0, {"mirelotes", 20}, true, false};  // no ad unless a test wants one
  // Members are destroyed from the bottom up, so the engine goes before the store its components
  // point to, and the directory goes after the store whose file it holds. Keep this order when
  // adding members.
  platform_test::TempDir dir;
  std::unique_ptr<platform::SettingsStore> store;
  engine::Engine engine{std::make_unique<engine::ManualClock>()};
  engine::Node* node = nullptr;
  engine::Node* overlays = nullptr;
  Data* data = nullptr;
  UserData* user = nullptr;
  Inventory* inventory = nullptr;
  AdmobManager* admob = nullptr;
  platform::DesktopRewardedAds* ads = nullptr;
  UIBuyItems* dialog = nullptr;
  UIMarket* market = nullptr;
  UIScore* score = nullptr;
};

// Records what the events report from its construction on, so create it before the action under
// test. The lists stand above the listeners, so they exist before a listener can write to them.
// The listeners capture this, so an object must stay where it was built.
struct Seen {
  std::vector<std::string> popups, questions;
  std::vector<UiSfxType> sounds;
  int bought = 0;
  Listen<const std::string&, const std::string&> p{Events::OnSimplePopup,
                                                  [this](const std::string& t, const std::string& x) { popups.push_back(t + "|" + x); }};
  // Only the text is kept. A test that has to answer the question adds its own listener for the
  // callback.
  Listen<const std::string&, const Events::BoolCallback&> q{
      Events::OnConfirmationSignal, [this](const std::string& text, const Events::BoolCallback&) { questions.push_back(text); }};
  Listen<UiSfxType> s{Events::OnUiSfx, [this](UiSfxType t) {
                        // Other interface sounds are dropped, so tests can compare the whole list
                        // with exactly one OK or WRONG.
                        if (t == UiSfxType::OK || t == UiSfxType::WRONG) sounds.push_back(t);
                      }};
  Listen<const std::shared_ptr<ItemData>&> b{Events::OnBuyitem, [this](const std::shared_ptr<ItemData>&) { ++bought; }};
};

TEST_F(MarketTest, BuyingWithEnoughAndWithTooFewCoins) {
  ASSERT_TRUE(dialog);
  ASSERT_EQ(user->userDataInDatabase.score, 10);
  struct Case {
    const char* what;
    int price;
    bool bought;
  };
  // A price equal to the balance is affordable; one coin more is not.
  for (const Case c : {Case{"one coin short", 11, false}, Case{"exactly the balance", 10, true}}) {
    SCOPED_TRACE(c.what);
    // A fresh recorder for each case starts the counts and lists from nothing.
    Seen seen;
    const auto item = Item(ItemData::types::BACKGROUND, "forest", c.price);
    int confirmed = 0, refused = 0;
    // The flag picks the counter, so a callback run with false would show up in refused instead of
    // passing unnoticed.
    dialog->Open([&](bool ok) { (ok ? confirmed : refused)++; }, item);
    EXPECT_TRUE(dialog->IsOpen());
    EXPECT_EQ(dialog->priceField->text, std::to_string(c.price));
    EXPECT_TRUE(dialog->thumb->sprite);  // "Backgrounds/forest"
    dialog->Ok();
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(seen.bought, c.bought ? 1 : 0);
    EXPECT_EQ(confirmed, c.bought ? 1 : 0);
    EXPECT_EQ(refused, 0);  // OnConfirm runs only on success
    EXPECT_EQ(inventory->HasItem(*item), c.bought);
    if (c.bought) {
      EXPECT_EQ(seen.sounds, (std::vector<UiSfxType>{UiSfxType::OK}));
      EXPECT_TRUE(seen.popups.empty());
    } else {
      EXPECT_EQ(seen.sounds, (std::vector<UiSfxType>{UiSfxType::WRONG}));
      EXPECT_EQ(seen.popups, (std::vector<std::string>{"¡UPS!|No te alcanzan las monedas"}));
    }
  }
  // 10 - 10 = 0, in the profile and in the store alike. The inventory string holds forest once, so
  // the refused attempt left no entry.
  EXPECT_EQ(user->userDataInDatabase.score, 0);
  EXPECT_EQ(store->GetInt("score"), 0);
  EXPECT_EQ(store->GetString("inventory_backgrounds"), "forest:");
}

TEST_F(MarketTest, AnOwnedItemIsNeverChargedAgain) {
  Seen seen;
  const auto cat = Item(ItemData::types::OBJECT, "cat", 4);
  // Raising the event directly skips the dialog, yet it still charges and records the item: 10 - 4
  // = 6.
  Events::OnBuyitem.Invoke(cat);  // bought before
  // The recorder heard that purchase too, so its count is cleared before the dialog is tried.
  seen.bought = 0;
  ASSERT_EQ(user->userDataInDatabase.score, 6);
  // A second button for the same item (lists repeat, packs re-append) still shows the price.
  const auto again = Item(ItemData::types::OBJECT, "cat", 4);
  int confirmed = 0;
  dialog->Open([&](bool ok) { confirmed += ok; }, again);
  dialog->Ok();
  // For an owned item, Ok still confirms and plays the OK sound, but it raises no purchase event,
  // so the balance stays at 6.
  EXPECT_EQ(confirmed, 1);
  EXPECT_EQ(seen.bought, 0);
  EXPECT_EQ(user->userDataInDatabase.score, 6);
  EXPECT_EQ(seen.sounds, (std::vector<UiSfxType>{UiSfxType::OK}));
  // Closing without buying leaves an item unowned and the callback unrun.
  const auto tree = Item(ItemData::types::OBJECT, "tree", 1);
  // The tree costs 1 and 6 coins are left, so it is the closing, not the price, that prevents the
  // purchase.
  dialog->Open([&](bool ok) { confirmed += ok; }, tree);
  dialog->NotMoneyDone(false);
  dialog->Ok();  // a stray tap after closing buys nothing either
  EXPECT_EQ(confirmed, 1);
  EXPECT_FALSE(inventory->HasItem(*tree));
}

TEST(MarketAdOffer, TooFewCoinsWithAnAdReadyOffersTheAd) {
  // This test builds its own app because the fixture's ad options keep ads from loading. The
  // locals keep the fixture's order, directory, store, engine, so they are destroyed safely in
  // reverse.
  platform_test::TempDir dir;
  platform::SettingsStore store(dir.path() / "settings.db");
  store.SetInt("score", 3);
  engine::Engine engine{std::make_unique<engine::ManualClock>()};
  engine::Node* node = engine.CreateNode("AppState");
  Data::Config config;
  config.store = &store;
  Data* data = node->AddComponent<Data>(config);
  data->userData = node->AddComponent<UserData>(&store, "device");
  data->inventory = node->AddComponent<Inventory>(&store);
  AdmobManager::Config c;
  c.testAdUnitId = "house-test";
  // The third option is false here and true in the fixture; that is what lets an ad load.
  data->admobManager = node->AddComponent<AdmobManager>(
      std::make_unique<platform::DesktopRewardedAds>(platform::DesktopRewardedAds::Options{1.0, {"mirelotes", 20}, false, false}), c);
  engine::Node* overlays = engine.CreateNode("Overlays");
  overlays->AddComponent<engine::Canvas>();
  BuildEconomyOverlays(engine, *overlays);
  for (int i = 0; i < 3; ++i) engine.Step(1.0 / 60.0);
  // A precondition: with no ad loaded, the dialog would show the plain popup of the first test
  // instead of a question.
  ASSERT_TRUE(data->admobManager->IsRewardAdLoaded());
  Seen seen;
  std::vector<bool> watch;
  Listen<bool> w(Events::UserChoseToWatchAd, [&](bool yes) { watch.push_back(yes); });
  Events::BoolCallback answer;
  // Hears the same event as the recorder, but keeps the callback so the test can answer as the
  // player would.
  Listen<const std::string&, const Events::BoolCallback&> q(Events::OnConfirmationSignal,
                                                           [&](const std::string&, const Events::BoolCallback& a) { answer = a; });
  // A price of 30 against 3 coins takes the refusal path.
  UIBuyItems::Instance()->Open([](bool) {}, Item(ItemData::types::OBJECT, "sun", 30));
  UIBuyItems::Instance()->Ok();
  EXPECT_EQ(seen.sounds, (std::vector<UiSfxType>{UiSfxType::WRONG}));
  EXPECT_TRUE(seen.popups.empty());
  ASSERT_EQ(seen.questions,
            (std::vector<std::string>{"¡UPS! No te alcanzan las monedas\n¿Querés ganar 20 mirelotes por ver un anuncio?"}));
  ASSERT_TRUE(answer);
  // Answering yes must be passed on as UserChoseToWatchAd(true), exactly once.
  answer(true);
  EXPECT_EQ(watch, (std::vector<bool>{true}));
  overlays->Destroy();
  node->Destroy();
}

TEST_F(MarketTest, TheCounterGroupsThousandsAndBumps) {
  ASSERT_TRUE(score);
  // The score is set without a purchase, so the event has to be raised by hand for the counter to
  // read it again. 12345 is shown with a dot between the groups.
  user->userDataInDatabase.score = 12345;
  Events::OnUpdateScore.Invoke();
  EXPECT_EQ(score->field->text, "12.345");
  EXPECT_TRUE(score->anim->IsPlaying());
  // A garment preview with a palette, and one whose pieces take none.
  UIBuyItems::paletteOf = [](const ItemData& item) { return item.id == 1 ? std::string("dress") : std::string("notint"); };
  dialog->Open([](bool) {}, Item(ItemData::types::CLOTH, "dress", 5, 1, sexs::GIRL));
  EXPECT_TRUE(dialog->palleteThumb->GetNode()->ActiveSelf());
  dialog->Open([](bool) {}, Item(ItemData::types::CLOTH, "dress", 5, 2, sexs::GIRL));
  EXPECT_FALSE(dialog->palleteThumb->GetNode()->ActiveSelf());
  // The hook is static and outlives this fixture, so it is cleared to keep it from later tests.
  UIBuyItems::paletteOf = nullptr;
  dialog->SetOff();
}

// A garment's strip of colour dots stands inside the picture box, under the picture, whatever
// the length of its palette; a prop's picture has the whole box.
TEST_F(MarketTest, APalettesStripStaysInsideThePictureBoxUnderThePicture) {
  // Touching edges count as inside, so a strip flush with the border passes.
  auto inside = [](engine::Rect in, engine::Rect out) {
    return in.x >= out.x && in.y >= out.y && in.x + in.w <= out.x + out.w && in.y + in.h <= out.y + out.h;
  };
  // Measured once, before a palette is shown, so each strip is held against the same box.
  const engine::Rect box = dialog->thumb->GetNode()->Parent()->GetComponent<engine::RectTransform>()->ScreenRect();
  for (const char* palette : {"dress", "skinbasic", "glasses"}) {  // ten, six and seven dots
    UIBuyItems::paletteOf = [palette](const ItemData&) { return std::string(palette); };
    dialog->Open([](bool) {}, Item(ItemData::types::CLOTH, "dress", 5, 1, sexs::GIRL));
    // A frame runs between opening and measuring, so the rectangles read below belong to the
    // palette just set.
    Frames(1);
    ASSERT_TRUE(dialog->palleteThumb->GetNode()->ActiveSelf()) << palette;
    const engine::Rect strip = dialog->palleteThumb->GetRectTransform()->ScreenRect();
    const engine::Rect picture = dialog->thumb->GetRectTransform()->ScreenRect();
    EXPECT_TRUE(inside(strip, box)) << palette;
    EXPECT_LE(picture.y + picture.h, strip.y) << palette;  // screen y grows downwards
  }
  UIBuyItems::paletteOf = nullptr;
  dialog->Open([](bool) {}, Item(ItemData::types::OBJECT, "sun", 30));
  Frames(1);
  EXPECT_FALSE(dialog->palleteThumb->GetNode()->ActiveSelf());
  const engine::Rect picture = dialog->thumb->GetRectTransform()->ScreenRect();
  // With no strip, only a fixed margin of 32 is lost: a box 232 high expects a picture of 200,
  // give or take 1.
  EXPECT_NEAR(picture.h, box.h - 32, 1.0);
  dialog->SetOff();
}

TEST_F(MarketTest, TheMarketOffersActiveCataloguesAndOwnedItemsOfOthers) {
  ASSERT_TRUE(market);
  Catalogue(R"({
    "a": {"isActive": true, "hair": [{"partName": "hair", "id": 2, "price": 30, "sex": 0}],
          "objects": [{"partName": "cat", "price": 5}, {"partName": "sun", "price": 30}],
          "backgrounds": [{"partName": "forest", "id": 2, "price": 60}]},
    "b": {"isActive": false, "objects": [{"partName": "robot", "price": 30}, {"partName": "kite", "price": 30}]}
  })");
  // Kite and robot are both in the inactive catalogue, but only kite is owned, so only kite is
  // listed. Its price of 0 leaves the balance at 10.
  Events::OnBuyitem.Invoke(Item(ItemData::types::OBJECT, "kite", 0));
  Events::OnOpenMarket.Invoke(MenuData::MenuCategories::MAIN);
  ASSERT_TRUE(market->IsOpen());
  std::vector<std::string> names;
  for (const auto& b : market->Buttons()) names.push_back(b->item->partName);
  // The list runs hair, objects, backgrounds, with the owned item of the inactive catalogue at the
  // end. The indexes used below rely on this order.
  EXPECT_EQ(names, (std::vector<std::string>{"hair", "cat", "sun", "forest", "kite"}));
  const auto& kite = market->Buttons().back();
  EXPECT_TRUE(kite->owned->ActiveSelf());
  EXPECT_FALSE(kite->price->GetNode()->ActiveSelf());
  EXPECT_EQ(market->Buttons()[1]->price->priceField->text, "5");
  // A category opens its shelf; opening again rebuilds nothing.
  market->Close();
  Events::OnOpenMarket.Invoke(MenuData::MenuCategories::SCENE);
  EXPECT_EQ(market->Showing(), UIMarket::Shelf::OBJECTS);
  // Changing shelf hides buttons without removing them, so index 0 is still the hair and index 1
  // the cat.
  EXPECT_FALSE(market->Buttons()[0]->GetNode()->ActiveSelf());  // the hair
  EXPECT_TRUE(market->Buttons()[1]->GetNode()->ActiveSelf());
  // Buying from the market: the dialog, then the mark.
  const auto cat = market->Buttons()[1];
  cat->Clicked();
  ASSERT_TRUE(dialog->IsOpen());
  dialog->Ok();
  EXPECT_TRUE(cat->owned->ActiveSelf());
  // 10 - 0 for the kite - 5 for the cat = 5.
  EXPECT_EQ(user->userDataInDatabase.score, 5);
}

}  // namespace

namespace {

TEST_F(MarketTest, ATapOnAMarketItemOpensThePurchaseDialog) {
  // Gives the engine a 1280 by 720 screen before the market opens, so the button's rectangle and
  // the injected tap share known coordinates.
  engine.SetBackend(std::make_unique<engine::HeadlessBackend>(1280, 720));
  Catalogue(R"({"a": {"isActive": true, "backgrounds": [{"partName": "forest", "id": 2, "price": 6}]}})");
  Events::OnOpenMarket.Invoke(MenuData::MenuCategories::MAIN);
  Frames(2);
  ASSERT_EQ(market->Buttons().size(), 1u);
  // Read only after two frames with the market open, so the tap aims at where the button really
  // stands.
  const engine::Rect r = market->Buttons()[0]->GetNode()->GetComponent<engine::RectTransform>()->ScreenRect();
  const engine::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
  engine.GetInput().InjectMouseDown(centre);
  // Press and release fall in separate frames, so the input passes through a held state as a real
  // tap does.
  Frames(1);
  engine.GetInput().InjectMouseUp(centre);
  Frames(2);
  // Open past the dialog's first frame (its start must not close it).
  EXPECT_TRUE(dialog->IsOpen());
}

}  // namespace

namespace {

TEST_F(MarketTest, PicturesComeFirstForTheCellsInSightAndSoonForTheRest) {
  engine.SetBackend(std::make_unique<engine::HeadlessBackend>(1280, 720));
  std::string objects;
  // The comma goes before every entry but the first, which keeps the JSON valid. All forty entries
  // name the same cat, and repeats must still get a button each.
  for (int i = 0; i < 40; ++i) objects += std::string(i ? "," : "") + R"({"partName": "cat", "price": 5})";
  Catalogue((R"({"a": {"isActive": true, "objects": [)" + objects + "]}}").c_str());
  Events::OnOpenMarket.Invoke(MenuData::MenuCategories::MAIN);
  // A single frame, because pictures keep arriving with each one and more frames could fill the
  // cells below the fold before they are checked.
  Frames(1);
  const auto& buttons = market->Buttons();
  ASSERT_EQ(buttons.size(), 40u);
  // The first cells show; the last ones are below the fold and have no picture yet.
  EXPECT_TRUE(buttons.front()->HasPicture());
  EXPECT_TRUE(buttons.front()->image->sprite);
  EXPECT_FALSE(buttons.back()->HasPicture());
  const size_t shown = std::count_if(buttons.begin(), buttons.end(), [](const auto& b) { return b->HasPicture(); });
  // The exact number depends on the layout, so it is only bracketed: more than 7 cells have
  // pictures, but not all 40.
  EXPECT_GT(shown, 7u);
  EXPECT_LT(shown, 40u);
  // A few more each frame, until every cell has its own.
  Frames(static_cast<int>((40 - shown) / UIMarket::kPicturesPerFrame) + 1);
  // The wait above divides the missing pictures by the number per frame, rounding down, and adds
  // one frame for the remainder. If 12 were shown and 5 came per frame, 28 / 5 gives 5, so 6
  // frames.
  for (const auto& b : buttons) EXPECT_TRUE(b->HasPicture() && b->image->sprite) << b->id;
  // Opening again builds nothing and keeps them.
  market->Close();
  Events::OnOpenMarket.Invoke(MenuData::MenuCategories::MAIN);
  EXPECT_TRUE(market->Buttons().back()->image->sprite);
}

}  // namespace
