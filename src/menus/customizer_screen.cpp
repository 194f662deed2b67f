#include "menus/customizer_screen.h"

#include <string>

#include "app/events.h"
#include "app/ui_manager.h"
#include "customization/avatar_customizer.h"
#include "customization/colorize_button.h"
#include "customization/colorizer.h"
#include "customization/ui_customizer.h"
#include "economy/ui_buy_items.h"
#include "editor/avatar.h"
#include "editor/avatar_actions_manager.h"
#include "editor/capture_avatar_icon.h"
#include "editor/scenario.h"
#include "editor/scene_objects_manager.h"
#include "editor/film_maker_scene.h"
#include "editor/stage_scenes.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/render_target.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_layout_group.h"
#include "platform/log.h"
#include "records/so_data.h"
#include "ui/kit.h"

namespace {

using engine::Vec2;

// Where the preview stands: far from the stage, so only its own camera ever sees it.
constexpr float kPreviewX = -10000.0f;
// The stage's avatars are about 8.8 units tall from their soles at y 0; the camera frames that
// with a little room, in the target's 3:5 portrait.
constexpr float kPreviewCentreY = 4.6f;
constexpr float kPreviewHalfHeight = 5.3f;
constexpr int kTargetWidth = 2 * CustomizerScreen::kPreviewWidth;
constexpr int kTargetHeight = 2 * CustomizerScreen::kPreviewHeight;

// The tab bar: nine round tabs, of which the strip shows five; the arrows slide it.
constexpr float kTabSize = 84.0f;
constexpr float kTabSpacing = 10.0f;
constexpr float kTabStrip = 9 * kTabSize + 8 * kTabSpacing;
constexpr float kTabViewport = 470.0f;
constexpr float kGarmentSize = 104.0f;

const char* const kTabIcons[UICustomizer::kTabs] = {
    "icons/tab_hair", "icons/tab_dress",       "icons/tab_shoes",   "icons/tab_eyes", "icons/tab_pants",
    "icons/tab_hat",  "icons/tab_accessories", "icons/tab_glasses", "icons/tab_skin",
};

SceneObjectsManager* Stage() {
  Scenario* s = Scenario::Instance();
  return s ? s->sceneObejctsManager : nullptr;
}

ui::Button* Round(engine::Node* parent, const std::string& name, const std::string& icon, Vec2 anchor, Vec2 position,
                  float size, ui::Tone tone) {
  return ui::MakeButton(parent, name,
                        ui::ButtonSpec().Icon(icon).Round().Toned(tone).Sized({size, size}).At(anchor, position));
}

// One garment: its picture on a highlight that shows it is the child's, the price badge of one
// to buy, and the palette it takes in the corner.
engine::NodeBuilder GarmentTemplate() {
  return [](engine::Engine& engine, engine::Node* container) -> engine::Node* {
    const ui::Theme& theme = ui::Kit::For(engine).GetTheme();
    ui::Button* b = ui::MakeButton(container, "Garment",
                                   ui::ButtonSpec().Toned(ui::Tone::Neutral).Sized({kGarmentSize, kGarmentSize}));
    engine::Node* face = b->GetFace()->GetNode();
    engine::Node* back = ui::Box(face, "Highlight");
    back->GetComponent<engine::RectTransform>()->SetOffsets({10, 10}, {-10, -10});
    engine::UIImage* highlight = ui::Flat(back, {theme.secondary, kGarmentSize * 0.4f});
    highlight->raycastTarget = false;
    engine::Node* pic = ui::Box(face, "Picture");
    // Between the palette strip below and the price badge above.
    pic->GetComponent<engine::RectTransform>()->SetOffsets({10, 20}, {-10, -20});
    auto* picture = pic->AddComponent<engine::UIImage>();
    picture->preserveAspect = true;
    picture->raycastTarget = false;
    PriceSignal* price = MakePriceSignal(face, 28.0f);
    price->GetNode()->GetComponent<engine::RectTransform>()->Pin({1.0f, 1.0f}, {66, 28}, {-6, -4});
    auto* palette = ui::Pinned(face, "Palette", {0.5f, 0.0f}, {80, 16}, {0, 6})->AddComponent<engine::UIImage>();
    palette->preserveAspect = true;
    palette->raycastTarget = false;
    auto* garment = b->GetNode()->AddComponent<CustomizerButton>();
    garment->image = picture;
    garment->background = highlight;
    garment->priceSignal = price->GetNode();
    garment->palleteThumb = palette;
    return b->GetNode();
  };
}

// One colour of the picker: a round button whose dot takes the colour.
engine::NodeBuilder SwatchTemplate() {
  return [](engine::Engine& engine, engine::Node* container) -> engine::Node* {
    const ui::Theme& theme = ui::Kit::For(engine).GetTheme();
    ui::Button* b = ui::MakeButton(container, "Swatch", ui::ButtonSpec().Round().Toned(ui::Tone::Neutral).Sized({54, 54}));
    engine::Node* dot = ui::Pinned(b->GetFace()->GetNode(), "Dot", {0.5f, 0.5f}, {38, 38});
    engine::UIImage* image = ui::Flat(dot, {ui::Swatch{{1, 1, 1, 1}, theme.neutral.rim, theme.ink}, 19.0f});
    image->raycastTarget = false;
    b->GetNode()->AddComponent<ColorizeButton>()->image = image;
    return b->GetNode();
  };
}

}  // namespace

