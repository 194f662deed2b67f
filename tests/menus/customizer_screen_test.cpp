// The customizer screen in the film maker, headless through the real engine: a stage avatar
// dressed through the screen with its preview, garments owned and bought through the purchase
// dialog on the real profile, inventory and settings store, colours and tabs.
#include <gtest/gtest.h>

#include "../editor/stage_fixture.h"
#include "../platform/temp_dir.h"
#include "app/menu_data.h"
#include "app/settings.h"
#include "app/ui_manager.h"
#include "backend/user_data.h"
#include "customization/colorize_button.h"
#include "customization/colorizer.h"
#include "customization/my_avatars.h"
#include "customization/ui_customizer.h"
#include "economy/catalogues_data.h"
#include "economy/inventory.h"
#include "economy/ui_buy_items.h"
#include "editor/capture_avatar_icon.h"
#include "editor/film_maker_scene.h"
#include "editor/so_buttons.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "menus/menu_scenes.h"
#include "menus/ui_main_menu.h"
#include "platform/json.h"
#include "platform/settings_store.h"

namespace {

using A = MenuData::MenuActions;

// Girls' hair 1 (free) and 4 (bought) are the child's from the start; hair 2 costs 30 and
// glasses 2 (drawn in its own colours) 35; the old catalogue is switched off, so only what was
// bought from it shows.
constexpr const char* kCatalogue = R"({
  "basico": {"isActive": true,
    "hair": [{"partName": "hair", "id": 1, "price": 0, "sex": 0}, {"partName": "hair", "id": 2, "price": 30, "sex": 0},
             {"partName": "hair", "id": 4, "price": 20, "sex": 0}, {"partName": "hair", "id": 5, "price": 20, "sex": 1}],
    "glasses": [{"partName": "glasses", "id": 2, "price": 35, "sex": 2}, {"partName": "glasses", "id": 3, "price": 10, "sex": 0}]},
  "viejo": {"isActive": false,
    "hair": [{"partName": "hair", "id": 8, "price": 15, "sex": 2}, {"partName": "hair", "id": 9, "price": 15, "sex": 2}]}
})";

class CustomizerScreenTest : public stage_test::StageTest {
 protected:
  Scenario* BuildScene() override {
    settings = std::make_unique<platform::SettingsStore>(dir.path() / "settings.db");
    settings->SetInt("score", 40);
    data->store = settings.get();
    engine::Node* app = data->GetNode();
    data->settings = app->AddComponent<Settings>();
    data->menuData = app->AddComponent<MenuData>();
    EXPECT_TRUE(data->menuData->LoadFrom(stage_test::Assets() + "/data/menus.json"));
    user = app->AddComponent<UserData>(settings.get(), "device");
    data->userData = user;
    inventory = app->AddComponent<Inventory>(settings.get());
    data->inventory = inventory;
    data->cataloguesData = app->AddComponent<CataloguesData>();
    data->cataloguesData->LoadShippedGarments(stage_test::Assets() + "/data/catalogue.json");
    if (online) AnswerTheCatalogue();
    for (const auto& [kind, id, sex] : {std::tuple{"hair", 4, sexs::GIRL}, {"glasses", 2, sexs::BI}, {"hair", 8, sexs::BI}})
      inventory->OnBuyitem(Garment(kind, id, sex));
    engine::Node* overlays = Eng().CreateNode("Overlays");
    overlays->AddComponent<engine::Canvas>()->sortingOrder = 100;
    dialog = BuildBuyItems(*overlays);
    Scenario* stage = FilmMakerScene::Build(Eng());
    MenuScenes::BuildFilmMakerMenus(Eng());
    return stage;
  }
  void SetUp() override {
    StageTest::SetUp();
    ui = UIManager::Instance();
    ASSERT_NE(ui, nullptr);
    screen = ui->customizer;
    ASSERT_NE(screen, nullptr);
    menu = Eng().FindComponent<UIMainMenu>(true);
    objects->AddSceneObject(Preset(0));  // Sofi
    stageAvatar = AvatarWithId(0);
    ASSERT_NE(stageAvatar, nullptr);
    Step();
  }

