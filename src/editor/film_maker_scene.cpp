#include "editor/film_maker_scene.h"

#include <algorithm>

#include "app/data.h"
#include "app/events.h"
#include "app/ui_manager.h"
#include "community/stories_ui.h"
#include "customization/avatar_button.h"
#include "economy/ui_buy_items.h"
#include "economy/ui_market.h"
#include "editor/avatars_in_inventory.h"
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
// Palettes stand between the left column (hamburger, in-game menu) and the photo button on the
// right, above the bottom menu, so nothing of those covers a cell.
constexpr engine::Vec2 kPaletteSize{1000, 390};
constexpr engine::Vec2 kPalettePosition{-20, -4};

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
          // The child placed nothing: it earns no coin.
          auto bg = std::make_shared<SOBGData>();
          bg->id = first ? first->bgID : 0;
          bg->restored = true;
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
    // The character as its stand films it (3:5), standing in the button's round backdrop.
    engine::Node* live = ui::Pinned(b->GetFace()->GetNode(), "Live", {0.5f, 0.5f}, {60, 100});
    item->live = live->AddComponent<engine::RawImage>();
    item->live->raycastTarget = false;
    live->AddComponent<engine::DrawnLive>();  // over the palette's kept picture, never into it
    live->SetActive(false);
    OnClick(b, item, [](AvatarButton& t) { t.Clicked(); });
    return b->GetNode();
  };
}

