// The film maker's prop and background palettes with prices: what they offer, what is owned,
// and buying from them through the purchase dialog, headless through the real engine on the
// real profile, inventory and settings store.
#include <gtest/gtest.h>

#include <algorithm>

#include "../backend/backend_test_app.h"
#include "../editor/film_maker_screen_fixture.h"
#include "backend/user_data.h"
#include "economy/admob_manager.h"
#include "economy/economy_managers.h"
#include "economy/inventory.h"
#include "economy/ui_buy_items.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "platform/settings_store.h"

namespace {

using backend_test::Listen;

class PalettePurchase : public stage_test::FilmMakerScreenTest {
 public:
  // The button of an item by its image name ("cat", "forest"), or null when it is not offered.
  template <class B>
  B* Find(UIPalette* palette, const std::string& partName) {
    for (B* b : Buttons<B>(palette))
      if (b->data->itemData && b->data->itemData->partName == partName) return b;
    return nullptr;
  }

 protected:
  // The profile, inventory and ads join the app state before the film maker starts, so they
  // hear everything it raises from its first frame.
  Scenario* BuildScene() override {
    store = std::make_unique<platform::SettingsStore>(dir.path() / "settings.db");
    store->SetInt("score", 100);
    engine::Node* app = data->GetNode();
    user = app->AddComponent<UserData>(store.get(), "device");
    data->userData = user;
    inventory = app->AddComponent<Inventory>(store.get());
    data->inventory = inventory;
    AdmobManager::Config c;
    c.testAdUnitId = "house-test";
    data->admobManager =
        app->AddComponent<AdmobManager>(std::make_unique<platform::DesktopRewardedAds>(AdOptions()), c);
    overlays = Eng().CreateNode("Overlays");
    overlays->AddComponent<engine::Canvas>();
    BuildEconomyOverlays(Eng(), *overlays);
    return FilmMakerScreenTest::BuildScene();
  }
  void SetUp() override {
    StageTest::SetUp();
    dialog = UIBuyItems::Instance();
    ui = UIManager::Instance();
    for (int i = 0; i < 3; ++i) Step();
  }
  // No ad ever loads unless a suite wants one.
  virtual platform::DesktopRewardedAds::Options AdOptions() { return {1.0, {"mirelotes", 20}, true, false}; }

  std::shared_ptr<ItemData> Catalogued(const std::string& partName) {
    for (const auto& s : items->stickers)
      if (s->itemData->partName == partName) return s->itemData;
    for (const auto& b : items->backgrounds)
      if (b->itemData->partName == partName) return b->itemData;
    return nullptr;
  }
  int Coins() const { return user->userDataInDatabase.score; }

  platform_test::TempDir dir;
  std::unique_ptr<platform::SettingsStore> store;
  UserData* user = nullptr;
  Inventory* inventory = nullptr;
  engine::Node* overlays = nullptr;
  UIBuyItems* dialog = nullptr;
  UIManager* ui = nullptr;
};

struct Seen {
  std::vector<std::string> popups, questions;
  std::vector<UiSfxType> sounds;
  Listen<const std::string&, const std::string&> p{Events::OnSimplePopup,
                                                  [this](const std::string& t, const std::string& x) { popups.push_back(t + "|" + x); }};
  Listen<const std::string&, const Events::BoolCallback&> q{
      Events::OnConfirmationSignal, [this](const std::string& text, const Events::BoolCallback&) { questions.push_back(text); }};
  Listen<UiSfxType> s{Events::OnUiSfx, [this](UiSfxType t) {
                        if (t == UiSfxType::WRONG) sounds.push_back(t);
                      }};
};

template <class B>
bool BadgeShown(const B* b) {
  return b->priceSignal->GetNode()->ActiveSelf();
}

// What a palette shows for one item: left out, owned (backdrop, no badge) or for sale at a price.
struct Offer {
  const char* partName;
  bool offered, owned;
  const char* price;
};

template <class B>
void ExpectOffers(PalettePurchase& t, UIPalette* palette, std::initializer_list<Offer> offers) {
  palette->SetActive(true);
  for (const Offer& o : offers) {
    SCOPED_TRACE(o.partName);
    B* b = t.Find<B>(palette, o.partName);
    ASSERT_EQ(b != nullptr, o.offered);
    if (!b) continue;
    EXPECT_EQ(b->hasItem, o.owned);
    EXPECT_EQ(BadgeShown(b), !o.owned);
    EXPECT_EQ(b->background->GetNode()->ActiveSelf(), o.owned);
    if (!o.owned) {
      EXPECT_EQ(b->priceSignal->priceField->text, o.price);
    }
  }
}

TEST_F(PalettePurchase, ANewStoryEarnsNothingUntilTheChildPlacesSomething) {
  ASSERT_TRUE(objects->bgData);  // the new story's background, shown
  EXPECT_EQ(Coins(), 100);
  EXPECT_EQ(store->GetInt("score"), 100);
}

TEST_F(PalettePurchase, PalettesShowPricesKeepOwnedItemsAndLeaveOutWhatIsNotOnOffer) {
  // Owned before: a background on offer, and a prop of the switched-off catalogue.
  inventory->OnBuyitem(Catalogued("forest"));
  inventory->OnBuyitem(Catalogued("robot"));
  ExpectOffers<BGButton>(*this, ui->backgrounds,
                         {{"park", true, true, ""}, {"forest", true, true, ""}, {"city", true, false, "40"},
                          {"farm", false, false, ""}});
  ExpectOffers<ObjectButton>(*this, ui->objects,
                             {{"cat", true, true, ""}, {"sun", true, false, "30"}, {"robot", true, true, ""},
                              {"treasure", false, false, ""}, {"balloon_red", false, false, ""}});
  // The end sign stays last, free and owned.
  ObjectButton* fin = Buttons<ObjectButton>(ui->objects).back();
  EXPECT_EQ(fin->data, items->finItem);
  EXPECT_TRUE(fin->hasItem);
  EXPECT_FALSE(BadgeShown(fin));
}

TEST_F(PalettePurchase, BuyingABackgroundPlacesItAtOnceAndOwnedItemsSkipTheDialog) {
  const int step = data->settings ? data->settings->scoreAddStep : 1;
  ui->backgrounds->SetActive(true);
  BGButton* city = Find<BGButton>(ui->backgrounds, "city");
  ASSERT_TRUE(city);
  ASSERT_FALSE(city->hasItem);
  city->Clicked();
  ASSERT_TRUE(dialog->IsOpen());
  EXPECT_EQ(dialog->priceField->text, "40");
  EXPECT_TRUE(ui->backgrounds->IsOpen());  // nothing placed while the child decides
  dialog->Ok();
  EXPECT_EQ(objects->bgData, city->data);
  EXPECT_FALSE(ui->backgrounds->IsOpen());
  EXPECT_EQ(Coins(), 100 - 40 + step);  // placing earns, as any placing does
  EXPECT_EQ(store->GetString("inventory_backgrounds"), "city:");
  EXPECT_EQ(store->GetInt("score"), Coins());

  // Shown again: owned; a tap places it without the dialog or a charge.
  ui->backgrounds->SetActive(true);
  BGButton* again = Find<BGButton>(ui->backgrounds, "city");
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->hasItem);
  EXPECT_FALSE(BadgeShown(again));
  objects->AddSceneObject(items->backgrounds[0]);
  again->Clicked();
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_EQ(objects->bgData, again->data);
  EXPECT_EQ(Coins(), 100 - 40 + 2 * step);

