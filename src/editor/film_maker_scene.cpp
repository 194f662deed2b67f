#include "editor/film_maker_scene.h"

#include <algorithm>

#include "app/data.h"
#include "app/events.h"
#include "app/ui_manager.h"
#include "customization/avatar_button.h"
#include "economy/ui_buy_items.h"
#include "editor/film_maker_ui.h"
#include "editor/film_panel.h"
#include "editor/inputs_manager.h"
#include "editor/palettes.h"
#include "editor/scenario.h"
#include "editor/scene_objects_manager.h"
#include "editor/so_buttons.h"
#include "editor/stage_history.h"
#include "editor/stage_scenes.h"
#include "editor/timeline.h"
#include "editor/ui_input_field.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_layout_group.h"
#include "engine/ui_text.h"
#include "film/scenes_data.h"
#include "platform/log.h"
#include "records/so_data.h"
#include "ui/kit.h"

namespace {

using engine::Vec2;

constexpr float kItemSize = 136.0f;

ScenesData* Store() {
  Data* app = Data::Instance();
  return app ? app->scenesData : nullptr;
}

template <class T, class F>
void OnClick(ui::Button* button, T* target, F action) {
  engine::Ref<T> ref(target);
  button->onClick.AddListener([ref, action] {
    if (T* t = ref.Get()) action(*t);
  });
}

ui::Button* RoundIcon(engine::Node* parent, const std::string& name, const std::string& icon, Vec2 anchor, Vec2 position,
                      float size, ui::Tone tone = ui::Tone::Secondary) {
  return ui::MakeButton(parent, name,
                        ui::ButtonSpec().Icon(icon).Round().Toned(tone).Sized({size, size}).At(anchor, position));
}

// A round toolbar button with a small caption under it.
ui::Button* ToolButton(engine::Node* bar, const std::string& name, const std::string& icon, const std::string& caption,
                       float x) {
  ui::Button* b = RoundIcon(bar, name, icon, {0, 1}, {x, -12}, 92);
  engine::Node* cap = ui::Pinned(bar, name + "Caption", {0, 1}, {130, 30}, {x - 19, -112});
  ui::Label(cap, caption, ui::TextRole::Caption);
  return b;
}

// --- the new story a film maker opened on its own starts here, before the stage waits ---

class NewStoryStarter : public engine::Component {
 protected:
  void Start() override {
    ScenesData* store = Store();
    if (store && !store->currentFilmData) store->StartNewStory(FilmMakerScene::kNewStoryName);
    // A new story's first keyframe (its background) goes on the stage once every part of the
    // scene has started; a stored film is shown by the stage when it has loaded.
    Invoke(
        [] {
          ScenesData* s = Store();
          if (!s || !s->currentFilmData || !s->currentFilmData->id.empty() || !s->loadedDone) return;
          const SceneData* first = s->GetActiveScene();
          if (first && first->all) {
            s->AddSceneObjectsToScene(true);
            return;
          }
          // A keyframe never written has no lines yet; the stage shows its background all the same.
          auto bg = std::make_shared<SOBGData>();
          bg->id = first ? first->bgID : 0;
          Events::AddSceneObject.Invoke(bg);
        },
        0.0);
  }
};

// --- the film panel's own buttons follow the history and the active keyframe ---

class HistoryButtons : public engine::Component {
 public:
  StageHistory* history = nullptr;
  engine::Button* undo = nullptr;
  engine::Button* redo = nullptr;

