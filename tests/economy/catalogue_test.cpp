// The catalogue read: completing records, garments by kind, and hostile values from the
// tokenless backend skipped and logged.
#include "economy/catalogues_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../platform/temp_dir.h"
#include "app/data.h"
#include "app/events.h"
#include "backend/user_data.h"
#include "economy/items.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "platform/log.h"

namespace {

using platform::Json;

// Turns a JSON object into the key and record pairs that OnLoadCatalogueFromServer takes, so a
// test can write the backend's answer as text. Text that is not valid JSON throws and fails the
// test.
CataloguesData::Records Records(const char* json) {
  CataloguesData::Records out;
  // Held in a local because items() only refers to the parsed value; iterating over a temporary
  // would leave the loop reading a destroyed object.
  const Json parsed = Json::parse(json);
  for (const auto& [key, value] : parsed.items()) out.emplace_back(key, value);
  return out;
}

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Data::Config config;
    // Data is added here and not in the member list because it needs this config first. Items and
    // CataloguesData already exist by then and are only linked to it.
    config.reloadLocal = true;  // nothing is requested; the tests hand the answers in
    data = node->AddComponent<Data>(config);
    data->items = items;
    data->cataloguesData = catalogue;
    catalogue->dataFolder = dir.path();
    // The log goes into the test's own folder, so LogText sees lines of this test alone.
    platform::Log::Open(dir.path() / "debug.log");
  }
  void TearDown() override {
    // Closed before the temporary folder that holds the file goes away with the fixture.
    platform::Log::Close();
    node->Destroy();
  }
  // Reads the file while the log is still open, so it depends on each line having reached the file
  // when it was logged.
  std::string LogText() const {
    std::ifstream in(dir.path() / "debug.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  platform_test::TempDir dir;
  engine::Engine engine{std::make_unique<engine::ManualClock>()};
  // The initialisers run in order of declaration: the engine makes the node, and the node makes
  // Items and CataloguesData. Moving node below either of them would use it before it is set.
  engine::Node* node = engine.CreateNode("AppState");
  Data* data = nullptr;
  Items* items = node->AddComponent<Items>();
  CataloguesData* catalogue = node->AddComponent<CataloguesData>();
};

TEST_F(CatalogueTest, RecordsAreCompletedStampedAndTurnedIntoPropsAndBackgrounds) {
  int allLoaded = 0;
  Events::AllLoaded.Add(this, "count", [&] { ++allLoaded; });
  // The first record disagrees with its key about the name, has an unknown field and leaves out
  // most lists. The second is inactive, has a url and gives its item no id.
  const auto answer = Records(R"({
    "basico": {"isActive": true, "name": "otro",
               "hair": [{"partName": "hair", "id": 3, "price": 30, "sex": 1}],
               "objects": [{"partName": "cat", "id": 1, "price": 0, "sex": 2}],
               "backgrounds": [{"partName": "park", "id": 7, "price": 60, "sex": 2}],
               "unknownField": 5},
    "pack": {"isActive": false, "url": "packs/", "objects": [{"partName": "robot", "price": 30}]}
  })");
  catalogue->OnLoadCatalogueFromServer(&answer, true);
  // The listener refers to a local counter, so it is removed before the test returns and before
  // any failed ASSERT below could leave early.
  Events::AllLoaded.Remove(this, "count");
  EXPECT_EQ(allLoaded, 1);
  ASSERT_EQ(catalogue->categories.size(), 2u);
  const Categories& basico = catalogue->categories[0];
  EXPECT_EQ(basico.name, "basico");  // the key, whatever the record says
  // Every list is present once loaded, the absent ones empty.
  ASSERT_TRUE(basico.dress && basico.shoe && basico.accesories);
  EXPECT_TRUE(basico.dress->empty());
  EXPECT_TRUE(CataloguesData::GetDataByPart(basico, "glasses").empty());
  const auto& hair = basico.hair->front();
  // The answer carries no type; it follows from the list an item stands in, here hair, then
  // objects and backgrounds.
  EXPECT_EQ(hair->type, ItemData::types::CLOTH);
  EXPECT_TRUE(hair->isCatalogueActive);
  // Without a url there is no pack to load from, so the bundle name stays empty. The second
  // catalogue has a url and its items get its key, "pack".
  EXPECT_EQ(hair->bundleName, "");
  EXPECT_EQ(basico.objects->front()->type, ItemData::types::OBJECT);
  EXPECT_EQ(basico.backgrounds->front()->type, ItemData::types::BACKGROUND);
  const Categories& pack = catalogue->categories[1];
  EXPECT_EQ(pack.objects->front()->bundleName, "pack");
  // The catalogue's own flag is stamped on its items, so an item can be judged without looking up
  // its catalogue.
  EXPECT_FALSE(pack.objects->front()->isCatalogueActive);
  // The lists of the palettes, active or not.
  ASSERT_EQ(items->stickers.size(), 2u);
  EXPECT_EQ(items->stickers[1]->itemName, "objects/robot");
  ASSERT_TRUE(items->GetBackground(7));
  // Compares pointers: the palette's background refers to the very item in the catalogue, not to a
  // copy.
  EXPECT_EQ(items->GetBackground(7)->itemData, basico.backgrounds->front());
}