  // The backend's catalogue answers.
  void AnswerTheCatalogue() {
    CataloguesData::Records records;
    const platform::Json catalogue = platform::Json::parse(kCatalogue);
    for (const auto& [k, v] : catalogue.items()) records.emplace_back(k, v);
    data->cataloguesData->OnLoadCatalogueFromServer(&records, true);
  }
  static std::shared_ptr<ItemData> Garment(const std::string& kind, int id, sexs sex) {
    auto item = std::make_shared<ItemData>();
    item->type = ItemData::types::CLOTH;
    item->partName = kind;
    item->id = id;
    item->sex = sex;
    return item;
  }
  std::vector<CustomizerButton*> Buttons() const {
    std::vector<CustomizerButton*> out;
    for (engine::Node* n : screen->container->Children())
      if (auto* b = n->GetComponent<CustomizerButton>()) out.push_back(b);
    return out;
  }
  CustomizerButton* Button(int id) const {
    for (CustomizerButton* b : Buttons())
      if (b->itemData->id == id) return b;
    return nullptr;
  }
  std::vector<int> ListedIds() const {
    std::vector<int> out;
    for (CustomizerButton* b : Buttons()) out.push_back(b->itemData->id);
    return out;
  }
  Avatar* Preview() const { return ui->avatar; }
  static const CustomizationData* Style(const Avatar* a, const std::string& kind) {
    for (const auto& s : a->avatarCustomizer->allStyles)
      if (s.cloth == kind) return &s;
    return nullptr;
  }
  static std::string HairPicture(const Avatar* a) {
    const auto* sr = a->avatarCustomizer->hairOver.Get();
    return sr && sr->Sprite() ? sr->Sprite()->Name() : "";
  }
  // Both the stage avatar and the preview wear garment `id` of `kind` in colour `colour`.
  void ExpectBothWear(const std::string& kind, int id, int colour) {
    for (const Avatar* a : {static_cast<const Avatar*>(stageAvatar), static_cast<const Avatar*>(Preview())}) {
      const CustomizationData* s = Style(a, kind);
      ASSERT_NE(s, nullptr) << kind;
      EXPECT_EQ(s->id, id) << kind << (a == stageAvatar ? " on the stage" : " in the preview");
      EXPECT_EQ(s->colorID, colour) << kind << (a == stageAvatar ? " on the stage" : " in the preview");
    }
  }
  void OpenThroughTheEditGroup() {
    auto* edit = Eng().FindComponent<SOButtons>(true);
    edit->ShowSoButtons(640, 360, 0, stageAvatar->data);
    ASSERT_TRUE(edit->customizer->ActiveSelf());  // shown now that a customizer exists
    edit->EditCustomize();
    Step();
  }

  bool online = true;  // the backend's catalogue answers before the film maker opens
  platform_test::TempDir dir;
  std::unique_ptr<platform::SettingsStore> settings;
  UserData* user = nullptr;
  Inventory* inventory = nullptr;
  UIBuyItems* dialog = nullptr;
  UIManager* ui = nullptr;
  UICustomizer* screen = nullptr;
  UIMainMenu* menu = nullptr;
  Avatar* stageAvatar = nullptr;
};

TEST_F(CustomizerScreenTest, TheEditGroupOpensItOnTheAvatarWithHairShownAndThePreviewDressedAlike) {
  EXPECT_FALSE(screen->IsOpen());
  OpenThroughTheEditGroup();
  ASSERT_TRUE(screen->IsOpen());
  // The bottom menu went to the avatar's menu, its customizer button selected.
  ASSERT_EQ(menu->ActualMenu(), A::CUSTOMIZER);
  for (const auto& b : menu->buttons) {
    if (!b) continue;
    EXPECT_EQ(b->IsSelected(), b->data->menuAction == A::CUSTOMIZER);
  }
  // Tab 0: the girls' hair of the active catalogue, and what was bought from the old one.
  EXPECT_EQ(screen->lastClothPart, "hair");
  EXPECT_EQ(ListedIds(), (std::vector<int>{1, 2, 4, 8}));
  EXPECT_FALSE(screen->colorizer->panel->ActiveSelf());
  EXPECT_FALSE(screen->colorizerButton->interactable);
  // The preview is the stage avatar's twin: same id, same look.
  EXPECT_EQ(screen->PreviewId(), 0);
  EXPECT_EQ(Preview()->CurrentLook(), stageAvatar->CurrentLook());
  EXPECT_EQ(HairPicture(Preview()), HairPicture(stageAvatar));
  // What is owned shows so, what is for sale shows its price.
  EXPECT_TRUE(Button(1)->hasItem);
  EXPECT_FALSE(Button(2)->hasItem);
  EXPECT_TRUE(Button(2)->priceSignal->ActiveSelf());
  EXPECT_FALSE(Button(1)->priceSignal->ActiveSelf());
  EXPECT_FALSE(Button(2)->background->GetNode()->ActiveSelf());
}

