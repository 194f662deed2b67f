/*
 * Lists the challenges as rows, opens the stories of the one tapped, and gives admins an editor
 * for creating challenges, changing them and naming winners. Rows pass their taps to
 * ThemesUIManager, which either selects the challenge and sends the menu back to its main state or
 * hands the challenge to ThemeEditUI. Rows and editor share the Theme objects of ThemesManager, so
 * an edit changes the list's own data before anything is sent. The "add" row is a made-up Theme
 * with the id kAdminId, which both classes use to tell a new challenge from an existing one.
 */
#include "community/themes_ui.h"

#include "community/panel_helpers.h"

#include "app/data.h"
#include "app/events.h"
#include "backend/backend_client.h"
#include "backend/user_data.h"
#include "engine/node.h"
#include "engine/ui_text.h"
#include "platform/log.h"
#include "ui/kit.h"

using community::App;
using community::Films;
using community::OnClick;
using community::Themes;

namespace {

// False as long as there is no user data, so the admin controls stay hidden until it exists.
bool IsAdmin() { return App() && App()->userData && App()->userData->isAdmin; }

}  // namespace

// ------------------------------------------------------------------ ThemeButton

void ThemeButton::Init(ThemesUIManager* owner, ThemesManager::ThemePtr t) {
  manager = owner;
  theme = std::move(t);
  if (!theme) return;
  if (engine::Text* f = field.Get()) f->text = theme->name;
  // The "add" row has no edit button because a plain tap on it already opens the editor.
  if (editButton) editButton->SetActive(IsAdmin() && theme->id != ThemesUIManager::kAdminId);
  const ThemesManager* themes = Themes();
  // Compares objects, not ids: a Theme kept from before a reload does not match even with the same
  // id. The tone is set here alone, so a later selection shows after the next Init.
  const bool selected = themes && themes->selectedTheme == theme;
  // The selected challenge stands out in the list.
  if (ui::Button* b = button.Get()) b->SetTone(selected ? ui::Tone::Accent : ui::Tone::Primary);
}

void ThemeButton::Clicked() {
  if (ThemesUIManager* m = manager.Get()) m->Clicked(theme, false);
}

void ThemeButton::Edit() {
  if (ThemesUIManager* m = manager.Get()) m->Clicked(theme, true);
}

// ------------------------------------------------------------------ ThemesUIManager

void ThemesUIManager::Start() { SetThemeName(); }

void ThemesUIManager::Init() {
  ui::ScrollList* list = container.Get();
  if (list) list->Clear();
  if (panel) panel->SetActive(true);
  ThemesManager* themes = Themes();
  auto add = [&](const ThemesManager::ThemePtr& theme) {
    engine::Node* row = list ? list->AddRow() : nullptr;
    if (ThemeButton* b = row ? row->GetComponent<ThemeButton>() : nullptr) b->Init(this, theme);
  };
  if (IsAdmin()) {
    if (engine::Text* t = titleField.Get()) t->text = "Desafíos (admin)";
    // Made anew on each Init, so text typed into an earlier entry that was not saved does not come
    // back.
    auto entry = std::make_shared<ThemesManager::Theme>();
    entry->id = kAdminId;
    entry->name = "+ ( agregar Desafio )";
    add(entry);
    if (themes) {
      // Opening the list as admin also selects the newest challenge with its best stories and
      // requests their first page. That is the state ChooseWinners insists on before it accepts
      // winners.
      themes->SelectLastTheme();
      themes->showType = ShowType::BEST;
    }
    if (ScenesData* films = Films()) films->LoadThemeFilmMetadataFromServer(0);
  }
  // The challenge that holds unshared stories is left out, since it is not one that users can
  // enter.
  if (themes)
    for (const auto& theme : themes->themes)
      if (theme && theme->id != themes->GetUnsharedThemeId()) add(theme);
  if (list) list->Relayout();
  SetThemeName();
}

void ThemesUIManager::SetOff() {
  if (panel) panel->SetActive(false);
}

void ThemesUIManager::Clicked(const ThemesManager::ThemePtr& theme, bool editTheme) {
  if (!theme) return;
  // The "add" entry goes to the editor whatever `editTheme` says; other challenges go there from
  // their edit button.
  if (theme->id == kAdminId || editTheme) {
    if (ThemeEditUI* editor = themeEditUI.Get()) editor->Init(theme);
    return;
  }
  Events::OnLoading.Invoke(true);
  // The selection is changed before the stories are requested, so the request is made with the new
  // challenge in place.
  if (ThemesManager* themes = Themes()) themes->SelectATheme(theme->id);
  if (ScenesData* films = Films()) films->LoadThemeFilmMetadataFromServer(0);
  // ThemeEditUI listens to this event too, so an open editor closes as well.
  Events::ChangeMainState.Invoke(Data::MainMenuStates::MAIN);
  SetThemeName();
  SetOff();
}

