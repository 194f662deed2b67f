// Journeys of the real app in a real X window around coins, challenges' winners, the window
// itself and stories shared to challenges: buying with enough coins and with too few (the ad
// offer, the house ad, its reward), an administrator naming winners, F11 through a window
// manager, and editing a shared story while another challenge is selected.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <string>

#include "platform/settings_store.h"

#include "window_journey.h"
#include "window_journey_fixture.h"

namespace {

namespace fs = std::filesystem;
using journey::Box;
using journey::WindowJourney;

// ------------------------------------------------------------------------ buying with coins

namespace shop {
constexpr const char* kCart = "tap 910 56\n";          // the market's cart beside the coins
constexpr const char* kBackgrounds = "tap 1037 86\n";  // its "Fondos"
constexpr const char* kClassroom = "tap 178 245\n";    // the first background on the shelf, 60
constexpr const char* kCity = "tap 843 430\n";         // 450 in this journey's catalogue
constexpr const char* kBuy = "tap 640 558\n";          // the purchase dialog's "Comprar"
constexpr const char* kYes = "tap 790 460\n";          // "Sí" to the ad offer
constexpr const char* kCloseMarket = "tap 1202 46\n";
const Box kCoins{1080, 30, 86, 44};                     // the number in the coin pill
const Box kDialogTitle{500, 110, 280, 56};              // "¿Lo querés?"
const Box kOffer{330, 195, 620, 210};                   // "¡UPS! No te alcanzan las monedas ..."
const Box kAdCountdown{380, 636, 520, 46};              // "El anuncio termina en N"
const Box kReward{250, 40, 780, 190};                   // "¡FELICITACIONES!" "Te ganaste 20 mirelotes."
}  // namespace shop shop

// The project's seed with one background dearer than the starting coins less the first one.
nlohmann::json SeedWithADearBackground() {
  nlohmann::json seed = journey::ProjectSeed();
  for (auto& item : seed["database"]["catalogos"]["basico"]["backgrounds"])
    if (item["partName"] == "city") item["price"] = 450;
  return seed;
}

TEST_F(WindowJourney, BuyingWithEnoughCoinsThenTooFewWatchingTheAdForTheRewardAndBuying) {
  UsePrivateServer(SeedWithADearBackground());
  if (HasFatalFailure()) return;
  using namespace shop;
  const std::string toTheShelf = std::string(kCart) + "wait 0.5\n" + kBackgrounds + "wait 0.5\n";
  const std::string script =
      std::string(journey::kIntroToMenu) + toTheShelf + kClassroom + "wait 0.5\n"
      "screenshot " + Shot("dialog") + "\n" + kBuy + "wait 1\n" + kCloseMarket + "wait 0.5\n"
      "screenshot " + Shot("paid") + "\n" + toTheShelf + kCity + "wait 0.5\n" + kBuy + "wait 1\n"
      "screenshot " + Shot("offer") + "\n" + kYes + "wait 1\n"
      "screenshot " + Shot("ad") + "\n"
      "wait 4.1\n"  // the ad's 5 s are over
      "screenshot " + Shot("reward") + "\n" + kCloseMarket + "wait 0.5\n"
      "screenshot " + Shot("rewarded") + "\n"
      "wait 5.5\n" +  // the message has gone from over the market's tabs
      toTheShelf + kCity + "wait 0.5\n" + kBuy + "wait 1\n" + kCloseMarket +
      "wait 0.5\n"
      "screenshot " + Shot("bought") + "\n";
  ASSERT_EQ(Run("shop", script), 0) << Log("shop");

  // Drawn: the dialog, the coins after each change, the offer, the ad counting down, the reward.
  EXPECT_TRUE(journey::MatchesReference(Load("dialog"), "buy_dialog_title", kDialogTitle, dir));
  EXPECT_TRUE(journey::MatchesReference(Load("paid"), "menu_coins_439", kCoins, dir));
  EXPECT_TRUE(journey::MatchesReference(Load("offer"), "buy_offer_ad", kOffer, dir));
  EXPECT_TRUE(journey::MatchesReference(Load("ad"), "house_ad_ends_in_4", kAdCountdown, dir));
  EXPECT_TRUE(journey::MatchesReference(Load("reward"), "ad_reward_20", kReward, dir));
  EXPECT_TRUE(journey::MatchesReference(Load("rewarded"), "menu_coins_459", kCoins, dir));
  EXPECT_TRUE(journey::MatchesReference(Load("bought"), "menu_coins_9", kCoins, dir));
  // Nothing else over the menu once the market is closed: no question left from the offer.
  EXPECT_FALSE(journey::LooksLike(Load("bought"), "buy_offer_ad", kOffer));

  // Stored: both backgrounds owned, 499 - 60 + 20 - 450 coins left.
  platform::SettingsStore store(dir / "data" / "settings.db");
  EXPECT_EQ(store.GetInt("score", -1), 9);
  EXPECT_EQ(store.GetString("inventory_backgrounds"), "classroom:city:");
}

}  // namespace
