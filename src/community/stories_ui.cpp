/*
 * Turns the film lists held by ScenesData into thumbnail cards, and taps on them into film loads
 * and level changes. Init shows a panel and calls the virtual OnInit, where a subclass hands its
 * list to Fill; the same OnInit runs on OnUpdateFilmIcon, so an open panel follows changes in the
 * film data. A tap goes from the card to its owner's Open, which picks the loader and the level.
 * Winner cards skip the owner and load their film themselves. The builders at the end create the
 * nodes and set the references that the methods test before use.
 */
#include "community/stories_ui.h"

#include "community/panel_helpers.h"

#include "app/data.h"
#include "app/events.h"
#include "backend/admin_data.h"
#include "backend/user_data.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "ui/kit.h"

using community::App;
using community::Films;
using community::OnClick;
using community::Themes;

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// ------------------------------------------------------------------ StoryButton

void StoryButton::Init(StoriesUI* owner, std::shared_ptr<ScenesData::FilmData> film) {
  panel = owner;
  filmData = std::move(film);
  // Without a film the card keeps whatever picture and texts it had; PlayStory and
  // UIMovies::Clicked test the film again before loading it.
  if (!filmData) return;
  if (engine::RawImage* image = thumb.Get()) image->texture = filmData->thumb;
  if (engine::Text* t = usernameField.Get()) t->text = filmData->name;
  if (engine::Text* t = likesField.Get()) t->text = std::to_string(filmData->likes);
  const UserData* user = App() ? App()->userData : nullptr;
  // With no user data the heart is grey, the same as for a film that is not liked.
  if (engine::UIImage* heart = likeIcon.Get())
    heart->color = user && user->isLiked(filmData->id) ? kLiked : kNotLiked;
  const AdminData* admin = App() ? App()->adminData : nullptr;
  if (mirelLike) mirelLike->SetActive(admin && admin->IsLikedByMirel(filmData->id));
  const ThemesManager* themes = Themes();
  // The trophy depends on a winner thumbnail having arrived, not on the winners list: until that
  // picture is received and decoded the card shows none, and it takes another Init to bring it up.
  if (winnerIcon) winnerIcon->SetActive(themes && themes->GetWinnerThumb(filmData->id) != nullptr);
}

// Shows a winner by picture alone, so the name and likes texts are left as they were. The texture
// is null while the thumbnail has not arrived. This does not set isWinnerThumb, the flag that
// sends Clicked down the winner branch, so whoever places the card has to set it.
void StoryButton::InitWinnerThumb(const ThemesManager::Winner& w, const std::string& themeId) {
  winner = w;
  winnerThemeId = themeId;
  const ThemesManager* themes = Themes();
  if (engine::RawImage* image = thumb.Get()) image->texture = themes ? themes->GetWinnerThumb(w.filmID) : nullptr;
  if (winnerIcon) winnerIcon->SetActive(true);
  if (mirelLike) mirelLike->SetActive(false);
}

void StoryButton::Clicked() {
  if (isWinnerThumb) {
    ScenesData* films = Films();
    if (!films || winner.filmID.empty()) return;
    // Shown before the request because the answer may take time. A failed read hides it again in
    // the callback; after a successful one the level change follows with it still on.
    Events::OnLoading.Invoke(true);
    // A winner is in none of the loaded pages: its record is read, then the player opens; a
    // winner that cannot be read leaves the menu as it is.
    films->LoadWinnerFilm(winnerThemeId, winner.filmID, [](bool ok) {
      if (!ok) {
        Events::OnLoading.Invoke(false);
        Events::OnSimplePopup.Invoke("Ops!", "No pudimos abrir esa historia.");
        return;
      }
      // The callback captures nothing of the card, so it can still run when the card has been
      // destroyed meanwhile.
      if (Data* app = App()) app->LoadLevel("Player");
    });
    return;
  }
  Events::OnUiSfx.Invoke(UiSfxType::CLICK);
  // The owner decides what a tap means, so the same card serves challenge stories, own stories and
  // the film maker's list. A card whose panel is gone just plays the click.
  if (StoriesUI* owner = panel.Get()) owner->Open(this);
}