TEST_F(CustomizerScreenTest, AnOwnedGarmentDressesStageAndPreviewAtOnceAndItsColoursFollow) {
  OpenThroughTheEditGroup();
  const std::string hairBefore = HairPicture(stageAvatar);
  Button(4)->Clicked();
  EXPECT_FALSE(dialog->IsOpen());  // owned: no purchase
  ExpectBothWear("hair", 4, 0);
  EXPECT_NE(HairPicture(stageAvatar), hairBefore);
  EXPECT_EQ(HairPicture(Preview()), HairPicture(stageAvatar));
  EXPECT_NE(HairPicture(stageAvatar).find("girl_hair_4_A_hair"), std::string::npos) << HairPicture(stageAvatar);
  // The chosen one stands out, the other owned ones are dimmed.
  EXPECT_FLOAT_EQ(Button(4)->background->color.a, 1.0f);
  EXPECT_FLOAT_EQ(Button(1)->background->color.a, 0.7f);

  // Its palette: the colour button opens the picker, a swatch tints both, a second tap closes.
  ASSERT_TRUE(screen->colorizerButton->interactable);
  screen->PaletteColorCuttonClicked();
  ASSERT_TRUE(screen->colorizer->panel->ActiveSelf());
  const auto swatches = screen->colorizer->container->Children();
  ASSERT_EQ(swatches.size(), colors->GetPallete("hair")->colors.size());
  swatches[5]->GetComponent<ColorizeButton>()->Clicked();
  ExpectBothWear("hair", 4, 5);
  EXPECT_EQ(stageAvatar->avatarCustomizer->hairOver->color, colors->GetPallete("hair")->colors[5]);
  screen->PaletteColorCuttonClicked();
  EXPECT_FALSE(screen->colorizer->panel->ActiveSelf());

  // Another hair starts again at the palette's first colour.
  Button(1)->Clicked();
  ExpectBothWear("hair", 1, 0);

  // A garment drawn in its own colours leaves nothing to colour.
  screen->Open(7);
  ASSERT_EQ(screen->lastClothPart, "glasses");
  EXPECT_EQ(ListedIds(), (std::vector<int>{2, 3}));
  Button(2)->Clicked();
  ExpectBothWear("glasses", 2, 0);
  EXPECT_EQ(screen->palleteName, "notint");
  EXPECT_FALSE(screen->colorizerButton->interactable);

  // Saved: the look is the character's from now on, kept in the settings store.
  Events::OnSaveScene.Invoke();
  const std::string kept = settings->GetString(std::string(MyAvatars::kKeyPrefix) + "0");
  EXPECT_NE(kept.find("*hair:1:0*"), std::string::npos) << kept;
  EXPECT_NE(kept.find("*glasses:2:0*"), std::string::npos) << kept;
}

TEST_F(CustomizerScreenTest, AGarmentToBuyGoesThroughThePurchaseDialogAndIsWornOnceBought) {
  OpenThroughTheEditGroup();
  const int coins = user->userDataInDatabase.score;  // placing Sofi earned one
  CustomizerButton* hair2 = Button(2);
  // Closed without buying: nothing bought, nothing worn.
  hair2->Clicked();
  ASSERT_TRUE(dialog->IsOpen());
  EXPECT_EQ(dialog->itemData, hair2->itemData);
  dialog->NotMoneyDone(false);
  ExpectBothWear("hair", 1, 3);  // Sofi's own hair, as she came
  EXPECT_FALSE(hair2->hasItem);
  EXPECT_EQ(user->userDataInDatabase.score, coins);

  // Bought: paid, owned, worn on the stage and in the preview, and the one standing out.
  hair2->Clicked();
  ASSERT_TRUE(dialog->IsOpen());
  dialog->Ok();
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_EQ(user->userDataInDatabase.score, coins - 30);
  EXPECT_TRUE(inventory->HasItem(*hair2->itemData));
  EXPECT_TRUE(hair2->hasItem);
  EXPECT_FALSE(hair2->priceSignal->ActiveSelf());
  ExpectBothWear("hair", 2, 0);
  EXPECT_FLOAT_EQ(hair2->background->color.a, 1.0f);
  for (int other : {1, 4, 8}) EXPECT_FLOAT_EQ(Button(other)->background->color.a, 0.7f) << other;
  EXPECT_NE(settings->GetString("inventory_clothes").find("hair:2:"), std::string::npos);

  // Owned now: the next tap puts it on without asking again.
  Button(1)->Clicked();
  hair2->Clicked();
  EXPECT_FALSE(dialog->IsOpen());
  ExpectBothWear("hair", 2, 0);
  EXPECT_EQ(user->userDataInDatabase.score, coins - 30);
}

