/*
 * Checks how garment file names become CustomizationData entries, how Customizer looks them up,
 * and how an avatar's look is written to a "*"-separated string and read back. Most tests share a
 * fixture that fills the Customizer by hand with six garments, so the counts and orders they
 * expect are known in advance. Reading needs the Items and Customizer to be filled first, because
 * the string holds only ids and kinds. FakeAvatar takes the place of the figure and logs the calls
 * it gets as text, which lets a test compare their order as well as their content.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "customization/customization_string.h"
#include "customization/customizer.h"
#include "economy/items.h"
#include "engine/engine.h"

namespace {

const std::filesystem::path kRoot(HISTORIAS_ROOT);

// Records what the reader hands to the avatar, in order.
struct FakeAvatar : CustomizationTarget {
  // Stays at -1 until SetRecordId is called, which lets ReadingEdgeCases show that a refused
  // string never reached the avatar.
  int id = -1;
  // Starts at BI, so an expected GIRL or BOY can only match if SetSex was really called.
  sexs sex = sexs::BI;
  std::vector<std::string> log;
  void SetRecordId(int i) override { id = i; }
  void ShowExpression(const std::shared_ptr<SOExpData>& e) override { log.push_back("ex" + std::to_string(e->id)); }
  void PlayAction(const std::shared_ptr<SOActionData>& a) override { log.push_back("act" + std::to_string(a->id)); }
  void SetSex(sexs s) override { sex = s; }
  sexs GetSex() const override { return sex; }
  // Logs one entry for a whole call, so a garment of several pieces reads as one step: kind, id
  // and letter of each piece, then the colour.
  void Dress(const std::vector<std::shared_ptr<CustomizationData>>& items, int colour) override {
    std::string s = "dress";
    // Colour-only items have an empty cloth, so the palette name stands in: eyes 1 logs as
    // "eyes1", while part A of dress 12 logs as "dress12A".
    for (const auto& i : items) s += " " + (i->cloth.empty() ? i->colorPallete : i->cloth) + std::to_string(i->id) + i->clothPart;
    log.push_back(s + " c" + std::to_string(colour));
  }
};

class CustomizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Node* app = engine.CreateNode("app");
    items = app->AddComponent<Items>();
    items->LoadConfigured(kRoot / "assets" / "data");
    customizer = app->AddComponent<Customizer>();
    // Order matters here: lookups return matches in list order, and the tests expect it. Dress 12
    // has two girl pieces, one for both sexes and one for boys; hair 5 is for boys only and hair 9
    // for both.
    for (const char* name : {"girl_dress_12_A_dress.png", "girl_dress_12_B_dress.png", "bi_dress_12_C_dress.svg",
                             "boy_dress_12_A_dress.png", "boy_hair_5_A_hair.png", "bi_hair_9_A_hair.png"})
      customizer->all.push_back(std::make_shared<CustomizationData>(*Customizer::SetCustomDataItem(name)));
  }
  engine::Engine engine{std::make_unique<engine::ManualClock>()};
  // Both point at components of the "app" node made in SetUp; the tests use them but never delete
  // them.
  Items* items = nullptr;
  Customizer* customizer = nullptr;
};

}  // namespace

TEST(Customizer, FileNameGrammar) {
  // Five parts are read: sex, kind, id, letter, palette. An unknown sex word such as "alien"
  // counts as GIRL, parts after the fifth are dropped, and so is the text from the first dot, so
  // "dress.v2.png" gives palette "dress". Fewer than five parts or an id that is not a number
  // refuses the name.
  const struct {
    const char* name;
    bool ok;
    sexs sex;
    const char* cloth;
    int id;
    const char* letter;
    const char* palette;
  } cases[] = {
      {"girl_dress_12_B_dress.png", true, sexs::GIRL, "dress", 12, "B", "dress"},
      {"boy_hair_5_A_hair.svg", true, sexs::BOY, "hair", 5, "A", "hair"},
      {"bi_shoe_1_B_notint.png", true, sexs::BI, "shoe", 1, "B", "notint"},
      {"alien_hat_2_A_hat_extra_bits.png", true, sexs::GIRL, "hat", 2, "A", "hat"},
      {"girl_dress_3_A_dress.v2.png", true, sexs::GIRL, "dress", 3, "A", "dress"},
      {"girl_dress_12_B.png", false, sexs::GIRL, "", 0, "", ""},
      {"bi_1.svg", false, sexs::GIRL, "", 0, "", ""},
      {"girl_dress_x_B_dress.png", false, sexs::GIRL, "", 0, "", ""},
      {"", false, sexs::GIRL, "", 0, "", ""},
  };
  for (const auto& c : cases) {
    auto item = Customizer::SetCustomDataItem(c.name);
    ASSERT_EQ(item.has_value(), c.ok) << c.name;
    // A refused name has no item to compare; the remaining columns of its row are filler.
    if (!item) continue;
    EXPECT_EQ(item->sex, c.sex) << c.name;
    EXPECT_EQ(item->cloth, c.cloth);
    EXPECT_EQ(item->id, c.id);
    EXPECT_EQ(item->clothPart, c.letter);
    EXPECT_EQ(item->colorPallete, c.palette);
    // The file name carries neither a colour nor a pack, so both keep their starting values.
    EXPECT_EQ(item->colorID, 0);
    EXPECT_EQ(item->bundleName, "");
  }
}

// Loads the stored list into one Customizer and scans the folders into another, then compares them
// entry by entry. A picture added without configuring again shows up as a difference in size.
TEST(Customizer, StoredListFollowsTheArtFolders) {
  // Built from assets/customization/all at configure time, kind by kind in scan order.
  const auto& names = Customizer::ShippedNames();
  engine::Engine engine{std::make_unique<engine::ManualClock>()};
  auto* c = engine.CreateNode("app")->AddComponent<Customizer>();
  c->LoadShipped();
  auto* dev = engine.CreateNode("dev")->AddComponent<Customizer>();
  dev->ReloadLocal(kRoot / "assets");
  // Must stop the test on a mismatch, because the loop below indexes both lists with one counter.
  ASSERT_EQ(c->all.size(), dev->all.size());
  for (size_t i = 0; i < c->all.size(); ++i) {
    EXPECT_EQ(c->all[i]->cloth, dev->all[i]->cloth);
    EXPECT_EQ(c->all[i]->id, dev->all[i]->id);
    EXPECT_EQ(c->all[i]->clothPart, dev->all[i]->clothPart);
  }
  if (names.empty()) GTEST_SKIP() << "no art files yet";
  // Kinds appear in the scan order and never go back.
  const std::vector<std::string> order(std::begin(Customizer::kArtKinds), std::end(Customizer::kArtKinds));
  // Position of the previous item's kind in the scan order. Positions such as 0, 0, 1, 3 pass; a
  // step from 1 back to 0 fails.
  size_t last = 0;
  for (const auto& item : c->all) {
    // An unknown kind makes find return the end, so the position equals the size of the order list
    // and the next check catches it.
    const size_t at = static_cast<size_t>(std::find(order.begin(), order.end(), item->cloth) - order.begin());
    ASSERT_LT(at, order.size()) << item->cloth;
    EXPECT_GE(at, last);
    last = at;
  }
}

TEST_F(CustomizationTest, LookupsByKindIdAndSex) {
  auto girl = customizer->GetAllDataOf("dress", 12, sexs::GIRL);
  ASSERT_EQ(girl.size(), 3u);  // A, B, and the both-sexes C
  EXPECT_EQ(girl[2]->clothPart, "C");
  EXPECT_EQ(girl[0], customizer->all[0]);  // shared entries, not copies
  // The boys' A piece and the both-sexes C.
  EXPECT_EQ(customizer->GetAllDataOf("dress", 12, sexs::BOY).size(), 2u);
  EXPECT_TRUE(customizer->GetAllDataOf("dress", 99, sexs::GIRL).empty());
  // No eyes art is in the fixture: for this colour-only kind the lookup makes a single item whose
  // colour index is the id asked for, here 4, with the kind in the palette field and no cloth.
  auto eyes = customizer->GetAllDataOf("eyes", 4, sexs::GIRL);
  ASSERT_EQ(eyes.size(), 1u);
  EXPECT_EQ(eyes[0]->colorID, 4);
  EXPECT_EQ(eyes[0]->colorPallete, "eyes");
  EXPECT_EQ(eyes[0]->cloth, "");
  EXPECT_EQ(customizer->GetAllClothesOf("hair", sexs::BOY), (std::vector<int>{5, 9}));
  EXPECT_EQ(customizer->GetAllClothesOf("hair", sexs::GIRL), (std::vector<int>{9}));
  // Three pieces match, yet the id is listed once: this lookup gives garments, not pieces.
  EXPECT_EQ(customizer->GetAllClothesOf("dress", sexs::GIRL), (std::vector<int>{12}));
}

TEST_F(CustomizationTest, PackAssetsJoinWithTheirBundle) {
  const size_t before = customizer->all.size();
  // Three paths go in and two items come out. The text file is skipped, and both a full path and a
  // bare file name are understood. New items go to the end, so they start at the old size.
  customizer->AddFromBundle("pack1", {"assets/update_assets/pack1/customization/all/hat/bi_hat_7_b_hat.png",
                                      "assets/update_assets/pack1/readme.txt", "bi_glasses_2_a_notint.png"});
  ASSERT_EQ(customizer->all.size(), before + 2);
  EXPECT_EQ(customizer->all[before]->cloth, "hat");
  EXPECT_EQ(customizer->all[before]->bundleName, "pack1");
  EXPECT_EQ(customizer->all[before + 1]->colorPallete, "notint");
}

TEST(CustomizationData, StyleListKeepsOneEntryPerKind) {
  std::vector<CustomizationData> styles;
  auto piece = [](const char* cloth, int id, const char* part, const char* palette, int colour) {
    CustomizationData d;
    d.cloth = cloth;
    d.id = id;
    d.clothPart = part;
    d.colorPallete = palette;
    d.colorID = colour;
    // Filled in on purpose, so that the check for an empty bundleName below shows AddOrReplace
    // clears it.
    d.bundleName = "pack";
    return d;
  };
  // Five calls leave three entries: dress A takes slot 0 and dress B replaces it there, eyes 4
  // takes slot 1, hair takes slot 2, and eyes 2 overwrites slot 1. A replaced entry keeps its
  // place, which fixes the order of the written string.
  CustomizationData::AddOrReplace(styles, piece("dress", 12, "A", "dress", 1));
  CustomizationData::AddOrReplace(styles, piece("dress", 12, "B", "dress", 1));
  CustomizationData::AddOrReplace(styles, piece("", 4, "", "eyes", 4));
  CustomizationData::AddOrReplace(styles, piece("hair", 5, "A", "hair", 2));
  CustomizationData::AddOrReplace(styles, piece("", 2, "", "eyes", 2));
  ASSERT_EQ(styles.size(), 3u);
  EXPECT_EQ(styles[0].clothPart, "B");
  EXPECT_EQ(styles[0].bundleName, "");
  // The colour-only piece came in with an empty cloth; the list stores its palette name as the
  // kind, so that it can be matched and written like a garment.
  EXPECT_EQ(styles[1].cloth, "eyes");
  EXPECT_EQ(styles[1].colorID, 2);
  // Fields in order: record id 3, action 0, sex, then kind:id:colour for the styles, then the
  // expression. The garment letter is not written. BI has no letter of its own and comes out as
  // "g".
  EXPECT_EQ(CustomizationString::Write(3, 0, sexs::GIRL, styles, 2), "3*0*g*dress:12:1*eyes:2:2*hair:5:2*ex_2*");
  EXPECT_EQ(CustomizationString::Write(1, 5, sexs::BI, {}, 0), "1*5*g*ex_0*");
  EXPECT_EQ(CustomizationString::Write(1, 5, sexs::BOY, {}, 0), "1*5*b*ex_0*");
}

TEST_F(CustomizationTest, ReadingHandsEverythingToTheAvatar) {
  FakeAvatar avatar;
  ASSERT_TRUE(CustomizationString::Read("3*4*g*dress:12:7*eyes:1:4*ex_2*", *items, *customizer, avatar));
  EXPECT_EQ(avatar.id, 3);
  EXPECT_EQ(avatar.sex, sexs::GIRL);
  // The stored expression comes first; the action's own expression is then not shown.
  EXPECT_EQ(avatar.log, (std::vector<std::string>{"ex2", "act4", "dress dress12A dress12B dress12C c7", "dress eyes1 c4"}));
}

// Each row is read by an avatar of its own, so log entries cannot carry over from one row to the
// next.
TEST_F(CustomizationTest, ReadingEdgeCases) {
  const struct {
    const char* text;
    std::vector<std::string> log;
    sexs sex;
  } cases[] = {
      // No "ex_" field: the action's own expression (KISS_LOVE -> love, 8).
      {"1*4*b*hair:5:2*", {"act4", "ex8", "dress hair5A c2"}, sexs::BOY},
      // Not ending in "*": the second-to-last field is no expression either.
      {"1*4*g*ex_2", {"act4", "ex8"}, sexs::GIRL},
      // An expression id that names no expression counts as none: the action's own shows.
      {"1*4*g*ex_77*", {"act4", "ex8"}, sexs::GIRL},
      // Unknown action and expression: nothing for them.
      {"1*99*g*ex_77*", {}, sexs::GIRL},
      // Bad numbers and short fields are skipped; the later entry of a kind wins on screen.
      {"x*y*g*hair:z:1*hair:9*dress:12:1*dress:12:3*ex_0*", {"ex0", "dress dress12A dress12B dress12C c1",
                                                            "dress dress12A dress12B dress12C c3"}, sexs::GIRL},
      // A BOY-only garment read for a girl finds nothing; the both-sexes one still fits.
      {"1*0*g*hair:5:1*hair:9:1*ex_0*", {"ex0", "act0", "dress hair9A c1"}, sexs::GIRL},
  };
  for (const auto& c : cases) {
    FakeAvatar avatar;
    ASSERT_TRUE(CustomizationString::Read(c.text, *items, *customizer, avatar)) << c.text;
    EXPECT_EQ(avatar.log, c.log) << c.text;
    EXPECT_EQ(avatar.sex, c.sex) << c.text;
  }
  // One avatar serves both refused strings. "3" does start with a usable id, yet the id must still
  // be -1 afterwards: a refusal happens before anything is handed over.
  FakeAvatar untouched;
  EXPECT_FALSE(CustomizationString::Read("", *items, *customizer, untouched));
  EXPECT_FALSE(CustomizationString::Read("3", *items, *customizer, untouched));
  EXPECT_EQ(untouched.id, -1);
  EXPECT_EQ(CustomizationString::GetSexByString("1*0*b*"), sexs::BOY);
  EXPECT_EQ(CustomizationString::GetSexByString("1*0*g*"), sexs::GIRL);
  // Text without a sex field falls back to GIRL.
  EXPECT_EQ(CustomizationString::GetSexByString(""), sexs::GIRL);
}

TEST_F(CustomizationTest, WrittenStringReadsBackTheSameLook) {
  std::vector<CustomizationData> styles;
  // The lookup gives C and then A, and both are of kind "dress", so the second replaces the first
  // and one style remains.
  for (const auto& piece : customizer->GetAllDataOf("dress", 12, sexs::BOY)) CustomizationData::AddOrReplace(styles, *piece);
  ASSERT_EQ(styles.size(), 1u);
  const std::string text = CustomizationString::Write(2, 0, sexs::BOY, styles, 1);
  FakeAvatar avatar;
  ASSERT_TRUE(CustomizationString::Read(text, *items, *customizer, avatar));
  EXPECT_EQ(avatar.sex, sexs::BOY);
  EXPECT_EQ(CustomizationString::GetSexByString(text), sexs::BOY);
  // Both pieces come back although the style list kept only A: the string says "dress:12:0", and
  // reading looks up the pieces of dress 12 for a boy again.
  EXPECT_EQ(avatar.log, (std::vector<std::string>{"ex1", "act0", "dress dress12C dress12A c0"}));
}