UICustomizer* CustomizerScreen::Build(engine::Engine& engine) {
  const ui::Theme& theme = ui::Kit::For(engine).GetTheme();

  // --- the preview: a stage avatar off stage, filmed into a texture the screen shows ---
  engine::Node* stand = engine.CreateNode("CustomizerPreview");
  stand->SetLocalPosition(engine::Vec3(kPreviewX, 0.0f, 0.0f));
  engine::Node* figure = StageScenes::AvatarTemplate()(engine, stand);
  auto* preview = figure->GetComponent<Avatar>();
  preview->Init(std::make_shared<SOAvatarData>());
  engine::Node* camNode = stand->CreateChild("PreviewCamera");
  camNode->SetLocalPosition(engine::Vec3(0.0f, kPreviewCentreY, StageScenes::kCameraZ));
  auto* cam = camNode->AddComponent<engine::Camera>();
  cam->orthographicSize = kPreviewHalfHeight;
  cam->backgroundColor = theme.paper.face;
  auto target = engine::Texture::CreateTarget(kTargetWidth, kTargetHeight, "customizer_preview");
  camNode->AddComponent<engine::CameraTarget>()->target = target;
  camNode->SetActive(false);  // films only while the screen is open
  // While it films, a preset character's still picture is taken again after each change.
  auto* icons = stand->AddComponent<CaptureAvatarIcon>();
  icons->cam = cam;
  icons->filmed = preview;

  // --- the screen ---
  engine::Node* canvas = engine.CreateNode("CustomizerCanvas");
  canvas->AddComponent<engine::Canvas>()->sortingOrder = 45;  // over the editor, under its menus
  engine::Node* root = ui::Box(canvas, "Customizer");
  auto* screen = canvas->AddComponent<UICustomizer>();
  screen->panel = root;
  screen->avatar = preview->avatarCustomizer;
  screen->button = GarmentTemplate();

  // Clear of the menus' corner buttons on the left and of the coin counter above.
  engine::Node* face = ui::Panel(root, "Panel", {0.0f, 1.0f}, {730, 486}, {136, -104});

  // The tab bar behind its window, with an arrow at each end.
  engine::Node* window = ui::Pinned(face, "Tabs", {0.5f, 1.0f}, {kTabViewport, kTabSize + 14}, {0, -8});
  window->AddComponent<engine::RectMask>();
  engine::Node* bar = ui::Pinned(window, "TabBar", {0.0f, 0.5f}, {kTabStrip, kTabSize});
  screen->mainMenu = bar;
  screen->from_to_x = 0.0f;
  screen->from_to_y = kTabViewport - kTabStrip;
  std::vector<engine::Ref<ui::Button>> tabs;
  for (int i = 0; i < UICustomizer::kTabs; ++i) {
    ui::Button* tab = Round(bar, "Tab" + std::to_string(i), kTabIcons[i], {0.0f, 0.5f},
                            {static_cast<float>(i) * (kTabSize + kTabSpacing), 0}, kTabSize, ui::Tone::Neutral);
    tab->sound = ui::Sound::Click;
    ui::OnClick(tab, screen, [i](UICustomizer& c) { c.Open(i); });
    tabs.emplace_back(tab);
  }
  ui::Button* prev = Round(face, "Prev", "icons/palette_arrow_left", {0.0f, 1.0f}, {24, -22}, 72, ui::Tone::Secondary);
  ui::Button* next = Round(face, "Next", "icons/palette_arrow_right", {1.0f, 1.0f}, {-24, -22}, 72, ui::Tone::Secondary);
  screen->prevButton = prev->GetNode();
  screen->nextButton = next->GetNode();
  ui::OnClick(prev, screen, [](UICustomizer& c) { c.SwitchScroll(); });
  ui::OnClick(next, screen, [](UICustomizer& c) { c.SwitchScroll(); });

  // The garments of the open tab.
  ui::ListSpec grid;
  grid.kind = engine::LayoutGroup::Kind::Grid;
  grid.cellSize = {kGarmentSize, kGarmentSize};
  ui::ScrollList* list = ui::MakeScrollList(ui::Pinned(face, "Garments", {0.5f, 1.0f}, {690, 236}, {0, -112}), "List",
                                            grid, {});
  screen->container = list->content->GetNode();
  // A colour tab has no garments: its tray goes, the picker stays.
  engine::Ref<engine::Node> tray(list->GetNode()->Parent());
  screen->onTabOpened = [tabs, tray](int open) {
    for (size_t i = 0; i < tabs.size(); ++i)
      if (ui::Button* t = tabs[i].Get()) t->SetTone(static_cast<int>(i) == open ? ui::Tone::Primary : ui::Tone::Neutral);
    if (engine::Node* t = tray.Get()) t->SetActive(open < 0 || open >= UICustomizer::kTabs || UICustomizer::kTabList[open].kind);
  };

  // The colour button, the picker's swatches beside it and the button that closes the screen.
  ui::Button* colour = Round(face, "ColourButton", "icons/color", {0.0f, 0.0f}, {24, 24}, 88, ui::Tone::Accent);
  screen->colorizerButton = colour;
  ui::OnClick(colour, screen, [](UICustomizer& c) {
    Events::OnUiSfx.Invoke(UiSfxType::CLICK);
    c.PaletteColorCuttonClicked();
  });
  engine::Node* swatches = ui::Pinned(face, "Colours", {0.0f, 0.0f}, {444, 128}, {134, 10});
  ui::ListSpec row;
  row.kind = engine::LayoutGroup::Kind::Grid;
  row.cellSize = {54, 54};
  row.spacing = 8;
  ui::ScrollList* colours = ui::MakeScrollList(swatches, "List", row, {});
  auto* picker = canvas->AddComponent<Colorizer>();
  picker->panel = swatches;
  picker->container = colours->content->GetNode();
  picker->button = SwatchTemplate();
  screen->colorizer = picker;
  ui::Button* ready = Round(face, "Ready", "icons/ok", {1.0f, 0.0f}, {-24, 24}, 88, ui::Tone::Confirm);
  ui::OnClick(ready, screen, [](UICustomizer& c) {
    Events::OnUiSfx.Invoke(UiSfxType::OK);
    c.Ready();
  });

  // The preview's card, right of the panel under the photo button.
  engine::Node* card = ui::Panel(root, "PreviewCard", {1.0f, 0.0f}, {306, 466}, {-24, 14});
  engine::Node* shown = ui::Pinned(card, "Preview", {0.5f, 0.5f}, {kPreviewWidth, kPreviewHeight});
  auto* picture = shown->AddComponent<engine::RawImage>();
  picture->texture = target;
  picture->raycastTarget = false;

  // The preview is filmed while the screen shows it.
  engine::Ref<engine::Node> filming(camNode);
  engine::Ref<Avatar> previewRef(preview);
  screen->preparePreview = [previewRef, filming] {
    Avatar* p = previewRef.Get();
    SceneObjectsManager* stage = Stage();
    Avatar* current = stage ? stage->avatar.Get() : nullptr;
    if (!p || !current) return;
    const sexs sex = current->GetSex();
    auto record = std::make_shared<SOAvatarData>();
    record->id = current->Id();
    p->sex = sex;
    p->SetSex(sex);
    p->Init(record);
  };
  screen->onShown = [filming](bool shown) {
    if (engine::Node* c = filming.Get()) c->SetActive(shown);
  };

  if (UIManager* ui = UIManager::Instance()) {
    ui->customizer = screen;
    ui->avatar = preview;
  }
  return screen;
}

