/*
 * Runs the controls around a playing story: title, author, likes, and the rename, edit, delete and
 * back actions. BuildPlayerScreen makes the nodes and ties the buttons to the component; Start
 * then chooses between the owner's and the visitor's controls and asks for the author's name and
 * the like count. The screen keeps the film it started with in shown_, while deleting works on the
 * store's current film. Answers can come late, so callbacks hold a Ref that turns null with the
 * screen, and those for names and likes also check that the same film is still shown.
 */
#include "playback/player_screen.h"

#include "app/data.h"
#include "app/events.h"
#include "backend/backend_client.h"
#include "backend/cache.h"
#include "backend/user_data.h"
#include "community/themes_manager.h"
#include "editor/film_panel.h"
#include "editor/player_zoom.h"
#include "editor/scenario.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_layout_group.h"
#include "engine/ui_text.h"
#include "ui/kit.h"

namespace {

// These helpers walk from the app data afresh on each call and give null when a link is missing,
// so callers test one pointer and not the whole chain.
Data* App() { return Data::Instance(); }
ScenesData* Films() { return App() ? App()->scenesData : nullptr; }
UserData* User() { return App() ? App()->userData : nullptr; }
FirebaseAuthManager* Client() { return App() ? App()->firebaseAuthManager : nullptr; }
bool Logged() { return User() && User()->IsLogged(); }

// Accepts null, so a screen built without one of the optional nodes still works.
void Show(engine::Node* node, bool on) {
  if (node) node->SetActive(on);
}

}  // namespace

// Returns a shared pointer, so the film stays alive for this screen even after the store lets go
// of it, as OnDeleted makes it do.
std::shared_ptr<ScenesData::FilmData> PlayerScreen::Film() const {
  const ScenesData* films = Films();
  return films ? films->currentFilmData : nullptr;
}

// The builder's fields must be filled by now. Without a current film the visitor's controls are
// shown and the labels keep the text they were built with.
void PlayerScreen::Start() {
  Events::OnGetUserName.Add(this, &PlayerScreen::OnGetUserName);
  // Lets OnDestroy skip the removal for a screen that was destroyed before it started.
  subscribed_ = true;
  shown_ = Film();
  const UserData* user = User();
  const bool admin = user && user->isAdmin;
  if (shown_ && shown_->IsMyStory()) {
    isMine = true;
    Show(othersStory, false);
    Show(myStory, true);
    // Owners have a delete button among their own controls, so the admin one is for other people's
    // stories only.
    Show(deleteForAdmins, false);
  } else {
    isMine = false;
    Show(deleteForAdmins, admin);
    Show(myStory, false);
    Show(othersStory, true);
  }
  const ScenesData* films = Films();
  // Without a user or a film store the story counts as not liked, which leaves the like button
  // visible.
  SetLikes(user && films && user->isLiked(films->currentFDataID));
  if (!shown_) return;
  if (engine::Text* t = storyField.Get()) t->text = shown_->name;
  if (engine::Text* t = username.Get()) {
    // For the owner's story the name comes from the user's record, otherwise from the film. A film
    // without a name shows blank until the cache answers the request below.
    if (isMine && user) t->text = user->userDataInDatabase.username;
    else if (shown_->username) t->text = *shown_->username;
    else t->text = "";
  }
  // Asked only when the film carries an author id but no name.
  if (!isMine && !shown_->username && shown_->userID && !shown_->userID->empty()) {
    if (Cache* cache = App() ? App()->cache : nullptr) {
      engine::Ref<PlayerScreen> self(this);
      // Captured so the answer can be matched to the film it was requested for.
      auto film = shown_;
      cache->GetUserName(*shown_->userID, [self, film](const std::string& name) {
        if (!self || !self->Shows(film)) return;
        if (engine::Text* t = self->username.Get()) t->text = name;
      });
    }
  }
  // Shows the stored count at once; the server's answer replaces it later.
  ShowLikes();
  // A story kept only on the device is in no challenge: the server holds no count for it.
  FirebaseAuthManager* client = shown_->themeId.empty() ? nullptr : Client();
  if (client) {
    engine::Ref<PlayerScreen> self(this);
    auto film = shown_;
    client->UpdateLikeFilmDataFromServer(shown_->themeId, shown_->id, [self, film](int likes) {
      if (self && self->Shows(film)) self->UpdateLikes(likes);
    });
  }
}

void PlayerScreen::OnDestroy() {
  if (!subscribed_) return;
  Events::OnGetUserName.Remove(this, &PlayerScreen::OnGetUserName);
  subscribed_ = false;
}