TEST_F(CustomizerScreenTest, TabsListTheirKindOrColourTheEyesAndSkinAndTheArrowsSlideTheBar) {
  OpenThroughTheEditGroup();
  // The garment tabs, by number.
  const std::pair<int, const char*> kinds[] = {{0, "hair"}, {1, "dress"},      {2, "shoe"},   {4, "pants"},
                                               {5, "hat"},  {6, "accesories"}, {7, "glasses"}};
  for (const auto& [tab, kind] : kinds) {
    screen->Open(tab);
    EXPECT_EQ(screen->lastClothPart, kind) << tab;
    EXPECT_FALSE(screen->colorizer->panel->ActiveSelf()) << tab;
  }
  // The colour tabs open the picker on their palette; a swatch colours every such layer.
  const std::pair<int, const char*> colourTabs[] = {{3, "eyes"}, {8, "skinfull"}};
  for (const auto& [tab, palette] : colourTabs) {
    screen->Open(tab);
    ASSERT_TRUE(screen->colorizer->panel->ActiveSelf()) << tab;
    EXPECT_TRUE(Buttons().empty()) << tab;
    const auto swatches = screen->colorizer->container->Children();
    ASSERT_EQ(swatches.size(), colors->GetPallete(palette)->colors.size()) << palette;
    swatches[2]->GetComponent<ColorizeButton>()->Clicked();
    for (const Avatar* a : {static_cast<const Avatar*>(stageAvatar), static_cast<const Avatar*>(Preview())}) {
      const CustomizationData* s = Style(a, palette);
      ASSERT_NE(s, nullptr) << palette;
      EXPECT_EQ(s->colorID, 2) << palette;
      const auto& layers = std::string(palette) == "eyes" ? a->avatarCustomizer->eyes_color : a->avatarCustomizer->skin_color;
      ASSERT_FALSE(layers.empty());
      for (const auto& l : layers) EXPECT_EQ(l->color, colors->GetPallete(palette)->colors[2]) << palette;
    }
  }
  // Arrows: the bar slides to its second place and back, one arrow at a time.
  auto x = [this] { return screen->mainMenu->GetComponent<engine::RectTransform>()->anchoredPosition.x; };
  EXPECT_FALSE(screen->prevButton->ActiveSelf());
  EXPECT_TRUE(screen->nextButton->ActiveSelf());
  screen->SwitchScroll();
  EXPECT_TRUE(screen->prevButton->ActiveSelf());
  EXPECT_FALSE(screen->nextButton->ActiveSelf());
  EXPECT_FLOAT_EQ(x(), screen->from_to_y);
  screen->SwitchScroll();
  EXPECT_FLOAT_EQ(x(), screen->from_to_x);
  EXPECT_FALSE(screen->prevButton->ActiveSelf());

  // Opening again always starts on the hair with the picker hidden; the menu's OK closes it.
  screen->Close();
  menu->EditAvatar(A::CUSTOMIZER);
  EXPECT_TRUE(screen->IsOpen());
  EXPECT_EQ(screen->lastClothPart, "hair");
  EXPECT_FALSE(screen->colorizer->panel->ActiveSelf());
  for (const auto& record : data->menuData->avatarMenu)
    if (record.menuAction == A::OK) menu->OnMenuButtoAction(record);
  EXPECT_FALSE(screen->IsOpen());
}

TEST_F(CustomizerScreenTest, ReopenedThePreviewShowsTheAvatarAsItIsNowNotAsItWasPlaced) {
  OpenThroughTheEditGroup();
  Button(4)->Clicked();
  screen->Close();
  // The stage record still holds the look it was placed with; the preview follows the avatar.
  ASSERT_NE(stageAvatar->data->customizationSerialized.find("hair:1:3"), std::string::npos);
  OpenThroughTheEditGroup();
  ExpectBothWear("hair", 4, 0);
  EXPECT_EQ(Preview()->CurrentLook(), stageAvatar->CurrentLook());
  // Without an avatar to dress the screen stays closed.
  screen->Close();
  objects->ResetScene();
  Step();
  menu->EditAvatar(A::CUSTOMIZER);
  EXPECT_FALSE(screen->IsOpen());
}