TEST_F(CatalogueTest, AFailedReadLeavesNothingAndRaisesNothing) {
  int allLoaded = 0;
  Events::AllLoaded.Add(this, "count", [&] { ++allLoaded; });
  // The answer is null when the read failed, so the flag has to be checked before the pointer is
  // used.
  catalogue->OnLoadCatalogueFromServer(nullptr, false);
  Events::AllLoaded.Remove(this, "count");
  EXPECT_EQ(allLoaded, 0);
  EXPECT_TRUE(catalogue->categories.empty());
  EXPECT_TRUE(items->stickers.empty());
}

TEST_F(CatalogueTest, MirelIsActiveForAdministratorsOnly) {
  auto* user = node->AddComponent<UserData>(nullptr, "device");
  data->userData = user;
  const auto answer = Records(R"({"mirel": {"isActive": false, "hat": [{"partName": "hat", "id": 4, "price": 200, "sex": 2}]},
                                  "otro": {"isActive": false}})");
  // The same answer is read twice, first as an ordinary user and then as administrator. The size
  // stays 2, so the second read replaces the first instead of adding to it, and "otro" stays
  // inactive both times.
  for (bool admin : {false, true}) {
    user->isAdmin = admin;
    catalogue->OnLoadCatalogueFromServer(&answer, true);
    ASSERT_EQ(catalogue->categories.size(), 2u);
    EXPECT_EQ(catalogue->categories[0].isActive, admin);
    EXPECT_EQ(catalogue->categories[0].hat->front()->isCatalogueActive, admin);
    EXPECT_FALSE(catalogue->categories[1].isActive);
  }
}

TEST_F(CatalogueTest, GarmentsByKindFollowCatalogueOrderAndSex) {
  const auto answer = Records(R"({
    "a": {"hair": [{"partName": "hair", "id": 1, "sex": 0}, {"partName": "hair", "id": 2, "sex": 1},
                   {"partName": "hair", "id": 3, "sex": 2}],
          "shoe": [{"partName": "shoe", "id": 9, "sex": 2}]},
    "b": {"hair": [{"partName": "hair", "id": 4, "sex": 1}, {"partName": "hair", "id": 2, "sex": 1}]}
  })");
  catalogue->OnLoadCatalogueFromServer(&answer, true);
  auto ids = [&](const std::string& part, sexs sex) {
    std::vector<int> out;
    for (const auto& item : catalogue->GetAllClothesOf(part, sex)) out.push_back(item->id);
    return out;
  };
  // Sex 1 matches BOY and 2 matches both. Catalogue "a" gives 2 and 3, then "b" gives 4 and 2, so
  // id 2 comes twice. GIRL takes sex 0 and 2, which leaves 1 and 3.
  EXPECT_EQ(ids("hair", sexs::BOY), (std::vector<int>{2, 3, 4, 2}));  // not de-duplicated
  EXPECT_EQ(ids("hair", sexs::GIRL), (std::vector<int>{1, 3}));
  EXPECT_EQ(ids("sombrero", sexs::GIRL), (std::vector<int>{9}));  // any other name: the shoes
  EXPECT_TRUE(ids("dress", sexs::BI).empty());
}