void PlayerScreen::OnGetUserName(const std::string&) {
  // The event names nobody: the name shown is the one the cache now holds for this film's
  // author, so a late answer for another story's author changes nothing.
  if (!shown_ || isMine || !shown_->userID) return;
  const Cache* cache = App() ? App()->cache : nullptr;
  if (!cache) return;
  // Ends at the first entry with the author's id; if there is none the label keeps its text.
  for (const auto& u : cache->users)
    if (u.userId == *shown_->userID) {
      if (engine::Text* t = username.Get()) t->text = u.username;
      return;
    }
}

// Exactly one of the two is visible: true shows the "liked" badge, false the button for giving a
// like.
void PlayerScreen::SetLikes(bool isReady) {
  Show(likesReady, isReady);
  Show(likesOn, !isReady);
}

void PlayerScreen::ShowLikes() {
  if (engine::Text* t = likesField.Get()) t->text = shown_ ? std::to_string(shown_->likes) : "0";
}

void PlayerScreen::UpdateLikes(int likes) {
  if (!shown_) return;
  // Stored before sorting, so a list that holds this record is ordered by the new count.
  shown_->likes = likes;
  ShowLikes();
  ScenesData* films = Films();
  const ThemesManager* themes = App() ? App()->themesManager : nullptr;
  if (!films) return;
  // Sorted in the order the themes manager is showing, or best first when there is no manager.
  films->SortThemeFilmsDataByLikes(themes ? themes->showType : ShowType::BEST);
  // The user's own list needs sorting only when the story is in it.
  if (isMine) films->SortUserFilmsDataByLikes();
}

// Without a login this only offers registration. The like is not remembered, so after logging in
// it has to be tapped again.
void PlayerScreen::OnLike() {
  if (!Logged()) {
    engine::Ref<PlayerScreen> self(this);
    Events::OnConfirmationSignal.Invoke("Para poder dar LIKES tenés que estar registrado. Querés?", [self](bool ok) {
      if (self) self->OnRegisterConfirm(ok);
    });
    return;
  }
  Events::OnUiSfx.Invoke(UiSfxType::LIKE);
  FirebaseAuthManager* client = Client();
  if (!client || !shown_) return;
  engine::Ref<PlayerScreen> self(this);
  auto film = shown_;
  // The same request Start makes, but the answer goes to AddLikes, which also records the like for
  // this user.
  client->UpdateLikeFilmDataFromServer(shown_->themeId, shown_->id, [self, film](int likes) {
    if (self && self->Shows(film)) self->AddLikes(likes);
  });
}

// The argument is the new total and not an increment: with 7 shown and an answer of 8, the count
// becomes 8, not 15.
void PlayerScreen::AddLikes(int likes) {
  if (!shown_) return;
  shown_->likes = likes;
  UserData* user = User();
  // The button gives way to the badge only if the user's record reports the like as taken.
  if (user && user->OnLike(shown_->id)) SetLikes(true);
  ShowLikes();
  ScenesData* films = Films();
  const ThemesManager* themes = App() ? App()->themesManager : nullptr;
  // The user's own list is left alone, since the like button is shown only on other people's
  // stories.
  if (films) films->SortThemeFilmsDataByLikes(themes ? themes->showType : ShowType::BEST);
}

void PlayerScreen::OnRegisterConfirm(bool ok) {
  if (!ok) return;
  if (Data* app = App()) app->LoadLevel("Login");
}

void PlayerScreen::EditTitle() {
  engine::Ref<PlayerScreen> self(this);
  // Passed along so the input field opens with the present title.
  const std::string current = storyField ? storyField->text : std::string();
  Events::OnInputFieldAction.Invoke("Nombre de la historia", current, [self](const std::string& name) {
    if (self) self->EditName(name);
  });
}

// Renaming leads on into the film maker. The name goes to the store first, because Edit leaves
// this screen.
void PlayerScreen::EditName(const std::string& newName) {
  if (ScenesData* films = Films()) films->UpdateCurrentName(newName);
  Edit();
}

void PlayerScreen::Edit() {
  if (Data* app = App()) app->LoadLevel("Game");
}

