#include "community/winners_ui.h"

#include "app/data.h"
#include "app/events.h"
#include "engine/node.h"
#include "engine/ui_text.h"
#include "ui/kit.h"

namespace {

Data* App() { return Data::Instance(); }
ScenesData* Films() { return App() ? App()->scenesData : nullptr; }
ThemesManager* Themes() { return App() ? App()->themesManager : nullptr; }

}  // namespace

// ------------------------------------------------------------------ winners

void WinnersUI::Start() {
  Events::OnLoading.Add(this, &WinnersUI::OnLoading);
  subscribed_ = true;
  if (panel) panel->SetActive(false);
  LoadWinners();
}

void WinnersUI::OnDestroy() {
  if (subscribed_) Events::OnLoading.Remove(this, &WinnersUI::OnLoading);
  subscribed_ = false;
}

void WinnersUI::OnLoading(bool) {
  if (panel) panel->SetActive(false);
  LoadWinners();
}

void WinnersUI::LoadWinners() {
  const ThemesManager* themes = Themes();
  if (!themes || !themes->selectedTheme) {
    if (!retryPending_) {
      retryPending_ = true;
      Invoke(
          [this] {
            retryPending_ = false;
            LoadWinners();
          },
          1.0);
    }
    return;
  }
  const auto& winners = themes->selectedTheme->winners;
  if (winners && winners->size() > 1) WinnersLoaded();
  else WinnersLoadedLast();
}

void WinnersUI::Show(const ThemesManager::Theme& theme) {
  if (panel) panel->SetActive(true);
  for (size_t i = 0; i < winnerButtons.size(); ++i) {
    StoryButton* button = winnerButtons[i].Get();
    if (!button) continue;
    const bool has = theme.winners && i < theme.winners->size();
    button->GetNode()->SetActive(has);
    if (has) button->InitWinnerThumb((*theme.winners)[i], theme.id);
  }
}

void WinnersUI::WinnersLoaded() {
  isLast = false;
  if (engine::Text* t = field.Get()) t->text = "GANADORES!";
  if (const ThemesManager* themes = Themes(); themes && themes->selectedTheme) Show(*themes->selectedTheme);
}

void WinnersUI::WinnersLoadedLast() {
  isLast = true;
  if (engine::Text* t = field.Get()) t->text = "ÚLTIMOS GANADORES!";
  const ThemesManager* themes = Themes();
  const auto theme = themes ? themes->GetLastWinnersTheme() : nullptr;
  if (!theme) return;
  Show(*theme);
}

void WinnersUI::GoToStories() {
  ThemesManager* themes = Themes();
  if (isLast && themes) {
    if (auto theme = themes->GetLastWinnersTheme()) themes->selectedTheme = theme;
  }
  if (ScenesData* films = Films()) films->LoadThemeFilmMetadataFromServer(0);
  Events::OnUiSfx.Invoke(UiSfxType::CLICK);
  Events::ChangeMainState.Invoke(Data::MainMenuStates::ALL_STORIES);
}

WinnersUI* BuildWinnersPanel(engine::Node* parent) {
  engine::Node* root = ui::Box(parent, "Winners");
  auto* winners = root->AddComponent<WinnersUI>();
  engine::Node* face = ui::Panel(root, "Panel", {1.0f, 0.5f}, {300, 640}, {-170, -20});
  winners->panel = face->Parent();
  winners->field = ui::Label(ui::Pinned(face, "Title", {0.5f, 1.0f}, {280, 50}, {0, -34}), "GANADORES!",
                             ui::TextRole::Heading);
  for (int i = 0; i < 3; ++i) {
    engine::Node* slot = ui::Pinned(face, "Winner" + std::to_string(i + 1), {0.5f, 1.0f}, {216, 150},
                                    {0, -150.0f - 160.0f * i});
    engine::Node* card = BuildStoryButton(slot, "Story");
    auto* story = card->GetComponent<StoryButton>();
    story->isWinnerThumb = true;
    winners->winnerButtons.emplace_back(story);
  }
  ui::Button* go = ui::MakeButton(face, "GoToStories", ui::ButtonSpec().Text("Ver historias").Toned(ui::Tone::Confirm)
                                                            .Sized({240, 64}).At({0.5f, 0.0f}, {0, 44}));
  engine::Ref<WinnersUI> ref(winners);
  go->onClick.AddListener([ref] {
    if (ref) ref->GoToStories();
  });
  return winners;
}