 protected:
  void LateUpdate() override {
    if (!history) return;
    if (undo) undo->interactable = history->CanUndo();
    if (redo) redo->interactable = history->CanRedo();
  }
};

// --- item buttons ---

struct ItemLook {
  engine::UIImage* backdrop;
  engine::UIImage* picture;
  PriceSignal* price;
};

ui::Button* ItemButtonBase(engine::Node* container, ItemLook& look) {
  ui::Button* b = ui::MakeButton(container, "Item", ui::ButtonSpec().Toned(ui::Tone::Neutral).Sized({kItemSize, kItemSize}));
  engine::Node* face = b->GetFace()->GetNode();
  engine::Node* back = ui::Box(face, "Backdrop");
  back->GetComponent<engine::RectTransform>()->SetOffsets({12, 12}, {-12, -12});
  look.backdrop = ui::Flat(back, {ui::Theme::Default().paper, kItemSize * 0.5f});
  look.backdrop->raycastTarget = false;
  engine::Node* pic = ui::Box(face, "Picture");
  pic->GetComponent<engine::RectTransform>()->SetOffsets({24, 24}, {-24, -24});
  look.picture = pic->AddComponent<engine::UIImage>();
  look.picture->preserveAspect = true;
  look.picture->raycastTarget = false;
  // The market's own price badge, along the button's foot.
  look.price = MakePriceSignal(face, 34.0f);
  look.price->GetNode()->GetComponent<engine::RectTransform>()->Pin({0.5f, 0.0f}, {82, 34}, {0, 4});
  look.price->GetNode()->SetActive(false);
  return b;
}

template <class ButtonT>
engine::NodeBuilder ItemButtonTemplate() {
  return [](engine::Engine&, engine::Node* container) -> engine::Node* {
    ItemLook look{};
    ui::Button* b = ItemButtonBase(container, look);
    auto* item = b->GetNode()->AddComponent<ButtonT>();
    item->image = look.picture;
    item->background = look.backdrop;
    item->priceSignal = look.price;
    OnClick(b, item, [](ButtonT& t) { t.Clicked(); });
    return b->GetNode();
  };
}

engine::NodeBuilder ActionButtonTemplate() {
  return [](engine::Engine&, engine::Node* container) -> engine::Node* {
    ItemLook look{};
    ui::Button* b = ItemButtonBase(container, look);
    auto* item = b->GetNode()->AddComponent<ActionButton>();
    item->image = look.picture;
    OnClick(b, item, [](ActionButton& t) { t.Clicked(); });
    return b->GetNode();
  };
}

engine::NodeBuilder AvatarButtonTemplate() {
  return [](engine::Engine&, engine::Node* container) -> engine::Node* {
    ItemLook look{};
    ui::Button* b = ItemButtonBase(container, look);
    auto* item = b->GetNode()->AddComponent<AvatarButton>();
    item->button = b;
    item->image = look.picture;
    OnClick(b, item, [](AvatarButton& t) { t.Clicked(); });
    return b->GetNode();
  };
}

// --- the child's own stories, to open another one in the film maker ---

class StoryShelf : public UIPalette {
 public:
  // Opens the story on a fresh film maker: the scene is built again around it, so nothing of
  // the story shown now stays on the stage.
  static void Open(const std::string& id) {
    ScenesData* store = Store();
    Data* app = Data::Instance();
    if (!store || !app) return;
    Events::OnUiSfx.Invoke(UiSfxType::CLICK);
    store->LoadUserFilm(id);
    if (!store->currentFilmData) return;
    app->LoadLevel("Game");
  }

 protected:
  void Rebuild() override {
    ScenesData* store = Store();
    if (!store) return;
    const auto films = store->userFilmsData;
    for (const auto& film : films) {
      if (!film) continue;
      engine::Node* node = NewButton();
      if (!node) continue;
      if (auto* picture = node->FindRecursive("Picture"))
        if (auto* image = picture->GetComponent<engine::UIImage>()) image->sprite = film->thumb;
      if (auto* label = node->GetComponentInChildren<engine::Text>()) label->text = film->name;
      const std::string id = film->id;
      if (auto* b = node->GetComponent<ui::Button>()) b->onClick.AddListener([id] { Open(id); });
    }
  }
};

engine::NodeBuilder StoryButtonTemplate() {
  return [](engine::Engine&, engine::Node* container) -> engine::Node* {
    ui::Button* b = ui::MakeButton(container, "Story", ui::ButtonSpec().Toned(ui::Tone::Neutral).Sized({224, 160}));
    engine::Node* face = b->GetFace()->GetNode();
    engine::Node* pic = ui::Box(face, "Picture");
    pic->GetComponent<engine::RectTransform>()->SetOffsets({20, 44}, {-20, -14});
    auto* image = pic->AddComponent<engine::UIImage>();
    image->preserveAspect = true;
    image->raycastTarget = false;
    ui::Label(ui::Pinned(face, "Name", {0.5f, 0}, {200, 36}, {0, 8}), "", ui::TextRole::Caption);
    return b->GetNode();
  };
}

// A palette's panel: a title, a close button and a scrolling grid of item buttons.
template <class PaletteT>
PaletteT* BuildPalette(engine::Node* canvas, engine::Node* owner, const std::string& name, const std::string& title,
                       engine::NodeBuilder button, engine::Text** titleOut = nullptr, engine::Vec2 cell = {kItemSize, kItemSize}) {
  engine::Node* face = ui::Panel(canvas, name, {0.5f, 0.5f}, {1060, 390}, {0, -4});
  engine::Node* root = face->Parent();
  engine::Text* heading = ui::Label(ui::Pinned(face, "Title", {0.5f, 1}, {700, 64}, {0, -14}), title, ui::TextRole::Heading);
  if (titleOut) *titleOut = heading;
  engine::Node* area = ui::Pinned(face, "ListArea", {0.5f, 0}, {1004, 296}, {0, 20});
  ui::ListSpec spec;
  spec.kind = engine::LayoutGroup::Kind::Grid;
  spec.cellSize = cell;
  ui::ScrollList* list = ui::MakeScrollList(area, "Items", spec, {});
  auto* palette = owner->AddComponent<PaletteT>();
  palette->panel = root;
  palette->container = list->content->GetNode();
  palette->button = std::move(button);
  ui::Button* close = RoundIcon(face, "Close", "icons/close", {1, 1}, {-14, -14}, 64, ui::Tone::Danger);
  OnClick(close, palette, [](PaletteT& p) {
    Events::OnUiSfx.Invoke(UiSfxType::CLOSE);
    p.Close();
  });
  return palette;
}

}  // namespace