// Returns to the list the story was opened from: the Mirel list if that was the menu's state,
// otherwise the user's own stories or everybody's, depending on isMine.
void PlayerScreen::Back() {
  Events::OnUiSfx.Invoke(UiSfxType::CLICK);
  const Data* app = App();
  if (app && app->mainMenuState == Data::MainMenuStates::MIREL_LIKED)
    Events::ChangeMainState.Invoke(Data::MainMenuStates::MIREL_LIKED);
  else
    Events::ChangeMainState.Invoke(isMine ? Data::MainMenuStates::MY_SOTIRES : Data::MainMenuStates::ALL_STORIES);
}

// Shared by the owner's and the admin's delete buttons; nothing is removed until the question is
// answered with yes.
void PlayerScreen::Delete() {
  engine::Ref<PlayerScreen> self(this);
  Events::OnConfirmationSignal.Invoke("Confirmás que querés borrar esta historia?", [self](bool ok) {
    if (self) self->OnConfirm(ok);
  });
}

void PlayerScreen::OnConfirm(bool ok) {
  if (!ok) return;
  ScenesData* films = Films();
  if (!films || !films->currentFilmData) return;
  Events::OnLoading.Invoke(true);
  // Without a login the film can only be one kept on the device, so the store deletes it and no
  // server is asked.
  if (!Logged()) {
    films->DeleteLocalFilm();
    return;
  }
  FirebaseAuthManager* client = Client();
  if (!client) return;
  engine::Ref<PlayerScreen> self(this);
  client->DeleteFilm(*films->currentFilmData, [self](const std::string& filmId) {
    // If the screen has gone by the time the server answers, the film is still dropped from the
    // lists, but the menu is not moved.
    if (self) self->OnDeleted(filmId);
    else if (ScenesData* f = Films()) f->RemoveFD(filmId);
  });
}

void PlayerScreen::OnDeleted(const std::string& filmId) {
  if (ScenesData* films = Films()) {
    // The current film is released before its list entry is removed, so the store does not go on
    // pointing at a deleted story.
    films->currentFilmData.reset();
    films->RemoveFD(filmId);
  }
  Events::ChangeMainState.Invoke(Data::MainMenuStates::MY_SOTIRES);
}

// ------------------------------------------------------------------ builder

namespace {

// Makes a button whose handler reaches the screen through a Ref, so a click after the screen is
// destroyed does nothing. The function receives the live screen as a reference and needs no null
// check.
template <class F>
ui::Button* Action(engine::Node* parent, const std::string& name, const ui::ButtonSpec& spec, PlayerScreen* screen,
                   F fn) {
  ui::Button* b = ui::MakeButton(parent, name, spec);
  engine::Ref<PlayerScreen> ref(screen);
  b->onClick.AddListener([ref, fn] {
    if (PlayerScreen* s = ref.Get()) fn(*s);
  });
  return b;
}

}  // namespace