// The StoryButton and the tap handling sit on the outer node, while the pressed tint goes to the
// raised face. Content belongs under `face`; a caller that adds none can pass null.
StoryButton* BuildStoryCard(engine::Node* parent, const std::string& name, float radius, engine::Node** face) {
  const ui::Theme& theme = ui::Kit::For(parent->GetEngine()).GetTheme();
  engine::Node* node = ui::Box(parent, name);
  auto* story = node->AddComponent<StoryButton>();
  ui::Box(node, "HitArea")->AddComponent<ui::HitArea>();
  engine::UIImage* raised = ui::Raised(node, {theme.field, radius, true});
  auto* button = node->AddComponent<engine::Button>();
  button->targetGraphic = raised;
  button->pressedColor = theme.pressedTint;
  engine::Ref<StoryButton> ref(story);
  button->onClick.AddListener([ref] {
    if (ref) ref->Clicked();
  });
  if (face) *face = raised->GetNode();
  return story;
}

engine::Node* BuildStoryButton(engine::Node* parent, const std::string& name) {
  engine::Node* card = nullptr;
  StoryButton* story = BuildStoryCard(parent, name, 22.0f, &card);
  engine::Node* node = story->GetNode();

  // The picture: the film's first keyframe at 16:9.
  engine::Node* picture = ui::Pinned(card, "Thumb", {0.5f, 1.0f}, {192, 108}, {0, -12});
  auto* raw = picture->AddComponent<engine::RawImage>();
  // The picture must not take the tap, which belongs to the card beneath it.
  raw->raycastTarget = false;
  story->thumb = raw;
  engine::Node* nameBox = ui::Pinned(card, "Name", {0.5f, 0.0f}, {188, 34}, {0, 44});
  story->usernameField = ui::Label(nameBox, "", ui::TextRole::Caption);
  // The name box is a single line high, so a long name must not wrap onto the likes row.
  story->usernameField->wrap = false;
  engine::Node* heart = ui::Pinned(card, "Like", {0.0f, 0.0f}, {30, 30}, {18, 12});
  story->likeIcon = ui::Icon(heart, "icons/like_filled");
  story->likeIcon->color = StoryButton::kNotLiked;
  engine::Node* count = ui::Pinned(card, "Likes", {0.0f, 0.0f}, {80, 30}, {54, 12});
  story->likesField = ui::Label(count, "", ui::TextRole::Caption, engine::TextAnchor::MiddleLeft);
  story->mirelLike = ui::Pinned(card, "MirelLike", {0.0f, 1.0f}, {44, 44}, {4, -4});
  ui::Icon(story->mirelLike, "icons/mirel_like");
  // Both badges start hidden, since a new card has no film yet; Init or InitWinnerThumb turns them
  // on.
  story->mirelLike->SetActive(false);
  story->winnerIcon = ui::Pinned(card, "Winner", {1.0f, 1.0f}, {44, 44}, {-4, -4});
  ui::Icon(story->winnerIcon, "icons/trophy");
  story->winnerIcon->SetActive(false);
  // The card's node is returned, not its face: AddStory looks for the StoryButton on the row node
  // itself.
  return node;
}

// ------------------------------------------------------------------ StoriesUI

void StoriesUI::Start() {
  // A pointer to a virtual member calls the subclass's override, so this one subscription redraws
  // the right list for every kind of panel. SetOff hides the panel node but does not unsubscribe.
  Events::OnUpdateFilmIcon.Add(this, &StoriesUI::OnInit);
  subscribed_ = true;
}

void StoriesUI::OnDestroy() {
  if (subscribed_) Events::OnUpdateFilmIcon.Remove(this, &StoriesUI::OnInit);
  subscribed_ = false;
}

void StoriesUI::Init() {
  if (panel) panel->SetActive(true);
  OnInit();
}

void StoriesUI::SetOff() {
  if (panel) panel->SetActive(false);
}

void StoriesUI::Clear() {
  if (ui::ScrollList* list = container.Get()) list->Clear();
}

// Rebuilds the list from nothing instead of comparing it with the old one, so an empty film list
// leaves an empty panel and cards from the previous fill are gone.
void StoriesUI::Fill(const ScenesData::FilmList& films) {
  Clear();
  for (const auto& film : films) AddStory(film);
  // One layout pass after the last row is enough for the whole batch.
  if (ui::ScrollList* list = container.Get()) list->Relayout();
}

