/*
 * Shows the winning stories of a challenge in a small panel and builds the list of official
 * favourites. Start, a change of menu state and a loading event all lead to LoadWinners, which
 * picks the selected challenge's winners or the last ones known, and Show fills the cards. That
 * choice is kept in isLast, which GoToStories reads to open the matching challenge. The favourites
 * poll the film store's list once a second and append what is new, while MoreFavourites asks the
 * store for further pages.
 */
#include "community/winners_ui.h"

#include "community/panel_helpers.h"

#include "app/data.h"
#include "app/events.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "ui/kit.h"

using community::App;
using community::Films;
using community::OnClick;
using community::Themes;

// ------------------------------------------------------------------ winners

void WinnersUI::Start() {
  Events::OnLoading.Add(this, &WinnersUI::OnLoading);
  Events::ChangeMainState.Add(this, &WinnersUI::ChangeMainState);
  subscribed_ = true;
  // The state may have been set before this subscription, so it is read once here; without Data
  // the main panel is assumed.
  const Data* data = Data::Instance();
  onMainPanel_ = !data || data->mainMenuState == Data::MainMenuStates::MAIN;
  if (panel) panel->SetActive(false);
  LoadWinners();
}

void WinnersUI::OnDestroy() {
  if (subscribed_) {
    Events::OnLoading.Remove(this, &WinnersUI::OnLoading);
    Events::ChangeMainState.Remove(this, &WinnersUI::ChangeMainState);
  }
  subscribed_ = false;
}

void WinnersUI::ChangeMainState(Data::MainMenuStates state) {
  onMainPanel_ = state == Data::MainMenuStates::MAIN;
  // Hidden first because LoadWinners can return without showing anything, and an old challenge's
  // cards would then stay up. The state is stored before the call since Show reads it.
  if (panel) panel->SetActive(false);
  LoadWinners();
}

// The flag is ignored: the start and the end of loading both refresh the panel.
void WinnersUI::OnLoading(bool) {
  if (panel) panel->SetActive(false);
  LoadWinners();
}

void WinnersUI::LoadWinners() {
  const ThemesManager* themes = Themes();
  if (!themes || !themes->selectedTheme) {
    // One retry at most is pending. Several events can land here while no challenge is selected,
    // and without the flag each would start its own chain of timers.
    if (!retryPending_) {
      retryPending_ = true;
      Invoke(
          [this] {
            // Cleared before the call, or LoadWinners could not schedule the next attempt.
            retryPending_ = false;
            LoadWinners();
          },
          1.0);
    }
    return;
  }
  const auto& winners = themes->selectedTheme->winners;
  // A challenge with unset winners, none or just one falls back to the last winners; two are
  // enough to be shown.
  if (winners && winners->size() > 1) WinnersLoaded();
  else WinnersLoadedLast();
}

