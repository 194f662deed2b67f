// The inventory on the device (real settings store) and on the local server over loopback, the
// move of the device copy at sign-in, and the catalogue as the server seeds it.
#include "economy/inventory.h"

#include <httplib.h>

#include "../backend/backend_test_app.h"
#include "economy/catalogues_data.h"
#include "economy/items.h"
#include "item_fixture.h"

namespace backend_test {
namespace {

using economy_test::Item;

// Sign-ups need an address the server has not seen. The process id separates test runs and the
// counter separates calls within one run.
std::string UniqueEmail(const std::string& tag) {
  static int n = 0;
  return tag + "-inv-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + "@historias.test";
}

// The app state with the economy's managers wired as the app wires them.
struct EconomyApp : TestApp {
  // The base class has already built the node, store, data and user when this body runs, and the
  // seed is handed to it so that the store can be filled beforehand.
  explicit EconomyApp(BackendConfig config, std::function<void(platform::SettingsStore&)> seed = nullptr)
      : TestApp(std::move(config), std::move(seed)) {
    items = node->AddComponent<Items>();
    data->items = items;
    inventory = node->AddComponent<Inventory>(store.get());
    data->inventory = inventory;
    catalogue = node->AddComponent<CataloguesData>();
    data->cataloguesData = catalogue;
    // The user component can outlive the inventory, so the hook holds a Ref and checks it instead
    // of keeping a raw pointer. Sign-in reaches the inventory through this hook.
    user->migrateInventoryToServer = [inv = engine::Ref<Inventory>(inventory)] {
      if (inv) inv->MigrateDataToServer();
    };
  }
  Items* items = nullptr;
  Inventory* inventory = nullptr;
  CataloguesData* catalogue = nullptr;
};

class InventoryTest : public ::testing::Test {
 protected:
  void SetUp() override { RequireBackend(&env, &config); }

  std::unique_ptr<EconomyApp> MakeApp(std::function<void(platform::SettingsStore&)> seed = nullptr) {
    return std::make_unique<EconomyApp>(config, std::move(seed));
  }
  // Waits for the sign-up event whatever its result, then lets IsLogged decide. A failed ASSERT
  // leaves only this helper, and the calling test goes on.
  void SignUp(EconomyApp& app, const std::string& email) {
    int done = 0;
    Listen<bool> listen(Events::OnSignUp, [&](bool) { ++done; });
    app.client->SignUpUserEmail("Nena", email, "clave-segura-inv");
    ASSERT_TRUE(app.Until([&] { return done > 0; }));
    ASSERT_TRUE(app.user->IsLogged());
    app.Settle();
  }
  // Reads the database directly over HTTP, past the app's own client, so the tests see what the
  // server really stored. No response or an unreadable body gives a null value.
  platform::Json Get(const std::string& path, const std::string& token) {
    httplib::Client c(env.host, env.port);
    auto r = c.Get((path + ".json?auth=" + token).c_str());
    if (!r) return nullptr;
    return platform::ParseJson(r->body).value_or(nullptr);
  }