// Returns null when there is no list or the row carries no StoryButton. It does not lay the list
// out; Fill does that after its last call.
StoryButton* StoriesUI::AddStory(std::shared_ptr<ScenesData::FilmData> filmData) {
  ui::ScrollList* list = container.Get();
  engine::Node* row = list ? list->AddRow() : nullptr;
  StoryButton* story = row ? row->GetComponent<StoryButton>() : nullptr;
  if (story) story->Init(this, std::move(filmData));
  return story;
}

// The default is to ignore taps; the panels below override it.
void StoriesUI::Open(StoryButton*) {}

// `load` is a ScenesData member, so challenge stories and own stories share these steps and differ
// in the loader alone. The load is started before the level change, so the player level is asked
// for after its film.
void StoriesUI::PlayStory(StoryButton* button, void (ScenesData::*load)(const std::string&)) {
  ScenesData* films = Films();
  if (!films || !button || !button->filmData) return;
  Events::OnLoading.Invoke(true);
  (films->*load)(button->filmData->id);
  if (Data* app = App()) app->LoadLevel("Player");
}
void StoriesUI::OnInit() {}

// ------------------------------------------------------------------ challenge stories

void MoreStories::NextClicked() {
  // Page 0 is requested when the tab changes or the menu opens a challenge, so the first tap asks
  // for page 1 and the second for page 2.
  ++id;
  if (ScenesData* films = Films()) films->LoadThemeFilmMetadataFromServer(id);
}

void UsersStories::OnInit() {
  if (ScenesData* films = Films()) Fill(films->themeFilmsData);
  const ThemesManager* themes = Themes();
  // Blank while no challenge is selected, for example before the list has loaded.
  if (engine::Text* t = themeName.Get()) t->text = themes && themes->selectedTheme ? Quoted(themes->selectedTheme->name) : "";
  SetTabTexts();
}

// The title names the view being shown and the tab button names the other one: with BEST_STORIES
// the title reads "Historias destacadas de:" and the button "Ver Últimas".
void UsersStories::SetTabTexts() {
  const bool last = category == categories::LAST_STORIES;
  if (engine::Text* t = tabButtonField.Get()) t->text = last ? "Ver Destacadas" : "Ver Últimas";
  if (engine::Text* t = titleField.Get()) t->text = last ? "Últimas historias de:" : "Historias destacadas de:";
}

void UsersStories::ToogleCategory() {
  category = category == categories::LAST_STORIES ? categories::BEST_STORIES : categories::LAST_STORIES;
  if (ThemesManager* themes = Themes())
    themes->showType = category == categories::LAST_STORIES ? ShowType::LAST : ShowType::BEST;
  SetTabTexts();
  // The new view starts again from its first page. After two taps on More the counter is 2;
  // without the reset the next tap would ask for page 3 of the new view instead of page 1. The
  // counter and showType are both changed before the request goes out.
  if (MoreStories* more = moreStories.Get()) more->ResetPages();
  if (ScenesData* films = Films()) films->LoadThemeFilmMetadataFromServer(0);
}

void UsersStories::Open(StoryButton* button) { PlayStory(button, &ScenesData::LoadThemeFilm); }

void UsersStories::ShowThemes() { Events::ChangeMainState.Invoke(Data::MainMenuStates::THEMES); }

// ------------------------------------------------------------------ own stories

void MyStoriesUI::Awake() {
  Data* app = App();
  platform::SettingsStore* store = app ? app->store : nullptr;
  const ScenesData* films = Films();
  // Missing film data counts as having no stories.
  const bool none = !films || films->userFilmsData.empty();
  firstStory = false;
  // The setting is written as soon as it is read as 0, so just one panel instance gets the
  // first-story question: with no films and a stored 0 this one stores 1 and asks, and the next
  // Awake reads 1 and does not. A user who already has films leaves the setting at 0.
  if (store && store->GetInt("firstStory", 0) == 0 && none) {
    store->SetInt("firstStory", 1);
    firstStory = true;
  }
}

void MyStoriesUI::OnInit() {
  if (ScenesData* films = Films()) Fill(films->userFilmsData);
}

void MyStoriesUI::Open(StoryButton* button) { PlayStory(button, &ScenesData::LoadUserFilm); }

