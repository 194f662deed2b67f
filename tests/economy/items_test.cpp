/*
 * Checks how Items fills its lists from JSON files and from catalogues, and how lookups by id
 * answer. LoadConfigured reads the fixed lists from a folder, AddItems turns catalogues into props
 * and backgrounds and raises AllLoaded, and AddShippedItems does so from a catalogue file. Each
 * test gets a new engine and Items, and reads either the project's own data or small files it
 * writes itself. AllLoaded lives outside the fixture, so a test that listens removes its listener
 * again.
 */
#include "economy/items.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/events.h"
#include "engine/engine.h"

namespace {

// The project's real data files, so the counts and names expected below have to change along with
// them.
const std::filesystem::path kData = std::filesystem::path(HISTORIAS_ROOT) / "assets" / "data";

// Sets only what AddItems needs to name and number an entry; the other fields keep their defaults.
std::shared_ptr<ItemData> Item(const std::string& part, int id) {
  auto i = std::make_shared<ItemData>();
  i->partName = part;
  i->id = id;
  return i;
}

class ItemsTest : public ::testing::Test {
 protected:
  // Declared before items, whose initialiser already uses the engine.
  engine::Engine engine{std::make_unique<engine::ManualClock>()};
  Items* items = engine.CreateNode("app")->AddComponent<Items>();
};

}  // namespace

TEST_F(ItemsTest, ShippedListsAreThereFromTheStart) {
  items->LoadConfigured(kData);
  engine.Step(0.016);
  ASSERT_EQ(items->actions.size(), 25u);
  for (int i = 0; i < 25; ++i) {
    // Ids run from 0 to 24 and equal the type's enum value, so inserting a type in the middle of
    // the enum would break this match.
    auto a = items->GetAction(i);
    ASSERT_TRUE(a) << i;
    EXPECT_EQ(static_cast<int>(a->type), i);
    EXPECT_TRUE(items->GetExpression(a->expressionID)) << "action " << i << " has no expression";
  }
  EXPECT_EQ(items->GetAction(3)->clip, "body/dead");
  EXPECT_EQ(items->GetAction(24)->clip, "body/wow_head");
  ASSERT_EQ(items->expressions.size(), 12u);
  EXPECT_EQ(items->GetExpression(0)->clip, "head/neutral");
  EXPECT_EQ(items->GetExpression(11)->clip, "head/thinking");
  ASSERT_TRUE(items->finItem);
  EXPECT_EQ(items->finItem->itemName, "objects/fin");
  // Before the catalogue: no props, no backgrounds.
  EXPECT_FALSE(items->GetBackground(0));
  EXPECT_FALSE(items->GetObject(0));
  EXPECT_FALSE(items->GetAction(25));
}

TEST_F(ItemsTest, MissingOrBrokenFilesGiveEmptyListsAndSkipBadEntries) {
  // The process id keeps runs that happen at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("items-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Of the five entries two stay, both with id 0. The unknown type, the bare 7 and the text where
  // a position belongs are dropped. The stream is a temporary, so the file is closed before it is
  // read.
  std::ofstream(dir / "actions.json") << R"([{"id":0,"type":"IDLE"},{"id":1,"type":"FLY"},7,{"id":2,"type":"RUN","pos":"x"},
    {"id":0,"type":"SIT","expressionID":3}])";
  std::ofstream(dir / "expressions.json") << "{not json";
  items->LoadConfigured(dir);
  ASSERT_EQ(items->actions.size(), 2u);
  EXPECT_EQ(items->GetAction(0)->type, SOActionData::types::IDLE);  // the first of equal ids
  EXPECT_TRUE(items->expressions.empty());
  EXPECT_TRUE(items->avatars.empty());
  EXPECT_FALSE(items->finItem);
  std::filesystem::remove_all(dir);
}