bool CustomizerScreen::OpenOnEditedAvatar(UICustomizer& screen) {
  SceneObjectsManager* stage = Stage();
  SceneObject* selected = stage ? stage->selectedAvatar.Get() : nullptr;
  Avatar* edited = selected && selected->data ? stage->GetAvatarInSceneById(selected->data->id) : nullptr;
  if (!edited) {
    platform::Log::Info("CustomizerScreen: no avatar to dress");
    return false;
  }
  stage->avatar = edited;
  Events::OnAction.Invoke(edited->Id(), edited->avatarActionsManager ? edited->avatarActionsManager->currentAction
                                                                     : std::shared_ptr<SOActionData>());
  screen.SetActive(true);
  // The avatar as it is dressed now: its record's string is only as new as its last keyframe.
  UIManager* ui = UIManager::Instance();
  if (Avatar* preview = ui ? ui->avatar : nullptr) {
    auto look = std::make_shared<SOAvatarData>();
    look->id = edited->Id();
    look->customizationSerialized = edited->CurrentLook();
    stage->SetAvatarData(preview, look);
  }
  return true;
}

void CustomizerScreen::Attach(FilmMakerPanels& panels, UICustomizer& screen) {
  engine::Ref<UICustomizer> s(&screen);
  panels.openCustomizer = [s] {
    if (s) OpenOnEditedAvatar(*s.Get());
  };
  panels.closeCustomizer = [s] {
    if (UICustomizer* c = s.Get(); c && c->IsOpen()) c->Close();
  };
}