void MyStoriesUI::AddNewStory() {
  if (!firstStory) {
    InsertStoryName();
    return;
  }
  // The answer can come after the panel is destroyed, so the callback holds a Ref and not `this`.
  // Answering no starts nothing.
  engine::Ref<MyStoriesUI> ref(this);
  Events::OnConfirmationSignal.Invoke("¿Querés crear tu primer historia?", [ref](bool yes) {
    if (yes && ref) ref->InsertStoryName();
  });
}

void MyStoriesUI::InsertStoryName() {
  Events::OnUiSfx.Invoke(UiSfxType::CLICK);
  engine::Ref<MyStoriesUI> ref(this);
  Events::OnInputFieldAction.Invoke("Nombre de la historia", "", [ref](const std::string& name) {
    if (ref) ref->OnStoryNamed(name);
  });
}

void MyStoriesUI::OnStoryNamed(const std::string& name) {
  ScenesData* films = Films();
  if (!films) return;
  Events::OnLoading.Invoke(true);
  // A refused start takes the loading overlay down again and leaves the user on this panel.
  if (!films->StartNewStory(name)) {
    Events::OnLoading.Invoke(false);
    return;
  }
  // The name is recorded after the start is accepted, so a refusal leaves the current name alone,
  // and before the editor level is requested.
  films->UpdateCurrentName(name);
  if (Data* app = App()) app->LoadLevel("Game");
}

// ------------------------------------------------------------------ the film maker's list

void UIMovies::Awake() { SetOff(); }

void UIMovies::SetActive(bool isOn) {
  if (!isOn) {
    SetOff();
    return;
  }
  // Opening goes through Init, so the list is filled afresh from the user's films each time.
  Init();
}

void UIMovies::OnInit() {
  if (ScenesData* films = Films()) Fill(films->userFilmsData);
}

void UIMovies::Open(StoryButton* button) {
  if (button) Clicked(button->filmData);
}

// Opens one of the user's films in the editor, where PlayStory would open the player. The list is
// hidden before the checks, so a tap closes it even when there is no film to load.
void UIMovies::Clicked(const std::shared_ptr<ScenesData::FilmData>& data) {
  SetOff();
  ScenesData* films = Films();
  if (!films || !data) return;
  films->LoadUserFilm(data->id);
  // The stage still holds the film shown until now; the editor opens afresh, so the new film's
  // first keyframe is placed on an empty stage.
  if (Data* app = App()) app->LoadLevel("Game");
}

// ------------------------------------------------------------------ builders

engine::Node* BuildStoryPanelFrame(engine::Node* root, StoriesUI* component, const std::string& heading,
                                   engine::Text** headingOut, float headingLeft, float listTop) {
  engine::Node* face = ui::Panel(root, "Panel", {0.5f, 0.5f}, {1160, 440}, {0, 22});
  // ui::Panel hands back the inner face; its parent is the node to switch so that frame and
  // content disappear together.
  component->panel = face->Parent();
  engine::Text* title = ui::Label(ui::Pinned(face, "Title", {0.0f, 1.0f}, {700, 50}, {headingLeft, -18}), heading,
                                  ui::TextRole::Heading, engine::TextAnchor::MiddleLeft);
  if (headingOut) *headingOut = title;
  engine::Node* box = ui::Box(face, "List");
  // The bottom margin of 76 leaves room for the More button, which is 64 high and starts 8 above
  // the edge (8 + 64 = 72). The top margin varies because the header does: 110 clears a second
  // line that ends at 66 + 36 = 102, while 84 suits a heading alone.
  box->GetComponent<engine::RectTransform>()->SetOffsets({20, 76}, {-20, -listTop});
  ui::ListSpec spec;
  spec.kind = engine::LayoutGroup::Kind::Grid;
  spec.cellSize = {204, 196};
  // A lambda is needed because a std::function built from BuildStoryButton itself would lose the
  // default for its name argument.
  component->button = [](engine::Node* content) { return BuildStoryButton(content); };
  component->container = ui::MakeScrollList(box, "Stories", spec, component->button);
  return face;
}