// Cards are filled even while the panel stays hidden, so both main and other menu states take the
// same path.
void WinnersUI::Show(const ThemesManager::Theme& theme) {
  if (panel) panel->SetActive(onMainPanel_);
  for (size_t i = 0; i < winnerButtons.size(); ++i) {
    StoryButton* button = winnerButtons[i].Get();
    if (!button) continue;
    // Cards beyond the winners are switched off: with two winners the third card has i = 2, and 2
    // < 2 fails.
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
  // With no earlier winners the panel stays as the callers left it, hidden.
  if (!theme) return;
  Show(*theme);
}

void WinnersUI::GoToStories() {
  ThemesManager* themes = Themes();
  // When the last winners are on show, their challenge becomes the selected one before stories are
  // requested and the list screen opens.
  if (isLast && themes) {
    if (auto theme = themes->GetLastWinnersTheme()) themes->selectedTheme = theme;
  }
  if (ScenesData* films = Films()) films->LoadThemeFilmMetadataFromServer(0);
  Events::OnUiSfx.Invoke(UiSfxType::CLICK);
  Events::ChangeMainState.Invoke(Data::MainMenuStates::ALL_STORIES);
}

namespace {

// A winner's card: the story's picture with the trophy on it.
StoryButton* WinnerCard(engine::Node* slot) {
  engine::Node* face = nullptr;
  StoryButton* story = BuildStoryCard(slot, "Story", 18.0f, &face);
  story->isWinnerThumb = true;
  engine::Node* picture = ui::Box(face, "Thumb");
  picture->GetComponent<engine::RectTransform>()->SetOffsets({8, 8}, {-8, -8});
  auto* raw = picture->AddComponent<engine::RawImage>();
  // The picture covers the card, so it must let clicks through to the card beneath.
  raw->raycastTarget = false;
  story->thumb = raw;
  story->winnerIcon = ui::Pinned(face, "Winner", {1.0f, 1.0f}, {38, 38}, {4, 4});
  ui::Icon(story->winnerIcon, "icons/trophy");
  return story;
}

}  // namespace

WinnersUI* BuildWinnersPanel(engine::Node* parent) {
  engine::Node* root = ui::Box(parent, "Winners");
  auto* winners = root->AddComponent<WinnersUI>();
  // Beside the challenge's video, between the logo and the bottom bar.
  engine::Node* face = ui::Panel(root, "Panel", {1.0f, 0.5f}, {236, 460}, {-10, 22});
  winners->panel = face->Parent();
  winners->field = ui::Label(ui::Pinned(face, "Title", {0.5f, 1.0f}, {220, 40}, {0, -12}), "GANADORES!",
                             ui::TextRole::Caption);
  winners->field->bold = true;
  winners->field->color = ui::Kit::For(parent->GetEngine()).GetTheme().ink;
  for (int i = 0; i < 3; ++i) {
    // Slots start 110 apart and are 102 high, leaving gaps of 8: tops at 54, 164 and 274. The last
    // ends at 376, above the button, whose top is 460 - 12 - 56 = 392.
    engine::Node* slot = ui::Pinned(face, "Winner" + std::to_string(i + 1), {0.5f, 1.0f}, {196, 102},
                                    {0, -54.0f - 110.0f * i});
    // The order of the cards is the order of the winners, as Show matches them by index.
    winners->winnerButtons.emplace_back(WinnerCard(slot));
  }
  ui::Button* go = ui::MakeButton(face, "GoToStories", ui::ButtonSpec().Text("Ver historias").Toned(ui::Tone::Confirm)
                                                            .Role(ui::TextRole::Caption).Sized({200, 56})
                                                            .At({0.5f, 0.0f}, {0, 12}));
  OnClick(go, winners, [](WinnersUI& w) { w.GoToStories(); });
  return winners;
}

// ------------------------------------------------------------------ official favourites

void MirelFavouritesUI::OnInit() {
  // Load re-arms itself for good, so a second OnInit must not start a second chain.
  if (loading) return;
  loading = true;
  Load();
}

void MirelFavouritesUI::Load() {
  const ScenesData* films = Films();
  if (films && films->mirelLikesFilmsData) {
    const auto& list = *films->mirelLikesFilmsData;
    bool added = false;
    // loaded is the index of the first film without a card, so the list must grow at its end:
    // going from 10 to 20 films adds cards for 10 to 19.
    for (; loaded < static_cast<int>(list.size()); ++loaded) {
      AddStory(list[static_cast<size_t>(loaded)]);
      added = true;
    }
    // One layout pass per batch, and none on a poll that finds nothing new.
    if (added)
      if (ui::ScrollList* l = container.Get()) l->Relayout();
  }
  // Polling goes on even when the store or its list is not there yet.
  Invoke([this] { Load(); }, 1.0);
}

void MirelFavouritesUI::Open(StoryButton* button) { PlayStory(button, &ScenesData::LoadFavouriteFilm); }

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
  // Raised before the request: id starts at 1, so the first press asks for page 2.
  ++id;
  if (ScenesData* films = Films()) films->LoadMirelLikeFilmMetadataFromServer(id);
}

MirelFavouritesUI* BuildMirelFavouritesPanel(engine::Node* parent) {
  engine::Node* root = ui::Box(parent, "MirelFavourites");
  auto* favourites = root->AddComponent<MirelFavouritesUI>();
  engine::Text* title = nullptr;
  engine::Node* face = BuildStoryPanelFrame(root, favourites, "Las favoritas de Mirel", &title, 96, 84);
  favourites->titleField = title;
  ui::Icon(ui::Pinned(face, "Badge", {0.0f, 1.0f}, {50, 50}, {32, -18}), "icons/mirel_like");
  // Placed on the panel's face and not on the button, which it switches on and off.
  auto* more = face->AddComponent<MoreFavourites>();
  more->next = ui::MakeButton(face, "More", ui::ButtonSpec().Text("Más favoritas").Icon("icons/next")
                                                .Toned(ui::Tone::Confirm).Sized({280, 64})
                                                .At({0.5f, 0.0f}, {0, 8}).Sounds(ui::Sound::Click));
  OnClick(more->next.Get(), more, [](MoreFavourites& m) { m.NextClicked(); });
  // Hidden until EnableMoreMirelFav reports true.
  more->next->GetNode()->SetActive(false);
  return favourites;
}