void ThemesUIManager::SetThemeName() {
  const ThemesManager* themes = Themes();
  if (engine::Text* t = themeName.Get())
    t->text = themes && themes->selectedTheme ? "\"" + themes->selectedTheme->name + "\"" : "";
}

// ------------------------------------------------------------------ ThemeEditUI

void ThemeEditUI::Start() {
  // The editor starts hidden and appears when Init gives it a challenge.
  if (panel) panel->SetActive(false);
  Events::ChangeMainState.Add(this, &ThemeEditUI::ChangeMainState);
  subscribed_ = true;
}

void ThemeEditUI::OnDestroy() {
  if (subscribed_) Events::ChangeMainState.Remove(this, &ThemeEditUI::ChangeMainState);
  subscribed_ = false;
}

// Whatever the new state is, the editor must not stay open over another part of the menu.
void ThemeEditUI::ChangeMainState(Data::MainMenuStates) { Close(); }

void ThemeEditUI::Init(ThemesManager::ThemePtr t) {
  theme = std::move(t);
  // A null theme leaves the panel as it was; Save and Ask then return early.
  if (!theme) return;
  if (panel) panel->SetActive(true);
  // Decides whether Save creates or edits. It is read from the id on opening, while the entry
  // still carries kAdminId.
  newTheme = theme->id == ThemesUIManager::kAdminId;
  Refresh();
}

void ThemeEditUI::Refresh() {
  if (!theme) return;
  if (engine::Text* t = title.Get()) t->text = theme->name;
  if (engine::Text* t = videoID.Get()) t->text = theme->videoId;
  // Also runs when the editor is reopened, so Save stays disabled while an earlier creation is
  // unanswered.
  if (ui::Button* b = saveButton.Get()) b->interactable = !adding_;
}

void ThemeEditUI::OnChangeTitle() { Ask("Título", &ThemesManager::Theme::name); }

void ThemeEditUI::OnChangeVideoID() { Ask("Id video de Youtube", &ThemesManager::Theme::videoId); }

// Edits one text of the challenge, chosen by member pointer, so name and video id share the same
// dialog code.
void ThemeEditUI::Ask(const std::string& fieldTitle, std::string ThemesManager::Theme::*member) {
  if (!theme) return;
  engine::Ref<ThemeEditUI> ref(this);
  // Holding the challenge itself keeps it alive until the dialog answers and ties the answer to
  // it, even if the editor has moved on to another challenge by then.
  ThemesManager::ThemePtr edited = theme;
  // The very theme object changes, so the list shows the new text at once.
  Events::OnInputFieldAction.Invoke(fieldTitle, (*theme).*member, [ref, edited, member](const std::string& text) {
    (*edited).*member = text;
    if (ref) ref->Refresh();
  });
}

// Takes the first three films of the list as winners, or gives nothing: one entry that fails a
// check rejects the whole set, so a caller that gets a value can index 0 to 2.
std::optional<std::vector<ThemesManager::Winner>> ThemeEditUI::ChooseWinners(const ThemesManager& themes,
                                                                            const ScenesData::FilmList& listed) {
  // Winners are written to the newest challenge: the list must be that challenge's best stories.
  if (themes.themes.empty() || !themes.selectedTheme || themes.selectedTheme != themes.themes.front()) return std::nullopt;
  // More than three stories are required: with exactly three there are no winners, with four the
  // first three win.
  if (themes.showType != ShowType::BEST || listed.size() <= 3) return std::nullopt;
  std::vector<ThemesManager::Winner> winners;
  for (size_t i = 0; i < 3; ++i) {
    const auto& film = listed[i];
    // The film's own challenge id is checked because the list may still hold the stories of a
    // challenge selected earlier. A film without a user id has nobody to name as winner.
    if (!film || film->themeId != themes.selectedTheme->id || !film->userID || film->userID->empty()) return std::nullopt;
    winners.push_back({*film->userID, film->id});
  }
  return winners;
}