// ------------------------------------------------------------------ official favourites

void MirelFavouritesUI::OnInit() {
  if (loading) return;
  loading = true;
  Load();
}

void MirelFavouritesUI::Load() {
  const ScenesData* films = Films();
  if (films && films->mirelLikesFilmsData) {
    const auto& list = *films->mirelLikesFilmsData;
    bool added = false;
    for (; loaded < static_cast<int>(list.size()); ++loaded) {
      AddStory(list[static_cast<size_t>(loaded)]);
      added = true;
    }
    if (added)
      if (ui::ScrollList* l = container.Get()) l->Relayout();
  }
  Invoke([this] { Load(); }, 1.0);
}

void MirelFavouritesUI::Open(StoryButton* button) {
  ScenesData* films = Films();
  if (!films || !button || !button->filmData) return;
  Events::OnLoading.Invoke(true);
  films->LoadFavouriteFilm(button->filmData->id);
  if (Data* app = App()) app->LoadLevel("Player");
}

void MoreFavourites::Start() {
  Events::EnableMoreMirelFav.Add(this, &MoreFavourites::EnableMoreMirelFav);
  subscribed_ = true;
}

void MoreFavourites::OnDestroy() {
  if (subscribed_) Events::EnableMoreMirelFav.Remove(this, &MoreFavourites::EnableMoreMirelFav);
  subscribed_ = false;
}

void MoreFavourites::EnableMoreMirelFav(bool on) {
  if (ui::Button* b = next.Get()) b->GetNode()->SetActive(on);
}

void MoreFavourites::NextClicked() {
  ++id;
  if (ScenesData* films = Films()) films->LoadMirelLikeFilmMetadataFromServer(id);
}

MirelFavouritesUI* BuildMirelFavouritesPanel(engine::Node* parent) {
  engine::Node* root = ui::Box(parent, "MirelFavourites");
  auto* favourites = root->AddComponent<MirelFavouritesUI>();
  engine::Node* face = ui::Panel(root, "Panel", {0.5f, 0.5f}, {1180, 600}, {0, -40});
  favourites->panel = face->Parent();
  ui::Icon(ui::Pinned(face, "Badge", {0.0f, 1.0f}, {56, 56}, {56, -44}), "icons/mirel_like");
  favourites->titleField = ui::Label(ui::Pinned(face, "Title", {0.0f, 1.0f}, {700, 60}, {450, -44}),
                                     "Las favoritas de Mirel", ui::TextRole::Heading, engine::TextAnchor::MiddleLeft);
  engine::Node* box = ui::Box(face, "List");
  box->GetComponent<engine::RectTransform>()->SetOffsets({24, 24}, {-24, -100});
  ui::ListSpec spec;
  spec.kind = engine::LayoutGroup::Kind::Grid;
  spec.cellSize = {216, 196};
  favourites->button = [](engine::Node* content) { return BuildStoryButton(content); };
  favourites->container = ui::MakeScrollList(box, "Stories", spec, [](engine::Node* content) {
    return BuildStoryButton(content);
  });
  auto* more = face->AddComponent<MoreFavourites>();
  more->next = ui::MakeButton(face, "More", ui::ButtonSpec().Text("Más favoritas").Icon("icons/next")
                                                .Toned(ui::Tone::Confirm).Sized({280, 64})
                                                .At({0.5f, 0.0f}, {0, -10}).Sounds(ui::Sound::Click));
  engine::Ref<MoreFavourites> ref(more);
  more->next->onClick.AddListener([ref] {
    if (ref) ref->NextClicked();
  });
  more->next->GetNode()->SetActive(false);
  return favourites;
}