TEST_F(CustomizerScreenTest, APresetCharactersIconIsTakenAgainAfterEveryChangeOfItsLookAndOnlyThen) {
  auto* capture = Eng().FindComponent<CaptureAvatarIcon>(true);
  ASSERT_NE(capture, nullptr);
  const std::shared_ptr<SOAvatarData> sofi = items->avatars[0];
  const engine::TexturePtr shipped = sofi->icon;
  OpenThroughTheEditGroup();
  Step();
  EXPECT_EQ(sofi->icon, shipped);  // opening changes no look

  Button(4)->Clicked();
  Step();
  ASSERT_NE(sofi->icon, shipped);
  const engine::TexturePtr first = sofi->icon;
  EXPECT_EQ(first->Width(), CaptureAvatarIcon::kWidth);
  EXPECT_EQ(first->Height(), CaptureAvatarIcon::kHeight);
  EXPECT_EQ(first->GetImage().GetPixel(4, 4).a, 255);  // no transparency
  Button(1)->Clicked();
  Step();
  ASSERT_NE(sofi->icon, first);
  // The new picture shows the other hair: the two differ where the head is.
  int differing = 0;
  for (int y = 40; y < 250; y += 2)
    for (int x = 40; x < 260; x += 2) {
      const engine::Rgba8 a = first->GetImage().GetPixel(x, y), b = sofi->icon->GetImage().GetPixel(x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) ++differing;
    }
  EXPECT_GT(differing, 100);
  const int captures = capture->Captures();
  EXPECT_EQ(captures, 2);

  // Closed, the camera films nothing: a look read from a keyframe takes no picture.
  screen->Close();
  Events::OnCustomize.Invoke(0, customizer->GetAllDataOf("hair", 2, sexs::GIRL));
  Step();
  EXPECT_EQ(capture->Captures(), captures);

  // A character that is no preset gets no icon.
  auto stranger = Preset(1);
  stranger->itemName = "Nadie";
  objects->AddSceneObject(stranger);
  Avatar* other = AvatarWithId(1);
  ASSERT_NE(other, nullptr);
  auto* edit = Eng().FindComponent<SOButtons>(true);
  edit->ShowSoButtons(640, 360, 0, other->data);
  edit->EditCustomize();
  Step();
  ASSERT_TRUE(screen->IsOpen());
  screen->Open(0);
  ASSERT_NE(Button(8), nullptr);
  Button(8)->Clicked();  // owned: worn at once
  Step();
  EXPECT_EQ(capture->Captures(), captures);
}

// With no network the backend's catalogue never answers: the shipped garments are listed, and
// nothing is for sale: the free ones and those the child owns, whatever their catalogue.
class OfflineCustomizerTest : public CustomizerScreenTest {
 protected:
  OfflineCustomizerTest() { online = false; }
};

TEST_F(OfflineCustomizerTest, ListsTheShippedGarmentsTheChildOwnsAndTheFreeOnesAndDressesInThem) {
  inventory->OnBuyitem(Garment("dress", 8, sexs::BI));  // of the switched-off catalogue
  OpenThroughTheEditGroup();
  // A girl's: hair 1 and dress 1 free, hair 4 and 8, glasses 2 and dress 8 bought.
  struct Case {
    int tab;
    std::vector<int> ids;
  };
  for (const Case& c : {Case{0, {1, 8, 4}}, Case{1, {1, 8}}, Case{7, {2}}}) {
    SCOPED_TRACE(c.tab);
    screen->Open(c.tab);
    Step();
    EXPECT_EQ(ListedIds(), c.ids);
    for (CustomizerButton* b : Buttons()) EXPECT_TRUE(b->hasItem) << b->itemData->id;
  }
  // A bought one is worn at once, on the stage and in the preview.
  screen->Open(0);
  Step();
  Button(4)->Clicked();
  EXPECT_FALSE(dialog->IsOpen());
  ExpectBothWear("hair", 4, 0);
  // Once the backend's catalogue answers, its garments are listed, with their prices.
  AnswerTheCatalogue();
  screen->Open(0);
  Step();
  EXPECT_EQ(ListedIds(), (std::vector<int>{1, 2, 4, 8}));
  EXPECT_TRUE(Button(2)->priceSignal->ActiveSelf());
}

}  // namespace