void FilmMakerScene::BuildSharedPanels(engine::Engine&, engine::Node& overlays) {
  auto* text = overlays.AddComponent<UIInputField>();
  text->panel = ui::MakeTextPanel(&overlays, "Listo", "Cancelar", "Escribí acá");
  auto* confirm = overlays.AddComponent<UIConfirmationSignal>();
  confirm->panel = ui::MakeYesNoPanel(&overlays);
}

Scenario* FilmMakerScene::Build(engine::Engine& engine) {
  engine.CreateNode("NewStory")->AddComponent<NewStoryStarter>();
  Scenario* scenario = StageScenes::BuildGame(engine);
  SceneObjectsManager* objects = scenario->sceneObejctsManager;
  InputsManager* input = objects->inputsManager;

  engine::Node* canvas = engine.CreateNode("FilmMakerCanvas");
  canvas->AddComponent<engine::Canvas>()->sortingOrder = 10;
  auto* uiManager = canvas->AddComponent<UIManager>();

  // --- palettes ---
  auto* avatars = BuildPalette<UIAvatars>(canvas, canvas, "Characters", "Personajes", AvatarButtonTemplate());
  avatars->stage = objects;
  auto* props = BuildPalette<UIObjects>(canvas, canvas, "Objects", "Objetos", ItemButtonTemplate<ObjectButton>());
  auto* backgrounds = BuildPalette<UIBackgrounds>(canvas, canvas, "Backgrounds", "Fondos", ItemButtonTemplate<BGButton>());
  engine::Text* actionsTitle = nullptr;
  auto* actions = BuildPalette<UIActions>(canvas, canvas, "Actions", "Acciones", ActionButtonTemplate(), &actionsTitle);
  actions->stage = objects;
  auto* stories = BuildPalette<StoryShelf>(canvas, canvas, "Stories", "Mis historias", StoryButtonTemplate(), nullptr,
                                          {224, 160});
  uiManager->avatars = avatars;
  uiManager->objects = props;
  uiManager->backgrounds = backgrounds;
  uiManager->actions = actions;
  std::vector<engine::Ref<UIPalette>> palettes = {avatars, props, backgrounds, actions, stories};
  auto closeAll = [palettes] {
    for (const auto& p : palettes)
      if (UIPalette* palette = p.Get()) palette->Close();
  };
  for (const auto& p : palettes) p->closeAllPanels = closeAll;
  objects->closeAllPanels = closeAll;
  if (input) input->closeAllPanels = closeAll;
  engine::Ref<UIActions> actionsRef(actions);
  engine::Ref<engine::Text> actionsTitleRef(actionsTitle);
  auto openPalette = [closeAll](UIPalette* palette) {
    const bool wasOpen = palette->IsOpen();
    closeAll();
    Events::OnUiSfx.Invoke(UiSfxType::CLICK);
    if (!wasOpen) palette->SetActive(true);
  };
  auto openActions = [openPalette, actionsRef, actionsTitleRef](UIActions::types type) {
    UIActions* a = actionsRef.Get();
    if (!a) return;
    a->type = type;
    if (engine::Text* t = actionsTitleRef.Get()) t->text = type == UIActions::types::ACTIONS ? "Acciones" : "Caras";
    if (a->IsOpen()) a->Close();
    openPalette(a);
  };

  // --- toolbar: what can go on the stage ---
  // Right of the menu's hamburger, which the film maker carries in the top-left corner.
  engine::Node* bar = ui::Pinned(canvas, "Toolbar", {0, 1}, {560, 150}, {136, -8});
  OnClick(ToolButton(bar, "CharactersButton", "icons/characters", "Personajes", 0), avatars,
          [openPalette](UIAvatars& p) { openPalette(&p); });
  OnClick(ToolButton(bar, "ObjectsButton", "icons/objects", "Objetos", 130), props,
          [openPalette](UIObjects& p) { openPalette(&p); });
  OnClick(ToolButton(bar, "BackgroundsButton", "icons/backgrounds", "Fondos", 260), backgrounds,
          [openPalette](UIBackgrounds& p) { openPalette(&p); });
  OnClick(ToolButton(bar, "StoriesButton", "icons/stories", "Historias", 390), stories,
          [openPalette](StoryShelf& p) { openPalette(&p); });

  // --- the edit group beside a dragged object ---
  engine::Node* group = ui::Pinned(canvas, "SOButtons", {0, 0}, {360, 76});
  group->GetComponent<engine::RectTransform>()->pivot = {0.5f, -1.1f};  // above the finger
  auto* row = group->AddComponent<engine::LayoutGroup>();
  row->kind = engine::LayoutGroup::Kind::Horizontal;
  row->spacing = {10, 0};
  row->fitContent = true;
  auto* soButtons = canvas->AddComponent<SOButtons>();
  soButtons->container = group;
  soButtons->stage = objects;
  ui::Button* removeButton = RoundIcon(group, "Remove", "icons/delete", {0, 0.5f}, {}, 72, ui::Tone::Danger);
  ui::Button* editButton = RoundIcon(group, "Edit", "icons/edit", {0, 0.5f}, {}, 72);
  ui::Button* actionsButton = RoundIcon(group, "ActionsButton", "icons/actions", {0, 0.5f}, {}, 72);
  ui::Button* facesButton = RoundIcon(group, "ExpressionsButton", "icons/expressions", {0, 0.5f}, {}, 72);
  ui::Button* customizerButton = RoundIcon(group, "CustomizerButton", "icons/customizer", {0, 0.5f}, {}, 72);
  soButtons->edit = editButton->GetNode();
  soButtons->actions = actionsButton->GetNode();
  soButtons->expresions = facesButton->GetNode();
  soButtons->customizer = customizerButton->GetNode();
  engine::Ref<UIManager> uiRef(uiManager);
  soButtons->hasCustomizer = [uiRef] { return uiRef && uiRef->customizer != nullptr; };
  soButtons->editAvatar = [openActions](SOButtons::Edit what) {
    if (what == SOButtons::Edit::ACTIONS) openActions(UIActions::types::ACTIONS);
    if (what == SOButtons::Edit::EXPRESSIONS) openActions(UIActions::types::EXPRESSIONS);
  };
  OnClick(removeButton, soButtons, [](SOButtons& s) { s.Remove(); });
  OnClick(editButton, soButtons, [](SOButtons& s) { s.EditInput(); });
  OnClick(actionsButton, soButtons, [](SOButtons& s) { s.EditActions(); });
  OnClick(facesButton, soButtons, [](SOButtons& s) { s.EditExpressions(); });
  OnClick(customizerButton, soButtons, [](SOButtons& s) { s.EditCustomize(); });

  // --- the film panel ---
  const FilmPanel panel = FilmPanel::Build(canvas, canvas, FilmPanel::Layout{}, true);
  FilmMakerUI* film = panel.film;
  uiManager->filmMakerUI = film;
  Timeline* timeline = panel.timeline;
  engine::Node* face = panel.face;
  ui::Button* prev = RoundIcon(face, "Prev", "icons/previous", {0, 0.5f}, {18, 0}, 72);
  ui::Button* next = RoundIcon(face, "Next", "icons/next", {0, 0.5f}, {202, 0}, 72);
  film->prevButton = prev;
  film->nextButton = next;
  OnClick(prev, film, [](FilmMakerUI& f) { f.Prev(); });
  OnClick(next, film, [](FilmMakerUI& f) { f.Next(); });

  // Keyframes and speed to the right of the strip, then undo and redo.
  ui::Button* add = RoundIcon(face, "New", "icons/add_moment", {0, 0.5f}, {750, 0}, 72, ui::Tone::Confirm);
  ui::Button* del = RoundIcon(face, "Delete", "icons/delete", {0, 0.5f}, {830, 0}, 72, ui::Tone::Danger);
  film->deleteButton = del;
  OnClick(add, film, [](FilmMakerUI& f) { f.New(); });
  OnClick(del, film, [](FilmMakerUI& f) { f.Delete(); });
  ui::Button* dial = RoundIcon(face, "Speed", "icons/speed", {0, 0.5f}, {910, 0}, 72, ui::Tone::Accent);
  engine::Node* needle = ui::Pinned(dial->GetFace()->GetNode(), "Needle", {0.5f, 0.5f}, {10, 48});
  auto* needleImage = needle->AddComponent<engine::UIImage>();
  needleImage->SetSpritePath("ui/speed_needle");
  needleImage->preserveAspect = true;
  needleImage->raycastTarget = false;
  auto* speed = canvas->CreateChild("SpeedDial")->AddComponent<SpeedButton>();
  speed->signal = needle;
  OnClick(dial, speed, [](SpeedButton& s) { s.Clicked(1); });
  ui::Button* undo = RoundIcon(face, "Undo", "icons/back", {0, 0.5f}, {1008, 0}, 72, ui::Tone::Neutral);
  ui::Button* redo = RoundIcon(face, "Redo", "icons/back", {0, 0.5f}, {1088, 0}, 72, ui::Tone::Neutral);
  if (engine::UIImage* icon = redo->GetIcon()) icon->GetNode()->SetLocalScale({-1.0f, 1.0f});

  // --- history of edits ---
  auto* history = canvas->AddComponent<StageHistory>();
  history->filmMakerUI = film;
  auto* historyButtons = canvas->AddComponent<HistoryButtons>();
  historyButtons->history = history;
  historyButtons->undo = undo;
  historyButtons->redo = redo;
  OnClick(undo, history, [](StageHistory& h) { h.Undo(); });
  OnClick(redo, history, [](StageHistory& h) { h.Redo(); });
  engine::Ref<StageHistory> historyRef(history);
  auto commit = [historyRef] {
    if (StageHistory* h = historyRef.Get()) h->Commit();
  };
  film->onChanged = commit;
  if (input) input->onEdited = commit;
  if (auto* text = engine.FindComponent<UIInputField>(true)) text->onBalloonEdited = commit;
  engine::Ref<FilmMakerUI> filmRef(film);
  engine::Ref<Timeline> timelineRef(timeline);
  history->onRestored = [filmRef, timelineRef] {
    ScenesData* store = Store();
    if (Timeline* t = timelineRef.Get()) {
      t->Reset();
      if (store) t->JumpTo(store->currentSceneId);
    }
    if (FilmMakerUI* f = filmRef.Get()) f->SetButtons();
  };

  // --- film toggle and saving ---
  ui::Button* filmToggle = RoundIcon(canvas, "FilmButton", "icons/film", {1, 0}, {-24, 176}, 92, ui::Tone::Primary);
  OnClick(filmToggle, film, [](FilmMakerUI& f) {
    Events::OnUiSfx.Invoke(UiSfxType::PLAY);
    f.SetOn(!(f.panel && f.panel->ActiveSelf()));
  });
  ui::Button* save = ui::MakeButton(canvas, "Save",
                                    ui::ButtonSpec().Text("Guardar").Icon("icons/upload").Toned(ui::Tone::Confirm)
                                        .At({1, 1}, {-24, -18}));
  save->onClick.AddListener([] {
    ScenesData* store = Store();
    if (store && store->SaveFilm()) {
      Events::OnUiSfx.Invoke(UiSfxType::OK);
      Events::OnSimplePopup.Invoke("¡Listo!", "Tu historia quedó guardada.");
      return;
    }
    // Nothing was stored (no usable film id, a full or read-only store): the stage stays as
    // it is, so the child can try again.
    Events::OnUiSfx.Invoke(UiSfxType::WRONG);
    Events::OnSimplePopup.Invoke("Ops!", "No se pudo guardar tu historia.");
  });
  return scenario;
}