namespace {

// Makes the root node and a Panel on it, which must derive from StoriesUI. The component is added
// before the frame is built, because the frame stores its panel node, card builder and list in it.
template <class Panel>
Panel* StoryPanel(engine::Node* parent, const std::string& name, const std::string& heading, engine::Text** headingOut,
                  engine::Node** faceOut, float listTop) {
  engine::Node* root = ui::Box(parent, name);
  auto* component = root->AddComponent<Panel>();
  engine::Node* face = BuildStoryPanelFrame(root, component, heading, headingOut, 40, listTop);
  if (faceOut) *faceOut = face;
  return component;
}

}  // namespace

UsersStories* BuildUsersStoriesPanel(engine::Node* parent) {
  engine::Text* title = nullptr;
  engine::Node* face = nullptr;
  auto* stories = StoryPanel<UsersStories>(parent, "UsersStories", "Historias destacadas de:", &title, &face, 110);
  stories->titleField = title;
  stories->themeName = ui::Label(ui::Pinned(face, "ThemeName", {0.0f, 1.0f}, {560, 36}, {40, -66}), "",
                                 ui::TextRole::Body, engine::TextAnchor::MiddleLeft);
  // Made to the width of the longer of its two texts, so that neither runs past the pill's ends.
  ui::Button* tab = ui::MakeButton(face, "Tab", ui::ButtonSpec().Text("Ver Destacadas").Toned(ui::Tone::Secondary)
                                                    .Sized({0, 64}).At({1.0f, 1.0f}, {-290, -22})
                                                    .Sounds(ui::Sound::Click));
  stories->tabButton = tab;
  stories->tabButtonField = tab->GetLabel();
  OnClick(tab, stories, [](UsersStories& s) { s.ToogleCategory(); });
  ui::Button* themes = ui::MakeButton(face, "Themes", ui::ButtonSpec().Text("Desafíos").Icon("icons/challenges")
                                                         .Toned(ui::Tone::Accent).Sized({230, 64})
                                                         .At({1.0f, 1.0f}, {-28, -22}).Sounds(ui::Sound::Click));
  OnClick(themes, stories, [](UsersStories& s) { s.ShowThemes(); });
  // The pager lives on the face, so it is hidden along with the panel's content.
  auto* more = face->AddComponent<MoreStories>();
  more->next = ui::MakeButton(face, "More", ui::ButtonSpec().Text("Más historias").Icon("icons/next")
                                                .Toned(ui::Tone::Confirm).Sized({280, 64})
                                                .At({0.5f, 0.0f}, {0, 8}).Sounds(ui::Sound::Click));
  OnClick(more->next.Get(), more, [](MoreStories& m) { m.NextClicked(); });
  // ToogleCategory resets the pager through this reference.
  stories->moreStories = more;
  // Comes after titleField and tabButtonField are set; earlier, it would find no texts to write.
  // It brings both in line with the starting category.
  stories->SetTabTexts();
  return stories;
}

MyStoriesUI* BuildMyStoriesPanel(engine::Node* parent) {
  engine::Node* face = nullptr;
  auto* mine = StoryPanel<MyStoriesUI>(parent, "MyStories", "Mis historias", nullptr, &face, 84);
  // No sound is named in this spec because InsertStoryName raises the click itself.
  ui::Button* add = ui::MakeButton(face, "NewStory", ui::ButtonSpec().Text("Nueva historia").Icon("icons/add")
                                                         .Toned(ui::Tone::Confirm).Sized({300, 64})
                                                         .At({1.0f, 1.0f}, {-28, -14}));
  OnClick(add, mine, [](MyStoriesUI& m) { m.AddNewStory(); });
  return mine;
}

UIMovies* BuildMoviesPanel(engine::Node* parent) {
  engine::Node* face = nullptr;
  auto* movies = StoryPanel<UIMovies>(parent, "Movies", "Mis historias", nullptr, &face, 84);
  ui::Button* close = ui::MakeButton(face, "Close", ui::ButtonSpec().Icon("icons/close").Round()
                                                        .Toned(ui::Tone::Danger).At({1.0f, 1.0f}, {-24, -24})
                                                        .Sounds(ui::Sound::Close));
  OnClick(close, movies, [](UIMovies& m) { m.Close(); });
  // Hidden at once, without waiting for Awake to do it.
  movies->SetOff();
  return movies;
}