PlayerScreen* BuildPlayerScreen(engine::Engine& engine) {
  engine::Node* canvasNode = engine.CreateNode("PlayerScreen");
  canvasNode->AddComponent<engine::Canvas>()->sortingOrder = 10;
  // Added before the controls, because each Action needs the screen its handler will refer to.
  auto* screen = canvasNode->AddComponent<PlayerScreen>();
  // Holds everything that disappears in close-up, so the zoom can hide it as one node.
  engine::Node* controls = ui::Box(canvasNode, "Controls");
  screen->controls = controls;

  Action(controls, "Back", ui::ButtonSpec().Icon("icons/back").Round().Toned(ui::Tone::Neutral)
                               .At({0.0f, 1.0f}, {24, -24}).Sounds(ui::Sound::Click),
         screen, [](PlayerScreen& s) { s.Back(); });
  engine::Node* title = ui::Panel(controls, "TitleBar", {0.5f, 1.0f}, {640, 120}, {0, -20});
  screen->storyField = ui::Label(ui::Pinned(title, "Story", {0.5f, 1.0f}, {600, 56}, {0, -10}), "", ui::TextRole::Heading);
  screen->username = ui::Label(ui::Pinned(title, "Author", {0.5f, 0.0f}, {600, 40}, {0, 12}), "", ui::TextRole::Body);

  engine::Node* likes = ui::Panel(controls, "Likes", {1.0f, 1.0f}, {250, 110}, {-24, -20});
  ui::Icon(ui::Pinned(likes, "Heart", {0.0f, 0.5f}, {44, 44}, {28, 0}), "icons/like_filled");
  screen->likesField = ui::Label(ui::Pinned(likes, "Count", {0.0f, 0.5f}, {130, 50}, {90, 0}), "0", ui::TextRole::Heading);

  screen->othersStory = ui::Box(controls, "OthersStory");
  screen->likesOn = Action(screen->othersStory, "Like", ui::ButtonSpec().Text("¡Me gusta!").Icon("icons/like")
                                                             .Toned(ui::Tone::Danger).Sized({250, 80})
                                                             .At({1.0f, 1.0f}, {-24, -150}),
                           screen, [](PlayerScreen& s) { s.OnLike(); })
                        ->GetNode();
  // Same anchor, size and offset as the like button, so SetLikes swaps the two in place.
  engine::Node* ready = ui::Pinned(screen->othersStory, "Liked", {1.0f, 1.0f}, {250, 80}, {-24, -150});
  ui::Flat(ready, {ui::Kit::For(engine).GetTheme().accent, 36.0f});
  ui::Icon(ui::Pinned(ready, "Heart", {0.0f, 0.5f}, {44, 44}, {24, 0}), "icons/like_filled");
  ui::Label(ui::Pinned(ready, "Text", {0.0f, 0.5f}, {170, 60}, {76, 0}), "¡Te gusta!", ui::TextRole::Button);
  screen->likesReady = ready;
  // Shares its corner with the owner's Delete button. They do not collide, because Start shows
  // either othersStory or myStory.
  screen->deleteForAdmins = Action(screen->othersStory, "AdminDelete", ui::ButtonSpec().Icon("icons/delete").Round()
                                                                          .Toned(ui::Tone::Danger)
                                                                          .At({0.0f, 0.0f}, {24, 150}),
                                   screen, [](PlayerScreen& s) { s.Delete(); })
                                ->GetNode();

  screen->myStory = ui::Box(controls, "MyStory");
  Action(screen->myStory, "Rename", ui::ButtonSpec().Icon("icons/edit").Round().Toned(ui::Tone::Secondary)
                                        .At({0.0f, 0.0f}, {24, 350}).Sounds(ui::Sound::Open),
         screen, [](PlayerScreen& s) { s.EditTitle(); });
  Action(screen->myStory, "Edit", ui::ButtonSpec().Icon("icons/film").Round().Toned(ui::Tone::Primary)
                                      .At({0.0f, 0.0f}, {24, 250}).Sounds(ui::Sound::Click),
         screen, [](PlayerScreen& s) { s.Edit(); });
  Action(screen->myStory, "Delete", ui::ButtonSpec().Icon("icons/delete").Round().Toned(ui::Tone::Danger)
                                        .At({0.0f, 0.0f}, {24, 150}).Sounds(ui::Sound::Click),
         screen, [](PlayerScreen& s) { s.Delete(); });

  // The official account's badge, shown by the framing only in the full view.
  engine::Node* badgeFace = ui::Panel(canvasNode, "MirelLiked", {0.5f, 1.0f}, {380, 76}, {0, -152});
  // ui::Panel returns the inner face to put content on; the whole badge, which the zoom shows and
  // hides, is the face's parent.
  engine::Node* badge = badgeFace->Parent();
  ui::Icon(ui::Pinned(badgeFace, "Icon", {0.0f, 0.5f}, {56, 56}, {14, 0}), "icons/mirel_like");
  ui::Label(ui::Pinned(badgeFace, "Text", {0.0f, 0.5f}, {290, 56}, {78, 0}), "¡A Mirel le gustó!", ui::TextRole::Button);

  // The film maker's playback without its editing buttons: outside the film maker the panel
  // is always shown and play is always on.
  FilmPanel::Layout layout;
  layout.size = {600, 130};
  layout.position = {0, 16};
  layout.playX = 20;
  layout.stripX = 136;
  layout.stripY = 0;
  layout.counter = false;
  FilmPanel::Build(canvasNode, canvasNode, layout, false);

  // Close-up while the film plays, the full view with the controls when it stops.
  auto* zoom = canvasNode->AddComponent<PlayerZoom>();
  // The zoom gets both groups and the badge separately from the hide list, since which of them may
  // return in the full view depends on the story.
  zoom->others = screen->othersStory;
  zoom->myStory = screen->myStory;
  zoom->likedByMirel = badge;
  zoom->hideOnZoom = {controls};
  // The media overlay's export button, built before this overlay, steps aside in close-up too.
  if (engine::Node* exportButton = engine.FindRecursive("ExportVideoButton")) zoom->hideOnZoom.push_back(exportButton);
  // The camera is taken once, here, so the stage has to exist before this screen is built.
  if (const Scenario* stage = Scenario::Instance()) zoom->cam = stage->cam;
  return screen;
}