  // A prop bought from its palette lands on the stage as a copy.
  ui->objects->SetActive(true);
  ObjectButton* sun = Find<ObjectButton>(ui->objects, "sun");
  ASSERT_TRUE(sun);
  const size_t before = objects->Count();
  sun->Clicked();
  ASSERT_TRUE(dialog->IsOpen());
  dialog->Ok();
  ASSERT_EQ(objects->Count(), before + 1);
  EXPECT_EQ(objects->Objects().back()->data->itemName, "objects/sun");
  EXPECT_NE(objects->Objects().back()->data, sun->data);
  EXPECT_EQ(store->GetString("inventory_objects"), "sun:");
  EXPECT_EQ(Coins(), 100 - 40 - 30 + 3 * step);
}

TEST_F(PalettePurchase, TooFewCoinsSaysSoAndPlacesNothing) {
  user->userDataInDatabase.score = 39;
  store->SetInt("score", 39);
  ui->backgrounds->SetActive(true);
  BGButton* city = Find<BGButton>(ui->backgrounds, "city");
  ASSERT_TRUE(city);
  const auto shown = objects->bgData;
  Seen seen;
  city->Clicked();
  dialog->Ok();
  EXPECT_EQ(seen.sounds, (std::vector<UiSfxType>{UiSfxType::WRONG}));
  EXPECT_EQ(seen.popups, (std::vector<std::string>{"¡UPS!|No te alcanzan las monedas"}));
  EXPECT_TRUE(seen.questions.empty());
  EXPECT_EQ(objects->bgData, shown);
  EXPECT_TRUE(ui->backgrounds->IsOpen());
  EXPECT_FALSE(city->hasItem);
  EXPECT_TRUE(BadgeShown(city));
  EXPECT_EQ(Coins(), 39);
  EXPECT_EQ(store->GetString("inventory_backgrounds"), "");
  // Closing the dialog without buying leaves it all as it was too.
  city->Clicked();
  dialog->NotMoneyDone(false);
  EXPECT_FALSE(city->hasItem);
  EXPECT_EQ(objects->bgData, shown);
}

class PalettePurchaseWithAnAd : public PalettePurchase {
 protected:
  platform::DesktopRewardedAds::Options AdOptions() override { return {1.0, {"mirelotes", 20}, false, false}; }
};

TEST_F(PalettePurchaseWithAnAd, TooFewCoinsOffersTheAd) {
  ASSERT_TRUE(data->admobManager->IsRewardAdLoaded());
  user->userDataInDatabase.score = 10;
  ui->objects->SetActive(true);
  ObjectButton* sun = Find<ObjectButton>(ui->objects, "sun");
  ASSERT_TRUE(sun);
  const size_t before = objects->Count();
  Seen seen;
  sun->Clicked();
  dialog->Ok();
  EXPECT_EQ(seen.sounds, (std::vector<UiSfxType>{UiSfxType::WRONG}));
  EXPECT_TRUE(seen.popups.empty());
  EXPECT_EQ(seen.questions,
            (std::vector<std::string>{"¡UPS! No te alcanzan las monedas\n¿Querés ganar 20 mirelotes por ver un anuncio?"}));
  EXPECT_EQ(objects->Count(), before);
  EXPECT_FALSE(sun->hasItem);
}

}  // namespace
