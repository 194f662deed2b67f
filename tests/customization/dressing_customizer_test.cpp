/*
 * Drives dressed figures through the OnCustomize and OnColorize events and checks which layers
 * light up, which picture and tint they get, and what the style list keeps. Palettes, the colour
 * picker and the model files that feed this are tested further down. The events go out to all
 * listeners and carry an avatar id, so a test picks the figure it means by the id given to
 * MakeFigure. Garment entries from the Customizer are shared pointers: a colour index written
 * while dressing or colouring is visible in the test's own list.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/events.h"
#include "customization/colorize_button.h"
#include "customization/colorizer.h"
#include "dressing_fixture.h"
#include "engine/node.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"

using dressing_test::DressingFixture;
using dressing_test::kAssets;

namespace {

// An avatar actor stand-in: the id events address, and a token for icon updates (never used
// as an object, only compared).
class FakeActor : public engine::Component, public DressableAvatar {
 public:
  int id = 0;
  int DressingId() const override { return id; }
  Avatar* DressingActor() override { return reinterpret_cast<Avatar*>(this); }
};

// Counts icon updates while alive.
struct IconUpdates {
  int count = 0;
  // The callback captures this, so it has to be removed before the object goes. The pair of this
  // and "count" is the key that the destructor uses for that.
  IconUpdates() { Events::OnUpdateAvatarIcon.Add(this, "count", [this](Avatar*) { ++count; }); }
  ~IconUpdates() { Events::OnUpdateAvatarIcon.Remove(this, "count"); }
};

// A layer that was never bound counts as off, so a false result alone does not prove that the
// layer exists.
bool Enabled(const AvatarCustomizer::Layer& l) { return l && l->IsEnabled(); }

}  // namespace

class Dressing : public DressingFixture {};

TEST_F(Dressing, InitBindsEveryLayerOfBothModels) {
  for (sexs sex : {sexs::GIRL, sexs::BOY}) {
    AvatarCustomizer* d = MakeFigure(sex, static_cast<int>(sex) + 1);
    // Holds addresses of the figure's layer fields, so one loop can check them all; a failure
    // names the index in this table.
    const AvatarCustomizer::Layer* layers[] = {
        &d->hairOver,     &d->hairUnder,   &d->hairShades, &d->hairBottom,  &d->dress,         &d->dressArm1_A,
        &d->dressArm1_B,  &d->dressArm2_A, &d->dressArm2_B, &d->dress_wings, &d->pants,        &d->pants1,
        &d->pants2,       &d->pants_down1, &d->pants_down2, &d->shoe1,      &d->shoe2,         &d->shoe_details1,
        &d->shoe_details2, &d->hat_under,  &d->hat_over,   &d->accesories,  &d->glasses};
    for (size_t i = 0; i < std::size(layers); ++i) EXPECT_TRUE(*layers[i]) << "layer " << i << " sex " << int(sex);
    // Every "skin" object is a skin layer, the eyelids included.
    size_t skins = 0;
    // Counts the skin sprites by node name, independently of Init, and compares that with what
    // Init collected. A skin node that Init misses would keep its old colour when the skin is
    // tinted.
    for (auto* sr : d->GetNode()->GetComponentsInChildren<engine::SpriteRenderer>())
      if (sr->GetNode()->Name() == "skin") ++skins;
    EXPECT_EQ(d->skin_color.size(), skins);
    // Without a lower bound, a model with no skin nodes would pass with 0 equal to 0.
    EXPECT_GE(skins, 15u);
    EXPECT_EQ(d->eyes_color.size(), 2u);
  }
}

TEST_F(Dressing, DressAPlusDHidesTheSleevesOfTheEarlierDress) {
  AvatarCustomizer* d = MakeFigure(sexs::GIRL, 3);
  Events::OnCustomize.Invoke(3, customizer->GetAllDataOf("dress", 7, sexs::GIRL));  // A, B, C
  // The sleeves must be lit first, or finding them off after the second dress would prove nothing.
  ASSERT_TRUE(Enabled(d->dressArm1_A) && Enabled(d->dressArm2_B));
  ASSERT_TRUE(d->dressArm1_B->Sprite());

  Events::OnCustomize.Invoke(3, customizer->GetAllDataOf("dress", 4, sexs::GIRL));  // A, D (notint wings)
  EXPECT_TRUE(Enabled(d->dress));
  EXPECT_TRUE(Enabled(d->dress_wings));
  ASSERT_TRUE(d->dress_wings->Sprite());
  // White leaves the picture's own colours as they are, which is how a "notint" piece is drawn.
  EXPECT_EQ(d->dress_wings->color, (engine::Color{1, 1, 1, 1}));
  for (auto* sleeve : {&d->dressArm1_A, &d->dressArm2_A, &d->dressArm1_B, &d->dressArm2_B})
    EXPECT_FALSE(Enabled(*sleeve));
  // One dress entry remains in the style list.
  int dresses = 0;
  // Styles are kept by kind, so dress 4 takes the place of dress 7.
  for (const auto& s : d->allStyles) dresses += s.cloth == "dress";
  EXPECT_EQ(dresses, 1);
}

TEST_F(Dressing, NotintPiecesKeepTheirColoursWhenTheHairColourChanges) {
  AvatarCustomizer* d = MakeFigure(sexs::GIRL, 4);
  auto hair = customizer->GetAllDataOf("hair", 1, sexs::GIRL);  // A, B, C notint, D
  // The checks below name one layer for each letter, so all four pieces have to be there.
  ASSERT_EQ(hair.size(), 4u);
  Events::OnCustomize.Invoke(4, hair);
  Events::OnColorize.Invoke(4, hair, 5);
  const engine::Color five = Palette("hair")->colors[5];
  EXPECT_EQ(d->hairOver->color, five);
  EXPECT_EQ(d->hairUnder->color, five);
  EXPECT_EQ(d->hairBottom->color, five);
  EXPECT_EQ(d->hairShades->color, (engine::Color{1, 1, 1, 1}));
  // The notint piece records index 5 as well, although its layer stays white: the index belongs to
  // the whole garment, not to what is drawn.
  for (const auto& piece : hair) EXPECT_EQ(piece->colorID, 5);
}

TEST_F(Dressing, AnIndexPastThePaletteFallsBackToZeroAndIsStoredWhenLoaded) {
  AvatarCustomizer* d = MakeFigure(sexs::GIRL, 5);
  auto shoes = customizer->GetAllDataOf("shoe", 1, sexs::GIRL);
  ASSERT_FALSE(shoes.empty());
  const auto palette = Palette("shoe");
  // Two past the size, so out of range however many colours the palette has: with 8 colours the
  // index would be 10, while the last valid one is 7.
  for (auto& piece : shoes) piece->colorID = static_cast<int>(palette->colors.size()) + 2;
  Events::OnCustomize.Invoke(5, shoes);
  EXPECT_EQ(d->shoe1->color, palette->colors[0]);
  EXPECT_EQ(d->shoe2->color, palette->colors[0]);
  for (const auto& piece : shoes) {
    // Pieces with another palette word are left out, because the size used above is that of the
    // "shoe" palette.
    if (piece->colorPallete == "shoe") {
      EXPECT_EQ(piece->colorID, 0);
    }
  }
  // Colouring with a bad index tints colour 0 for that call and keeps the index it was given.
  Events::OnColorize.Invoke(5, shoes, 99);
  EXPECT_EQ(d->shoe1->color, palette->colors[0]);
  // Unlike dressing, which resets the stored index to 0, colouring leaves 99 in the entry.
  EXPECT_EQ(shoes.front()->colorID, 99);
}

// The two skin palettes tint the same layers, so the later one decides what is seen. These kinds
// have no art: the item alone brings the palette name and the index.
TEST_F(Dressing, ColourOnlyKindsTintEveryLayerOfTheirKind) {
  AvatarCustomizer* d = MakeFigure(sexs::BOY, 6);
  const struct {
    const char* kind;
    std::vector<AvatarCustomizer::Layer>* layers;
  } cases[] = {{"skinbasic", &d->skin_color}, {"skinfull", &d->skin_color}, {"eyes", &d->eyes_color}};
  for (const auto& c : cases) {
    auto items = customizer->GetAllDataOf(c.kind, 1, sexs::BOY);
    ASSERT_EQ(items.size(), 1u) << c.kind;
    Events::OnColorize.Invoke(6, items, 3);
    const engine::Color want = Palette(c.kind)->colors[3];
    for (const auto& layer : *c.layers) EXPECT_EQ(layer->color, want) << c.kind << " " << layer->GetNode()->Path();
    ASSERT_FALSE(d->allStyles.empty());
    // The kind just coloured is expected as the last style, with the index from the event and not
    // the id 1 of the lookup.
    EXPECT_EQ(d->allStyles.back().cloth, c.kind);
    EXPECT_EQ(d->allStyles.back().colorID, 3);
  }
}

TEST_F(Dressing, EventsForAnotherIdChangeNothingAndRaiseNoIconUpdate) {
  AvatarCustomizer* d = MakeFigure(sexs::GIRL, 7);
  auto* actor = d->GetNode()->AddComponent<FakeActor>();
  actor->id = 7;
  // The actor joins the node after the figure was made, so Init runs again with it in place.
  d->Init();
  // Created after Init, so that only the events sent below are counted.
  IconUpdates icons;
  const auto stylesBefore = d->allStyles.size();
  auto before = d->hairOver->Sprite();
  // Id 70 against figure 7: picture, style list and icon count must all stay as they were.
  Events::OnCustomize.Invoke(70, customizer->GetAllDataOf("hair", 2, sexs::GIRL));
  Events::OnColorize.Invoke(70, customizer->GetAllDataOf("hair", 2, sexs::GIRL), 3);
  EXPECT_EQ(d->hairOver->Sprite(), before);
  EXPECT_EQ(d->allStyles.size(), stylesBefore);
  EXPECT_EQ(icons.count, 0);
  Events::OnCustomize.Invoke(7, {});  // an empty dressing list is ignored too
  EXPECT_EQ(icons.count, 0);

  Events::OnCustomize.Invoke(7, customizer->GetAllDataOf("hair", 2, sexs::GIRL));
  EXPECT_NE(d->hairOver->Sprite(), before);
  // One update for the whole garment, not one for each piece of it.
  EXPECT_EQ(icons.count, 1);
  Events::OnColorize.Invoke(7, {}, 2);  // an empty colouring list still asks for a new icon
  EXPECT_EQ(icons.count, 2);
}

// Nothing links the two figures except their id: both listen to the same event and both find their
// number in it. Figure 9 shows that the id still separates them.
TEST_F(Dressing, TwoAvatarsWithOneIdChangeTogether) {
  AvatarCustomizer* stage = MakeFigure(sexs::GIRL, 8);
  AvatarCustomizer* preview = MakeFigure(sexs::GIRL, 8);
  AvatarCustomizer* other = MakeFigure(sexs::GIRL, 9);
  Events::OnCustomize.Invoke(8, customizer->GetAllDataOf("glasses", 3, sexs::GIRL));
  EXPECT_TRUE(stage->glasses->Sprite());
  EXPECT_TRUE(preview->glasses->Sprite());
  EXPECT_FALSE(other->glasses->Sprite());
}

TEST_F(Dressing, GlassesAndAccessoriesAreTintedOnlyForLetterA) {
  AvatarCustomizer* d = MakeFigure(sexs::GIRL, 10);
  auto glasses = customizer->GetAllDataOf("glasses", 1, sexs::GIRL);
  ASSERT_EQ(glasses.size(), 1u);
  Events::OnCustomize.Invoke(10, glasses);
  Events::OnColorize.Invoke(10, glasses, 2);
  EXPECT_EQ(d->glasses->color, Palette("glasses")->colors[2]);
  // A copy, since changing the letter through the shared pointer would also change the
  // Customizer's entry.
  CustomizationData lowerB = *glasses.front();
  lowerB.clothPart = "b";
  // Letter "b" leaves the layer at colour 2 although index 4 is asked for; with "a" the same call
  // gives colour 4.
  d->Colorize(lowerB, "glasses", 4);
  EXPECT_EQ(d->glasses->color, Palette("glasses")->colors[2]);
  lowerB.clothPart = "a";  // letters ignore case
  d->Colorize(lowerB, "glasses", 4);
  EXPECT_EQ(d->glasses->color, Palette("glasses")->colors[4]);
}

TEST_F(Dressing, MissingArtLeavesALitLayerWithoutAPicture) {
  AvatarCustomizer* d = MakeFigure(sexs::GIRL, 11);
  auto ghost = std::make_shared<CustomizationData>();
  ghost->cloth = "hat";
  ghost->clothPart = "B";
  ghost->id = 999;
  ghost->colorPallete = "hat";
  // Letter B of a hat belongs to hat_over, so that layer is switched on even though no picture is
  // found, and hat_under goes off because the list has no A piece.
  Events::OnCustomize.Invoke(11, {ghost});
  EXPECT_TRUE(d->hat_over->IsEnabled());
  EXPECT_FALSE(d->hat_over->Sprite());
  EXPECT_FALSE(d->hat_under->IsEnabled());
  Events::OnColorize.Invoke(11, {ghost}, 1);  // only a log line
  // A name that tries to leave the art folder finds nothing either.
  ghost->colorPallete = "../../../../etc/passwd";
  Events::OnCustomize.Invoke(11, {ghost});
  EXPECT_TRUE(d->hat_over->IsEnabled());
  EXPECT_FALSE(d->hat_over->Sprite());
}

TEST(NoTintName, LastUnderscorePartOfTheFileName) {
  const struct {
    const char* name;
    bool notint;
  } cases[] = {{"customization/all/hair/girl_hair_1_C_notint", true},
               {"assets/update_assets/p/customization/hair/girl_hair_1_c_notint.png", true},
               {"customization/all/hair/girl_hair_1_A_hair", false},
               {"notint", true},
               {"notint_folder/girl_hair_1_A_hair", false},
               {"", false}};
  // Folder names do not count, so "notint_folder" alone is not enough, while a file extension
  // after the word does no harm.
  for (const auto& c : cases) EXPECT_EQ(AvatarCustomizer::IsNoTint(c.name), c.notint) << c.name;
}

// --- palettes ---

TEST(Palettes, ShippedPalettesAreNamedAfterTheirFilesAndIncludeTheOnesTheCodeUses) {
  ColorsManager colors;
  const int loaded = colors.LoadFolder(kAssets + "/palettes");
  // An exact count, so adding or removing a palette file means changing this number.
  EXPECT_EQ(loaded, 10);
  for (const auto& p : colors.all) {
    // Palettes are looked up by the name inside the file. Comparing it with the file name catches
    // a copied file whose inner name was left unchanged.
    EXPECT_TRUE(std::filesystem::exists(kAssets + "/palettes/" + p->palleteName + ".json")) << p->palleteName;
    EXPECT_FALSE(p->colors.empty()) << p->palleteName;
  }
  for (const char* used : {"eyes", "skinbasic", "skinfull"}) EXPECT_TRUE(colors.GetPallete(used)) << used;
  EXPECT_FALSE(colors.GetPallete("Hair"));  // names match exactly
  EXPECT_FALSE(colors.GetPallete("notint"));
}

TEST(Palettes, UnusablePaletteTextIsRefusedWithAReason) {
  // Covers text that is no JSON, a root that is no object, a missing name or colour list, a list
  // of the wrong type, and colours that are not hex, too short or not text. One bad colour refuses
  // the whole palette, even after a good one.
  const char* cases[] = {
      "", "not json", "[]", R"({"colors": ["#ffffff"]})", R"({"name": "x"})", R"({"name": "x", "colors": "#fff"})",
      R"({"name": "x", "colors": ["#ffffff", "#gg0000"]})", R"({"name": "x", "colors": ["#fff"]})",
      R"({"name": "x", "colors": [12]})"};
  for (const char* text : cases) {
    std::string error;
    EXPECT_FALSE(ColorsManager::ParsePalette(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  auto ok = ColorsManager::ParsePalette(R"({"name": "x", "colors": ["#ff8000", "#00000080"]})");
  ASSERT_TRUE(ok);
  // Six digits give an opaque colour: ff8000 is 255, 128 and 0 over 255, with alpha 1. Eight
  // digits carry alpha in the last two, so 80 gives 128/255.
  EXPECT_EQ(ok->colors[0], (engine::Color{1.0f, 128 / 255.0f, 0.0f, 1.0f}));
  EXPECT_EQ(ok->colors[1].a, 128 / 255.0f);
}

// Of five files two are taken: b has a colour of five digits, c ends too early, and d is valid
// text but does not end in .json.
TEST(Palettes, AFolderWithABrokenFileKeepsTheGoodOnes) {
  dressing_test::TempDir dir;
  const struct {
    const char* file;
    const char* text;
  } files[] = {{"a.json", R"({"name": "a", "colors": ["#102030"]})"},
               {"b.json", R"({"name": "b", "colors": ["#10203"]})"},
               {"c.json", "{"},
               {"d.txt", R"({"name": "d", "colors": ["#102030"]})"},
               {"e.json", R"({"name": "e", "colors": ["#ffffff", "#000000"]})"}};
  for (const auto& f : files) std::ofstream(dir.path() / f.file) << f.text;
  ColorsManager colors;
  EXPECT_EQ(colors.LoadFolder(dir.path()), 2);
  ASSERT_EQ(colors.all.size(), 2u);
  // The palettes are expected in file name order, whatever order the files were written in.
  EXPECT_EQ(colors.all[0]->palleteName, "a");
  EXPECT_EQ(colors.all[1]->palleteName, "e");
  // The result counts what this call loaded, not what the manager holds, so it is 0 while the two
  // palettes stay.
  EXPECT_EQ(colors.LoadFolder(dir.path() / "missing"), 0);
  EXPECT_EQ(colors.all.size(), 2u);  // an unreadable folder keeps what there was
}

// --- colour picker ---

class ColourPicker : public DressingFixture {
 protected:
  // The base SetUp has to run first, because the picker is given the fixture's colors and its
  // nodes are made in the same engine.
  void SetUp() override {
    DressingFixture::SetUp();
    engine::Node* ui = engine.CreateNode("picker");
    picker = ui->AddComponent<Colorizer>();
    picker->colorsManager = colors;
    picker->panel = ui->CreateChild("panel");
    // Hidden at the start, so that finding it active later shows Init opened it.
    picker->panel->SetActive(false);
    picker->container = picker->panel->CreateChild("swatches");
    picker->button = [](engine::Engine& e, engine::Node* parent) {
      engine::Node* n = e.CreateNode("swatch", parent);
      // A scale other than 1 on purpose: the test expects 1 afterwards, which shows that the
      // picker resets it.
      n->SetLocalScale({3, 3});
      n->AddComponent<engine::UIImage>();
      n->AddComponent<ColorizeButton>();
      n->AddComponent<engine::Button>();  // after the swatch: Init hooks the tap up
      return n;
    };
    // A function and not a number, so the picker can ask which avatar is meant. 12 is the id the
    // tap test gives its figure.
    picker->customizedAvatarId = [] { return 12; };
  }
  // Swatches in child order, which is also the order of the palette's colours; a child without a
  // ColorizeButton would appear as null.
  std::vector<ColorizeButton*> Swatches() const {
    std::vector<ColorizeButton*> out;
    for (engine::Node* n : picker->container->Children()) out.push_back(n->GetComponent<ColorizeButton>());
    return out;
  }
  Colorizer* picker = nullptr;
};

TEST_F(ColourPicker, OneSwatchPerColourAndATapColoursTheAvatar) {
  AvatarCustomizer* d = MakeFigure(sexs::GIRL, 12);
  auto hair = customizer->GetAllDataOf("hair", 1, sexs::GIRL);
  Events::OnCustomize.Invoke(12, hair);
  picker->Init(hair, "hair");
  picker->Init(hair, "hair");  // rebuilt, not appended
  EXPECT_TRUE(picker->panel->ActiveSelf());
  auto swatches = Swatches();
  const auto palette = Palette("hair");
  // Init was called twice, so swatches that were added and not replaced would make this count
  // double.
  ASSERT_EQ(swatches.size(), palette->colors.size());
  for (size_t i = 0; i < swatches.size(); ++i) {
    EXPECT_EQ(swatches[i]->id, static_cast<int>(i));
    EXPECT_EQ(swatches[i]->image->color, palette->colors[i]);
    EXPECT_EQ(swatches[i]->GetNode()->LocalScale(), (engine::Vec2{1, 1}));
  }
  // Invokes the button's handler directly, without a pointer event. The swatch then colours the
  // hair with its own id, 6, for avatar 12.
  swatches[6]->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_EQ(d->hairOver->color, palette->colors[6]);
  // The picker worked on the shared entries, so the new index is also in the list the test passed
  // in.
  EXPECT_EQ(hair.front()->colorID, 6);
  picker->Hide();
  EXPECT_FALSE(picker->panel->ActiveSelf());
}

TEST_F(ColourPicker, AnUnknownPaletteShowsNoSwatches) {
  // Fills the picker first, so that an empty container afterwards means the old swatches were
  // removed. The panel stays open even when the palette is unknown.
  picker->Init(customizer->GetAllDataOf("hair", 1, sexs::GIRL), "hair");
  picker->Init({}, "no-such-palette");
  EXPECT_TRUE(Swatches().empty());
  EXPECT_TRUE(picker->panel->ActiveSelf());
  EXPECT_FALSE(picker->palleteData);
}

// --- models ---

TEST(AvatarModelFile, BrokenModelsAreRefusedWithAReason) {
  // Covers bad JSON, a missing root or one of the wrong type, an empty node name, a position with
  // one number, a colour that is no hex text, and children that are no array. The bad colour sits
  // in a child, so checking only the root node would not find it.
  const char* cases[] = {"", "{", "[]", R"({"name": "x"})", R"({"root": []})", R"({"root": {"name": ""}})",
                         R"({"root": {"name": "r", "position": [1]}})",
                         R"({"root": {"name": "r", "children": [{"name": "s", "size": [1, 2], "color": "red"}]}})",
                         R"({"root": {"name": "r", "children": {"name": "s"}}})"};
  for (const char* text : cases) {
    std::string error;
    EXPECT_FALSE(AvatarModel::FromJsonText(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  // Builds 200 nested nodes around a leaf and closes them all again, so the text is well formed
  // and its depth is the only thing left to refuse.
  std::string deep = R"({"root": )";
  for (int i = 0; i < 200; ++i) deep += R"({"name": "n", "children": [)";
  deep += R"({"name": "leaf"})";
  for (int i = 0; i < 200; ++i) deep += "]}";
  deep += "}";
  std::string error;
  EXPECT_FALSE(AvatarModel::FromJsonText(deep, error));
}

TEST(AvatarModelFile, DefaultStylesFollowTheModelFile) {
  // Shipped takes no path and no fixture runs here, so the shared default resources must be
  // pointed at the assets before the first load.
  engine::Resources::Default().SetRoot(kAssets);
  auto girl = AvatarModel::Shipped(sexs::GIRL);
  auto boy = AvatarModel::Shipped(sexs::BOY);
  ASSERT_TRUE(girl && boy);
  EXPECT_EQ(girl->sex, sexs::GIRL);
  EXPECT_EQ(boy->sex, sexs::BOY);
  const auto styles = girl->DefaultStyles();
  // Equal sizes mean that no line of the model's list was dropped as unreadable, and that the loop
  // can index both.
  ASSERT_EQ(styles.size(), girl->defaultStyle.size());
  for (size_t i = 0; i < styles.size(); ++i) {
    // Rebuilds the "kind:id:colour" text from the parsed style, so hair 1 in colour 2 becomes
    // "hair:1:2", and compares it with the file's line. This covers order and values at once.
    const std::string written =
        styles[i].cloth + ":" + std::to_string(styles[i].id) + ":" + std::to_string(styles[i].colorID);
    EXPECT_EQ(written, girl->defaultStyle[i]);
  }
}