  BackendEnv env;
  BackendConfig config;
};

TEST_F(InventoryTest, OwnershipRules) {
  auto app = MakeApp();
  app->Settle(0.1);
  Inventory& inv = *app->inventory;
  // A garment is identified by part, id and sex together; the checks below change the sex and then
  // the id, and each change makes it an item that is not owned.
  const auto hair3Girl = Item(ItemData::types::CLOTH, "hair", 3, sexs::GIRL);
  inv.OnBuyitem(hair3Girl);
  EXPECT_TRUE(inv.HasItem(*hair3Girl));
  EXPECT_FALSE(inv.HasItem(*Item(ItemData::types::CLOTH, "hair", 3, sexs::BOY)));
  EXPECT_FALSE(inv.HasItem(*Item(ItemData::types::CLOTH, "hair", 4, sexs::GIRL)));
  // A prop and a background with one partName are one item.
  inv.OnBuyitem(Item(ItemData::types::OBJECT, "castle"));
  EXPECT_TRUE(inv.HasItem(*Item(ItemData::types::BACKGROUND, "castle")));
  // Buying a background twice adds it once.
  inv.OnBuyitem(Item(ItemData::types::BACKGROUND, "forest"));
  inv.OnBuyitem(Item(ItemData::types::BACKGROUND, "forest"));
  // The castle was bought as a prop and is not in this list, although HasItem accepts it as a
  // background.
  EXPECT_EQ(inv.backgrounds.size(), 1u);
  EXPECT_EQ(app->store->GetString("inventory_backgrounds"), "forest:");
}

TEST_F(InventoryTest, DeviceCopySurvivesARestartAndOddPiecesReadBack) {
  std::string clothes, objects;
  {
    // The first app lives only in this block, so it is gone before the second starts. The two
    // strings are declared outside to carry its device copy over to the next seed.
    auto app = MakeApp();
    app->Settle(0.1);
    app->inventory->OnBuyitem(Item(ItemData::types::CLOTH, "hair", 3, sexs::GIRL));
    app->inventory->OnBuyitem(Item(ItemData::types::CLOTH, "hair", 5, sexs::GIRL));
    app->inventory->OnBuyitem(Item(ItemData::types::OBJECT, "cat"));
    clothes = app->store->GetString("inventory_clothes");
    objects = app->store->GetString("inventory_objects");
    // Each garment is part:id:sex followed by an underscore, while props are names each followed
    // by a colon.
    EXPECT_EQ(clothes, "hair:3:GIRL_hair:5:GIRL_");
    EXPECT_EQ(objects, "cat:");
  }
  auto again = MakeApp([&](platform::SettingsStore& s) {
    // Split at underscores, the text gives hair 3, hair 5, two empty pieces, hat 2 with an unknown
    // sex, a hat whose id is no number and a garment without a part. Three are usable. The props
    // become "cat::dog:", whose empty middle piece is skipped, leaving two.
    s.SetString("inventory_clothes", clothes + "__hat:2:ALIEN_hat:x:BOY_:7:GIRL_");
    s.SetString("inventory_objects", objects + ":dog:");
  });
  again->Settle(0.1);
  const Inventory& inv = *again->inventory;
  EXPECT_TRUE(inv.HasItem(*Item(ItemData::types::CLOTH, "hair", 5, sexs::GIRL)));
  EXPECT_TRUE(inv.HasItem(*Item(ItemData::types::CLOTH, "hat", 2, sexs::BI)));  // unknown sex text: BI
  ASSERT_EQ(inv.clothes.size(), 3u);  // "hat:x:BOY" and ":7:GIRL" are skipped
  EXPECT_EQ(inv.objects.size(), 2u);
  EXPECT_TRUE(inv.HasItem(*Item(ItemData::types::OBJECT, "dog")));
}

TEST_F(InventoryTest, SignedInPurchasesLiveOnTheServerAndComeBackAtTheNextStart) {
  std::string uid, token, refresh;
  {
    auto app = MakeApp();
    SignUp(*app, UniqueEmail("buy"));
    app->inventory->OnBuyitem(Item(ItemData::types::CLOTH, "hair", 3, sexs::GIRL));
    app->inventory->OnBuyitem(Item(ItemData::types::OBJECT, "cat"));
    app->inventory->OnBuyitem(Item(ItemData::types::BACKGROUND, "space"));
    app->Settle();
    // Taken before the block ends, because the user component is destroyed with the app.
    uid = app->user->userDataInDatabase.uid;
    token = app->user->token;
    refresh = app->user->refreshToken;
    EXPECT_EQ(app->store->GetString("inventory_clothes"), "");  // nothing on the device
    const auto tree = Get("/inventario/" + uid, token);
    // On the server each item is a key under its type, with the same part:id:sex text for garments
    // as on the device. An item stored twice therefore still has one key.
    EXPECT_TRUE(tree["CLOTH"].contains("hair:3:GIRL")) << tree.dump();
    EXPECT_TRUE(tree["OBJECT"].contains("cat"));
    EXPECT_TRUE(tree["BACKGROUND"].contains("space"));
  }
  // Only the sign-in is seeded and no inventory, so whatever the second app lists must have come
  // from the server.
  auto again = MakeApp([&](platform::SettingsStore& s) {
    s.SetString("uid", uid);
    s.SetString("token", token);
    s.SetString("refreshToken", refresh);
  });
  again->Settle(0.1);
  EXPECT_TRUE(again->inventory->clothes.empty());  // signed in: not read from the device
  // The start-up refresh raises OnTokenUpdated; a second renewal lists nothing twice.
  ASSERT_TRUE(again->Until([&] { return again->inventory->backgrounds.size() == 1; }));
  // Raised by hand to make the inventory load again on top of a full list; the sizes of 1 below
  // would become 2 if a load appended without checking.
  Events::OnTokenUpdated.Invoke();
  again->Settle();
  EXPECT_TRUE(again->inventory->HasItem(*Item(ItemData::types::CLOTH, "hair", 3, sexs::GIRL)));
  EXPECT_TRUE(again->inventory->HasItem(*Item(ItemData::types::OBJECT, "cat")));
  EXPECT_EQ(again->inventory->clothes.size(), 1u);
  EXPECT_EQ(again->inventory->objects.size(), 1u);
}

TEST_F(InventoryTest, SigningUpMovesTheDeviceCopyToTheAccount) {
  // The seed is what a child without an account would have bought on this device: two props and
  // one hat.
  auto app = MakeApp([](platform::SettingsStore& s) {
    s.SetString("inventory_objects", "cat:dog:");
    s.SetString("inventory_clothes", "hat:2:BOY_");
  });
  app->Settle(0.1);
  // Makes sure the device copy was read before signing up, otherwise there would be nothing to
  // move.
  ASSERT_EQ(app->inventory->objects.size(), 2u);
  SignUp(*app, UniqueEmail("move"));
  app->Settle();
  EXPECT_EQ(app->store->GetString("inventory_objects"), "");
  EXPECT_EQ(app->store->GetString("inventory_clothes"), "");
  const auto tree = Get("/inventario/" + app->user->userDataInDatabase.uid, app->user->token);
  EXPECT_TRUE(tree["OBJECT"].contains("cat") && tree["OBJECT"].contains("dog")) << tree.dump();
  EXPECT_TRUE(tree["CLOTH"].contains("hat:2:BOY"));
  EXPECT_TRUE(app->inventory->HasItem(*Item(ItemData::types::OBJECT, "dog")));
  // The items are both in memory and on the server after the move, and still each is listed once.
  EXPECT_EQ(app->inventory->objects.size(), 2u);
}

TEST_F(InventoryTest, TheSeededCataloguesSellEveryDrawnItem) {
  auto app = MakeApp();
  int allLoaded = 0;
  Listen<> listen(Events::AllLoaded, [&] { ++allLoaded; });
  // The catalogues come over the network, so the test waits for AllLoaded before it reads them.
  ASSERT_TRUE(app->Until([&] { return allLoaded > 0; }));
  const auto& c = app->catalogue->categories;
  ASSERT_EQ(c.size(), 3u);
  // The database answers with its keys in order.
  EXPECT_EQ(c[0].name, "aventura");
  EXPECT_EQ(c[1].name, "basico");
  EXPECT_EQ(c[2].name, "mirel");
  EXPECT_TRUE(c[1].isActive);
  EXPECT_FALSE(c[2].isActive);  // not an administrator
  size_t props = 0, backgrounds = 0;
  for (const auto& catalogue : c) {
    props += catalogue.objects->size();
    backgrounds += catalogue.backgrounds->size();
  }
  // The sums include the inactive catalogue too: its items are listed all the same, and only their
  // flag differs.
  EXPECT_EQ(app->items->stickers.size(), props);
  EXPECT_EQ(app->items->backgrounds.size(), backgrounds);
  EXPECT_GT(props, 30u);
  // Asks every prop for its picture, so a seeded partName without an image fails here with its
  // name.
  for (const auto& prop : app->items->stickers) EXPECT_TRUE(prop->LoadIcon(nullptr)) << prop->itemName << " has no picture";
}

}  // namespace
}  // namespace backend_test