// Does two separate jobs: it names winners if the loaded stories allow it, then saves the
// challenge's texts. Finding no winners shows a popup but does not stop the second job, so a
// challenge can be edited while it still has few stories.
void ThemeEditUI::Save() {
  if (!theme || adding_) return;
  ThemesManager* themes = Themes();
  ScenesData* films = Films();
  FirebaseAuthManager* client = App() ? App()->firebaseAuthManager : nullptr;
  const auto winners = themes && films ? ChooseWinners(*themes, films->themeFilmsData) : std::nullopt;
  if (winners && client) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& w : *winners) pairs.emplace_back(w.userID, w.filmID);
    // ChooseWinners has made sure that the front challenge is the selected one and that the
    // stories belong to it.
    client->SetWinnersOfLastTheme(themes->themes.front()->id, pairs);
    Events::OnSimplePopup.Invoke("Hay 3 ganadores", "Sus ids son " + (*winners)[0].userID + ", " + (*winners)[1].userID +
                                                        " y " + (*winners)[2].userID);
  } else {
    Events::OnSimplePopup.Invoke("Error", "No hay todavía suficientes historias");
  }

  const std::string& video = theme->videoId;
  // Lengths from 5 to 30 pass; 4 or 31 stops here, before the texts are sent but after any winners
  // have been.
  if (video.size() > 30 || video.size() < 5) {
    Events::OnSimplePopup.Invoke("Advertencia", "El id de video de youtube parece estar mal");
    return;
  }
  if (!client) return;
  if (!newTheme) {
    // An edit closes the panel without waiting for an answer, since the shared Theme already holds
    // the new texts. A creation has to wait for its key.
    client->EditTheme(theme->id, theme->name, theme->videoId);
    Close();
    return;
  }
  // One new challenge at a time: Save stays off until the backend has answered.
  adding_ = true;
  Refresh();
  engine::Ref<ThemeEditUI> ref(this);
  // Kept apart from the editor, so the answer reaches the challenge it was sent for even if the
  // editor is gone or shows another one.
  ThemesManager::ThemePtr created = theme;
  client->AddTheme(
      theme->name, theme->videoId,
      [ref, created](const std::string& key) {
        // The backend's key replaces kAdminId, and from then on the object counts as an ordinary
        // challenge.
        created->id = key;
        if (ThemesManager* t = Themes()) t->themes.push_back(created);
        // Tested separately from the list update: the new challenge is recorded even when the
        // editor no longer exists.
        if (ThemeEditUI* me = ref.Get()) {
          me->adding_ = false;
          me->Refresh();
          me->Close();
        }
      },
      [ref] {
        platform::Log::Warning("ThemeEditUI: the new challenge was not created");
        if (ThemeEditUI* me = ref.Get()) {
          me->adding_ = false;
          // Save becomes available again and the panel is left as it is with the typed texts, so
          // the admin can try once more.
          me->Refresh();
        }
      });
}

// Hides the panel and nothing else. A creation still under way goes on, and `adding_` stays set
// until its answer comes.
void ThemeEditUI::Close() {
  if (panel) panel->SetActive(false);
}

// ------------------------------------------------------------------ builder

namespace {

// Builds a blank row; ThemeButton::Init later sets its name, its tone and whether the edit button
// shows. The ThemeButton has to be on the row node itself, since ThemesUIManager::Init looks for
// it there.
engine::Node* ThemeRow(engine::Node* content) {
  engine::Node* row = ui::MakeRow(content, 96);
  auto* entry = row->AddComponent<ThemeButton>();
  ui::Button* name = ui::MakeButton(row, "Name", ui::ButtonSpec().Text(" ").Sized({860, 80}).At({0.0f, 0.5f}, {16, 0})
                                                     .Sounds(ui::Sound::Click));
  entry->button = name;
  entry->field = name->GetLabel();
  OnClick(name, entry, [](ThemeButton& b) { b.Clicked(); });
  ui::Button* edit = ui::MakeButton(row, "Edit", ui::ButtonSpec().Icon("icons/edit").Round().Toned(ui::Tone::Secondary)
                                                     .At({1.0f, 0.5f}, {-16, 0}).Sounds(ui::Sound::Open));
  // The whole node is stored so that Init can hide the button, not merely disable it.
  entry->editButton = edit->GetNode();
  OnClick(edit, entry, [](ThemeButton& b) { b.Edit(); });
  return row;
}

}  // namespace