TEST_F(CatalogueTest, HostileNamesAddressesAndItemsAreSkippedAndLogged) {
  struct Case {
    const char* what;
    const char* record;  // one catalogue keyed "k" unless the key is the point
    bool catalogueKept;
    size_t propsKept;
  };
  const Case cases[] = {
      {"plain", R"({"k": {"objects": [{"partName": "cat"}]}})", true, 1},
      {"pack in the data folder", R"({"k": {"url": "packs/", "objects": [{"partName": "cat"}]}})", true, 1},
      {"url climbing out", R"({"k": {"url": "../../etc/", "objects": [{"partName": "cat"}]}})", false, 0},
      {"absolute url", R"({"k": {"url": "/etc/", "objects": [{"partName": "cat"}]}})", false, 0},
      {"url with a scheme", R"({"k": {"url": "https://example.invalid/", "objects": [{"partName": "cat"}]}})", false, 0},
      {"file scheme", R"({"k": {"url": "file:packs/", "objects": [{"partName": "cat"}]}})", false, 0},
      {"backslash url", R"({"k": {"url": "packs\\..\\", "objects": [{"partName": "cat"}]}})", false, 0},
      {"NUL in url", R"({"k": {"url": "packs/\u0000x", "objects": [{"partName": "cat"}]}})", false, 0},
      {"url not a text", R"({"k": {"url": 5, "objects": [{"partName": "cat"}]}})", false, 0},
      {"name climbing out", R"({"..": {"objects": [{"partName": "cat"}]}})", false, 0},
      {"name with a slash", R"({"a/b": {"objects": [{"partName": "cat"}]}})", false, 0},
      {"name with a backslash", R"({"a\\b": {"objects": [{"partName": "cat"}]}})", false, 0},
      {"partName climbing out", R"({"k": {"objects": [{"partName": "../../secret"}, {"partName": "cat"}]}})", true, 1},
      {"partName absolute", R"({"k": {"objects": [{"partName": "/etc/passwd"}]}})", true, 0},
      {"partName with a scheme", R"({"k": {"objects": [{"partName": "http:x"}]}})", true, 0},
      {"partName with a backslash", R"({"k": {"objects": [{"partName": "a\\b"}]}})", true, 0},
      {"partName with NUL", R"({"k": {"objects": [{"partName": "ca\u0000t"}]}})", true, 0},
      {"partName missing or empty", R"({"k": {"objects": [{"id": 1}, {"partName": ""}]}})", true, 0},
      {"negative price", R"({"k": {"objects": [{"partName": "cat", "price": -500}]}})", true, 0},
      {"sex out of range", R"({"k": {"objects": [{"partName": "cat", "sex": 7}]}})", true, 0},
      {"list of the wrong shape", R"({"k": {"objects": "cat"}})", true, 0},
      {"record not an object", R"({"k": 3})", false, 0},
  };
  for (const Case& c : cases) {
    // Adds the row's name to any failure message, since all rows share the checks below.
    SCOPED_TRACE(c.what);
    const auto answer = Records(c.record);
    // All rows go through the same catalogue and Items, so the counts also show that nothing is
    // left over from the row before.
    catalogue->OnLoadCatalogueFromServer(&answer, true);
    EXPECT_EQ(catalogue->categories.size(), c.catalogueKept ? 1u : 0u);
    EXPECT_EQ(items->stickers.size(), c.propsKept);
    for (const auto& prop : items->stickers) EXPECT_EQ(prop->itemName, "objects/cat");
  }
  // The log gathers the lines of all rows, so it is searched once after the loop for a bad
  // address, a bad item and a bad key.
  const std::string log = LogText();
  EXPECT_NE(log.find("skipped catalogue k, its pack address"), std::string::npos);
  EXPECT_NE(log.find("unusable partName \"../../secret\""), std::string::npos);
  EXPECT_NE(log.find("skipped the catalogue with the unusable name \"..\""), std::string::npos);
}

}  // namespace