TEST_F(ItemsTest, AddItemsRebuildsPropsAndBackgroundsAndRaisesAllLoaded) {
  engine.Step(0.016);
  int allLoaded = 0;
  Events::AllLoaded.Add(this, "count", [&] { ++allLoaded; });
  Categories a, b;
  a.objects = Categories::ItemList{Item("cat", 5), Item("tree", 6)};
  a.backgrounds = Categories::ItemList{Item("playa", 7)};
  b.isActive = false;
  b.objects = Categories::ItemList{Item("dog", 8)};
  // The vector copies the catalogues, but their items are shared pointers, so the comparison with
  // the original's front item below still holds.
  std::vector<Categories> catalogues{a, b};
  items->AddItems(catalogues);
  items->AddItems(catalogues);  // a pack loaded: the same items again, not twice
  Events::AllLoaded.Remove(this, "count");
  EXPECT_EQ(allLoaded, 2);
  // Three props after two calls, since each call rebuilds the lists. The dog is among them
  // although its catalogue is inactive.
  ASSERT_EQ(items->stickers.size(), 3u);
  EXPECT_EQ(items->stickers[0]->itemName, "objects/cat");
  EXPECT_EQ(items->stickers[2]->itemName, "objects/dog");
  // The cat's own id is 5, yet its prop is found under 0; backgrounds do take the item's id, as 7
  // shows.
  EXPECT_EQ(items->GetObject(0), items->stickers[0]);  // props keep id 0
  ASSERT_EQ(items->backgrounds.size(), 1u);
  auto bg = items->GetBackground(7);
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->itemName, "Backgrounds/playa");
  EXPECT_EQ(bg->itemData, a.backgrounds->front());
}

TEST_F(ItemsTest, TheShippedCatalogueFillsThePropsAndBackgroundsAtStart) {
  int loaded = 0;
  Events::AllLoaded.Add(this, "loaded", [&] { ++loaded; });
  ASSERT_TRUE(items->AddShippedItems(kData / "catalogue.json"));
  Events::AllLoaded.Remove(this, "loaded");
  EXPECT_EQ(loaded, 1);
  ASSERT_GE(items->stickers.size(), 40u);
  // Returns null for an unknown name, so a missing prop fails its check instead of reading past
  // the list.
  auto named = [&](const std::string& name) {
    for (const auto& s : items->stickers)
      if (s->itemName == name) return s;
    return std::shared_ptr<SOIconData>();
  };
  for (const char* balloon : {"objects/balloon_1", "objects/balloon_2", "objects/balloon_3", "objects/balloon_5"})
    EXPECT_TRUE(named(balloon)) << balloon;
  ASSERT_TRUE(named("objects/cat"));
  // No picture until something draws one.
  EXPECT_FALSE(named("objects/cat")->icon);
  EXPECT_TRUE(named("objects/cat")->LoadIcon(nullptr));
  EXPECT_EQ(named("objects/cat")->itemData->type, ItemData::types::OBJECT);
  // Background ids are what keyframes store: the same as the backend's catalogue.
  ASSERT_TRUE(items->GetBackground(0));
  EXPECT_EQ(items->GetBackground(0)->itemName, "Backgrounds/park");
  EXPECT_EQ(items->GetBackground(9)->itemName, "Backgrounds/farm");
  EXPECT_FALSE(items->GetBackground(12)->icon);
  EXPECT_TRUE(items->GetBackground(12)->LoadIcon(nullptr));
}

TEST_F(ItemsTest, AShippedCatalogueWithBadEntriesKeepsTheGoodOnes) {
  const auto file = std::filesystem::temp_directory_path() / ("catalogue_" + std::to_string(::getpid()) + ".json");
  {
    // The block closes the file, so its text is on disk before AddShippedItems opens it.
    std::ofstream out(file);
    out << R"({"a": {"isActive": true, "objects": [{"partName": "../../etc/passwd", "id": 1},
              {"partName": "cat", "id": 2}, 7, {"id": 3}], "backgrounds": "nope"}, "b": 5})";
  }
  // Bad entries do not make the call fail: the path-like name, the 7, the item without a name, the
  // text in place of a list and the record "b" are passed over, which leaves the cat.
  ASSERT_TRUE(items->AddShippedItems(file));
  ASSERT_EQ(items->stickers.size(), 1u);
  EXPECT_EQ(items->stickers[0]->itemName, "objects/cat");
  EXPECT_TRUE(items->backgrounds.empty());
  std::ofstream(file) << "not json";
  items->stickers.clear();
  // False is kept for a file that cannot be used as a whole, either because it is not JSON or
  // because it does not exist.
  EXPECT_FALSE(items->AddShippedItems(file));
  EXPECT_FALSE(items->AddShippedItems(file.string() + ".missing"));
  std::filesystem::remove(file);
}