ThemesUIManager* BuildThemesPanel(engine::Node* parent) {
  engine::Node* root = ui::Box(parent, "Themes");
  auto* manager = root->AddComponent<ThemesUIManager>();
  engine::Node* face = ui::Panel(root, "Panel", {0.5f, 0.5f}, {1100, 440}, {0, 22});
  // The face's parent is what Init and SetOff switch, so the frame goes along with its content.
  manager->panel = face->Parent();
  manager->titleField = ui::Label(ui::Pinned(face, "Title", {0.0f, 1.0f}, {600, 50}, {40, -18}), "Desafíos",
                                  ui::TextRole::Heading, engine::TextAnchor::MiddleLeft);
  manager->themeName = ui::Label(ui::Pinned(face, "ThemeName", {0.0f, 1.0f}, {600, 36}, {40, -66}), "",
                                 ui::TextRole::Body, engine::TextAnchor::MiddleLeft);
  ui::Button* close = ui::MakeButton(face, "Close", ui::ButtonSpec().Icon("icons/close").Round().Toned(ui::Tone::Danger)
                                                        .At({1.0f, 1.0f}, {-20, -16}).Sounds(ui::Sound::Close));
  // Closing the list goes back to the main panel (video, coins, winners), as choosing does;
  // hiding the list alone left the menu on a blank challenges state.
  OnClick(close, manager, [](ThemesUIManager& m) {
    Events::ChangeMainState.Invoke(Data::MainMenuStates::MAIN);
    m.SetOff();
  });
  engine::Node* box = ui::Box(face, "List");
  // The top margin of 110 clears the challenge name, which starts 66 below the edge and is 36 high
  // (66 + 36 = 102).
  box->GetComponent<engine::RectTransform>()->SetOffsets({20, 20}, {-20, -110});
  manager->container = ui::MakeScrollList(box, "Challenges", {}, ThemeRow);

  // The editor, on the same object, over the list.
  auto* editor = root->AddComponent<ThemeEditUI>();
  engine::Node* editFace = ui::Panel(root, "Editor", {0.5f, 0.5f}, {760, 440});
  editor->panel = editFace->Parent();
  ui::Label(ui::Pinned(editFace, "Heading", {0.5f, 1.0f}, {700, 60}, {0, -28}), "Desafío", ui::TextRole::Heading);
  // Makes one editor line at height `y`: a caption, a boxed value and a button that runs `change`.
  // It returns the value's text, which the caller stores for Refresh to write to.
  auto field = [&](const std::string& name, const std::string& caption, float y, void (ThemeEditUI::*change)()) {
    ui::Label(ui::Pinned(editFace, name + "Caption", {0.0f, 1.0f}, {160, 64}, {40, y}), caption, ui::TextRole::Body,
              engine::TextAnchor::MiddleLeft);
    engine::Node* valueBox = ui::Pinned(editFace, name, {0.0f, 1.0f}, {420, 64}, {200, y});
    ui::Flat(valueBox, {ui::Kit::For(parent->GetEngine()).GetTheme().field, 18.0f});
    engine::Text* value = ui::Label(valueBox, "", ui::TextRole::Body);
    ui::Button* change_ = ui::MakeButton(editFace, name + "Change", ui::ButtonSpec().Icon("icons/edit").Round()
                                                                        .Toned(ui::Tone::Secondary).At({1.0f, 1.0f}, {-30, y}));
    engine::Ref<ThemeEditUI> ref(editor);
    // `ref` and `change` are captured by value because the helper's locals are gone by the time
    // the button is tapped.
    change_->onClick.AddListener([ref, change] {
      if (ThemeEditUI* e = ref.Get()) (e->*change)();
    });
    return value;
  };
  editor->title = field("Title", "Título", -110, &ThemeEditUI::OnChangeTitle);
  // The lines are 64 high and start 90 apart, which leaves a gap of 26 between them.
  editor->videoID = field("Video", "Video", -200, &ThemeEditUI::OnChangeVideoID);
  editor->saveButton = ui::MakeButton(editFace, "Save", ui::ButtonSpec().Text("Guardar").Icon("icons/ok")
                                                            .Toned(ui::Tone::Confirm).Sized({240, 80})
                                                            .At({0.5f, 0.0f}, {-140, 36}).Sounds(ui::Sound::Ok));
  OnClick(editor->saveButton.Get(), editor, [](ThemeEditUI& e) { e.Save(); });
  ui::Button* cancel = ui::MakeButton(editFace, "Cancel", ui::ButtonSpec().Text("Cerrar").Toned(ui::Tone::Neutral)
                                                              .Sized({200, 80}).At({0.5f, 0.0f}, {140, 36})
                                                              .Sounds(ui::Sound::Cancel));
  OnClick(cancel, editor, [](ThemeEditUI& e) { e.Close(); });
  // Hidden here as well as in ThemeEditUI::Start, so the editor does not show before Start has
  // run.
  editor->panel->SetActive(false);
  // ThemesUIManager::Clicked reaches the editor through this reference; without it, taps on edit
  // or on the "add" row would do nothing.
  manager->themeEditUI = editor;
  return manager;
}