// A palette's panel: a title, a close button and a scrolling grid of item buttons.
template <class PaletteT>
PaletteT* BuildPalette(engine::Node* canvas, engine::Node* owner, const std::string& name, const std::string& title,
                       engine::NodeBuilder button, engine::Text** titleOut = nullptr, engine::Vec2 cell = {kItemSize, kItemSize}) {
  engine::Node* face = ui::Panel(canvas, name, {0.5f, 0.5f}, kPaletteSize, kPalettePosition);
  engine::Node* root = face->Parent();
  // A palette stands still over a stage that moves: its shapes (a few hundred quads, most of
  // them blended over the whole panel) are drawn once into a picture, shown at the cost of one.
  root->AddComponent<engine::CachedLayer>();
  engine::Text* heading = ui::Label(ui::Pinned(face, "Title", {0.5f, 1}, {560, 64}, {0, -14}), title, ui::TextRole::Heading);
  if (titleOut) *titleOut = heading;
  engine::Node* area = ui::Pinned(face, "ListArea", {0.5f, 0}, {kPaletteSize.x - 56, 296}, {0, 20});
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

// ------------------------------------------------------------------ FilmMakerPanels

void FilmMakerPanels::ResetPanels() {
  for (UIPalette* p : std::initializer_list<UIPalette*>{avatars.Get(), objects.Get(), backgrounds.Get(), actions.Get()})
    if (p) p->Close();
  if (UIMovies* m = movies.Get()) m->Close();
  if (auto* market = GetEngine().FindComponent<UIMarket>(true)) market->Close();
  if (closeCustomizer) closeCustomizer();
}

void FilmMakerPanels::Open(UIPalette* palette) {
  ResetPanels();
  if (palette) palette->SetActive(true);
}

void FilmMakerPanels::OpenActions(UIActions::types type) {
  UIActions* a = actions.Get();
  if (!a) return;
  a->type = type;
  if (engine::Text* t = actionsTitle.Get()) t->text = type == UIActions::types::ACTIONS ? "Acciones" : "Caras";
  Open(a);
}

void FilmMakerPanels::OpenStories() {
  ResetPanels();
  if (UIMovies* m = movies.Get()) m->SetActive(true);
}

void FilmMakerPanels::OpenCustomizer() {
  ResetPanels();
  if (openCustomizer) openCustomizer();
}

void FilmMakerPanels::SetFilmPanel(bool on) {
  if (FilmMakerUI* f = film.Get()) f->SetOn(on);
}

bool FilmMakerPanels::FilmPanelOpen() const {
  FilmMakerUI* f = film.Get();
  return f && f->panel && f->panel->ActiveSelf();
}

void FilmMakerPanels::CloseAll() {
  if (closeAll) {
    closeAll();
    return;
  }
  ResetPanels();
}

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

  // --- palettes, the story list, and what opens and closes them ---
  auto* avatars = BuildPalette<UIAvatars>(canvas, canvas, "Characters", "Personajes", AvatarButtonTemplate());
  avatars->stage = objects;
  auto* props = BuildPalette<UIObjects>(canvas, canvas, "Objects", "Objetos", ItemButtonTemplate<ObjectButton>());
  auto* backgrounds = BuildPalette<UIBackgrounds>(canvas, canvas, "Backgrounds", "Fondos", ItemButtonTemplate<BGButton>());
  engine::Text* actionsTitle = nullptr;
  auto* actions = BuildPalette<UIActions>(canvas, canvas, "Actions", "Acciones", ActionButtonTemplate(), &actionsTitle);
  actions->stage = objects;
  // The preset characters, filmed off screen for their palette.
  auto* stands = engine.CreateNode("AvatarsInInventory")->AddComponent<AvatarsInInventory>();
  stands->avatar_to_instantiate = StageScenes::AvatarStandTemplate();
  stands->shownWith = avatars->panel;
  UIMovies* movies = BuildMoviesPanel(canvas);
  if (auto* rt = movies->panel ? movies->panel->GetComponent<engine::RectTransform>() : nullptr)
    rt->Pin({0.5f, 0.5f}, {kPaletteSize.x, 440}, {kPalettePosition.x, 22});
  uiManager->avatars = avatars;
  uiManager->objects = props;
  uiManager->backgrounds = backgrounds;
  uiManager->actions = actions;
  uiManager->movies = movies;
  auto* panels = canvas->AddComponent<FilmMakerPanels>();
  panels->avatars = avatars;
  panels->objects = props;
  panels->backgrounds = backgrounds;
  panels->actions = actions;
  panels->actionsTitle = actionsTitle;
  panels->movies = movies;
  engine::Ref<FilmMakerPanels> panelsRef(panels);
  auto closeAll = [panelsRef] {
    if (FilmMakerPanels* p = panelsRef.Get()) p->CloseAll();
  };
  for (UIPalette* p : std::initializer_list<UIPalette*>{avatars, props, backgrounds, actions}) p->closeAllPanels = closeAll;
  objects->closeAllPanels = closeAll;
  if (input) input->closeAllPanels = closeAll;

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
  // The menu, when the scene has one, takes these over (its avatar menu opens them).
  soButtons->editAvatar = [panelsRef](SOButtons::Edit what) {
    FilmMakerPanels* p = panelsRef.Get();
    if (!p) return;
    Events::OnUiSfx.Invoke(UiSfxType::CLICK);
    if (what == SOButtons::Edit::ACTIONS) p->OpenActions(UIActions::types::ACTIONS);
    if (what == SOButtons::Edit::EXPRESSIONS) p->OpenActions(UIActions::types::EXPRESSIONS);
  };
  OnClick(removeButton, soButtons, [](SOButtons& s) { s.Remove(); });
  OnClick(editButton, soButtons, [](SOButtons& s) { s.EditInput(); });
  OnClick(actionsButton, soButtons, [](SOButtons& s) { s.EditActions(); });
  OnClick(facesButton, soButtons, [](SOButtons& s) { s.EditExpressions(); });
  OnClick(customizerButton, soButtons, [](SOButtons& s) { s.EditCustomize(); });

  // --- the film panel ---
  // Along the bottom edge, right of the menu's one button (its close) while the panel is open.
  FilmPanel::Layout layout;
  layout.size = {1100, 150};
  layout.position = {66, 12};
  layout.stripWidth = 360;
  const FilmPanel panel = FilmPanel::Build(canvas, canvas, layout, true);
  FilmMakerUI* film = panel.film;
  uiManager->filmMakerUI = film;
  Timeline* timeline = panel.timeline;
  engine::Node* face = panel.face;
  panels->film = film;
  ui::Button* prev = RoundIcon(face, "Prev", "icons/previous", {0, 0.5f}, {18, 0}, 72);
  ui::Button* next = RoundIcon(face, "Next", "icons/next", {0, 0.5f}, {202, 0}, 72);
  film->prevButton = prev;
  film->nextButton = next;
  OnClick(prev, film, [](FilmMakerUI& f) { f.Prev(); });
  OnClick(next, film, [](FilmMakerUI& f) { f.Next(); });

  // Keyframes and speed to the right of the strip, then undo and redo.
  ui::Button* add = RoundIcon(face, "New", "icons/add_moment", {0, 0.5f}, {670, 0}, 72, ui::Tone::Confirm);
  ui::Button* del = RoundIcon(face, "Delete", "icons/delete", {0, 0.5f}, {750, 0}, 72, ui::Tone::Danger);
  film->deleteButton = del;
  OnClick(add, film, [](FilmMakerUI& f) { f.New(); });
  OnClick(del, film, [](FilmMakerUI& f) { f.Delete(); });
  ui::Button* dial = RoundIcon(face, "Speed", "icons/speed", {0, 0.5f}, {830, 0}, 72, ui::Tone::Accent);
  engine::Node* needle = ui::Pinned(dial->GetFace()->GetNode(), "Needle", {0.5f, 0.5f}, {10, 48});
  auto* needleImage = needle->AddComponent<engine::UIImage>();
  needleImage->SetSpritePath("ui/speed_needle");
  needleImage->preserveAspect = true;
  needleImage->raycastTarget = false;
  auto* speed = canvas->CreateChild("SpeedDial")->AddComponent<SpeedButton>();
  speed->signal = needle;
  OnClick(dial, speed, [](SpeedButton& s) { s.Clicked(1); });
  ui::Button* undo = RoundIcon(face, "Undo", "icons/back", {0, 0.5f}, {928, 0}, 72, ui::Tone::Neutral);
  ui::Button* redo = RoundIcon(face, "Redo", "icons/back", {0, 0.5f}, {1008, 0}, 72, ui::Tone::Neutral);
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

  // --- saving ---
  ui::Button* save = ui::MakeButton(canvas, "Save",
                                    ui::ButtonSpec().Text("Guardar").Icon("icons/upload").Toned(ui::Tone::Confirm)
                                        .At({1, 1}, {-24, -18}));
  save->onClick.AddListener([] {
    ScenesData* store = Store();
    // A signed-in save is done when the backend has taken the film: "¡Listo!" waits for that
    // answer (a refusal the store reports itself); a device save answers at once.
    if (store && store->SaveFilm([](bool ok) {
          if (!ok) return;
          Events::OnUiSfx.Invoke(UiSfxType::OK);
          Events::OnSimplePopup.Invoke("¡Listo!", "Tu historia quedó guardada.");
        }))
      return;
    // Nothing was stored (no usable film id, a full or read-only store): the stage stays as
    // it is, so the child can try again.
    Events::OnUiSfx.Invoke(UiSfxType::WRONG);
    Events::OnSimplePopup.Invoke("Ops!", "No se pudo guardar tu historia.");
  });
  return scenario;
}
