/*
 * Checks how a record's picture is found, sized and copied. The lookup starts from itemName: when
 * itemData names a bundle, the request goes to the PackSprites passed in, otherwise to the
 * packaged textures. The tests follow that choice through SetIcon, LoadIcon and IconAt, using a
 * fake pack source that remembers what it was asked for. Separate tests cover the name check, the
 * preview width steps, Clone and the action type names.
 */
#include "records/so_data.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/resources.h"
#include "records/item_data.h"

namespace {

// Keeps just the last request and returns null, so a test can read what was asked for without a
// pack on disk.
struct RecordingPacks : PackSprites {
  std::string bundle, path;
  engine::TexturePtr LoadSprite(const std::string& b, const std::string& p) override {
    bundle = b;
    path = p;
    return nullptr;
  }
};

}  // namespace

TEST(SOData, RealImageName) {
  EXPECT_EQ(SOIconData::GetRealImageFor("objects/balloon_5"), "empty");
  EXPECT_EQ(SOIconData::GetRealImageFor("objects/balloon_1"), "objects/balloon_1");
}

TEST(SOData, PackItemsLoadFromTheirPackOnly) {
  RecordingPacks packs;
  SOIconData prop;
  prop.itemName = "objects/cat";
  prop.itemData = std::make_shared<ItemData>();
  prop.itemData->bundleName = "pack1";
  prop.SetIcon(&packs);
  EXPECT_EQ(packs.bundle, "pack1");
  EXPECT_EQ(packs.path, "assets/update_assets/pack1/objects/cat.png");
  // The fake returned null, so a filled icon here would mean the packaged objects/cat had been
  // used instead.
  EXPECT_FALSE(prop.icon);

  // Cleared because the fake keeps its last path; if it is still empty afterwards, no sprite path
  // was requested for this bundle name.
  packs.path.clear();
  prop.itemData->bundleName = "../../etc";
  prop.SetIcon(&packs);
  EXPECT_TRUE(packs.path.empty());
}

TEST(SOData, OnlyPackagedPictureNamesAreLookedUp) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {
      {"objects/cat", true},     {"Backgrounds/playa", true}, {"empty", true},
      {"", false},               {"/etc/passwd", false},      {"../secret", false},
      {"objects/../../x", false}, {"C:/Windows/x", false},    {"objects\\cat", false},
      {"1*0*g*hair:5:2*", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SOData::IsPackagedName(c.name), c.ok) << c.name;
  // The explicit length 13 carries the zero byte and the x into the string; built from the pointer
  // alone it would end at objects/cat, which is accepted.
  EXPECT_FALSE(SOData::IsPackagedName(std::string("objects/cat\0x", 13)));
  // A missing packaged picture is no picture, not an error.
  SOIconData missing;
  missing.itemName = "objects/does_not_exist";
  missing.SetIcon(nullptr);
  EXPECT_FALSE(missing.icon);
}

TEST(SOData, APictureIsLookedUpWhenFirstAskedForAtItsOwnSizeOrItsCellsWidth) {
  SOBGData park;
  park.itemName = "Backgrounds/park";
  ASSERT_FALSE(park.icon);
  const engine::TexturePtr stage = park.LoadIcon(nullptr);
  ASSERT_TRUE(stage);
  EXPECT_EQ(stage, engine::Resources::Default().LoadTexture("Backgrounds/park"));  // the one shared picture
  EXPECT_EQ(park.LoadIcon(nullptr), stage);
  const engine::TexturePtr cell = park.IconAt(nullptr, 128);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->Width(), 128);
  // Multiplying before dividing keeps the integer result exact to the pixel: a 1280 by 720 stage
  // would give 720 * 128 / 1280 = 72.
  EXPECT_EQ(cell->Height(), stage->Height() * 128 / stage->Width());
  EXPECT_EQ(park.IconAt(nullptr, 128), cell);
  EXPECT_EQ(park.icon, stage);  // a cell's picture is not the stage's

  // A pack's picture comes from its pack whatever the width.
  RecordingPacks packs;
  SOIconData prop;
  prop.itemName = "objects/cat";
  prop.itemData = std::make_shared<ItemData>();
  prop.itemData->bundleName = "pack1";
  prop.IconAt(&packs, 96);
  EXPECT_EQ(packs.path, "assets/update_assets/pack1/objects/cat.png");
}

TEST(SOData, PreviewWidthsComeInStepsUpToALimit) {
  // Widths round up to a multiple of 32, so 88 needs three steps and gives 96, while 97 needs a
  // fourth and gives 128. The cap is 1024, and NaN counts as no width.
  const struct {
    float pixels;
    int width;
  } cases[] = {{0.0f, 0}, {0.5f, 0}, {-40.0f, 0}, {1.0f, 32}, {88.0f, 96}, {96.0f, 96}, {97.0f, 128},
               {5000.0f, 1024}, {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 1024}};
  for (const auto& c : cases) EXPECT_EQ(SOData::PreviewWidth(c.pixels), c.width) << c.pixels;
}

TEST(SOData, CloneKeepsTheKind) {
  SOInputData balloon;
  balloon.itemName = "objects/balloon_1";
  balloon.customizationSerialized = "hola";
  std::shared_ptr<SOData> copy = balloon.Clone();
  // The cast fails if Clone, called for a base pointer, copied just the SOData part.
  auto* typed = dynamic_cast<SOInputData*>(copy.get());
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->customizationSerialized, "hola");
}

TEST(SOData, ActionTypeNames) {
  SOActionData::types t;
  ASSERT_TRUE(SOActionData::TypeFromName("WOW_HEAD", &t));
  EXPECT_EQ(static_cast<int>(t), 24);
  EXPECT_STREQ(SOActionData::TypeName(SOActionData::types::KISS_LOVE), "KISS_LOVE");
  EXPECT_FALSE(SOActionData::TypeFromName("FLY", &t));
}
