/*
 * Builds the main menu, login and account scenes from the UI kit, and the menus laid over the film
 * maker. The builders create the nodes, add the components that run a screen, fill in their public
 * fields and tie the buttons to their methods. Register files three of them under scene names,
 * each preceded by the shared overlays. The links between components are made here through stored
 * functions that hold engine::Ref handles, so a call that comes after its target is destroyed does
 * nothing. AttachFilmMaker does this between the menus and the editor's panels, once both exist.
 */
#include "menus/menu_scenes.h"

#include "community/stories_ui.h"
#include "community/themes_ui.h"
#include "community/winners_ui.h"

#include "app/data.h"
#include "app/events.h"
#include "app/ui_manager.h"
#include "editor/film_maker_scene.h"
#include "editor/so_buttons.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene_manager.h"
#include "engine/ui_image.h"
#include "engine/ui_input_field.h"
#include "engine/ui_layout_group.h"
#include "engine/ui_text.h"
#include "film/scenes_data.h"
#include "community/themes_manager.h"
#include "menus/login_screens.h"
#include "menus/customizer_screen.h"
#include "menus/main_menu.h"
#include "menus/ui_ingame_main_menu.h"
#include "menus/ui_main_menu.h"
#include "menus/user_screen.h"
#include "ui/kit.h"

namespace {

// The round back button of a screen's top-left corner: back to the main menu.
void BackButton(engine::Node* canvas) {
  ui::MakeButton(canvas, "Back", ui::ButtonSpec().Icon("icons/back").Round().Toned(ui::Tone::Secondary)
                                     .At({0.0f, 1.0f}, {24, -24}).Sounds(ui::Sound::Click))
      ->onClick.AddListener([] {
        // Data is looked up at the tap rather than captured when the screen is built.
        if (Data* data = Data::Instance()) data->LoadLevel("MainMenu");
      });
}

// One input row: an icon and a field, `top` units below the top of `panel`.
engine::Node* Row(engine::Node* panel, const char* name, const char* icon, const char* hint, float top, bool password,
                  engine::Ref<engine::InputField>* field) {
  // The row's node is returned for LoginScreens to show and hide, while its field goes out through
  // the last parameter for RegisterScreen to read. The icon takes 64 units on the left and the
  // field 620 on the right, which leaves 16 of the 700 between them.
  engine::Node* row = ui::Pinned(panel, name, {0.5f, 1.0f}, {700, 80}, {0, -top});
  ui::Icon(ui::Pinned(row, "IconSlot", {0.0f, 0.5f}, {64, 64}, {0, 0}), icon);
  engine::InputField* f = ui::MakeTextField(row, "Field", {1.0f, 0.5f}, {620, 80}, hint, password);
  f->characterLimit = 64;
  *field = f;
  return row;
}

ui::Button* Link(engine::Node* parent, const char* name, const char* text) {
  return ui::MakeButton(parent, name, ui::ButtonSpec().Text(text).Toned(ui::Tone::Neutral).Role(ui::TextRole::Body)
                                          .Sized({0, 64}).Sounds(ui::Sound::Click));
}

// A form's send button, on a panel node of its own (shown with its form).
engine::Node* SendPanel(engine::Node* panel, const char* name, const char* text, ui::Tone tone) {
  // Hiding this node hides the button in it. The three forms' buttons share one place, 384 below
  // the panel's top, 16 under the last row's end at 288 + 80 = 368; this works because one form
  // shows at a time.
  engine::Node* holder = ui::Box(panel, name);
  ui::MakeButton(holder, "Send", ui::ButtonSpec().Text(text).Toned(tone).Sized({340, 0}).At({0.5f, 1.0f}, {0, -384}));
  return holder;
}

template <class T, class F>
void OnTap(engine::Node* holder, T* target, F call) {
  // Ties the button found at or under a node to a method of the target. The node must have a
  // button, since the search result is used unchecked. For the links the node is the button's own.
  engine::Ref<T> ref(target);
  holder->GetComponentInChildren<ui::Button>(true)->onClick.AddListener([ref, call] {
    if (ref) call(*ref.Get());
  });
}

}  // namespace

void MenuScenes::Register(engine::SceneManager& scenes, std::function<void(engine::Engine&)> overlays) {
  // Each builder keeps its own copy of the overlay function, because it runs when its scene is
  // loaded, long after this call has returned. An empty function is skipped.
  scenes.Register("MainMenu", [overlays](engine::Engine& e) {
    if (overlays) overlays(e);
    BuildMainMenu(e);
  });
  scenes.Register("Login", [overlays](engine::Engine& e) {
    if (overlays) overlays(e);
    BuildLogin(e);
  });
  scenes.Register("UserScreen", [overlays](engine::Engine& e) {
    if (overlays) overlays(e);
    BuildUserScreen(e);
  });
}

RegisterScreen* MenuScenes::BuildLogin(engine::Engine& engine) {
  engine::Node* canvas = ui::MakeScreen(engine, "Login", "Backgrounds/park");
  BackButton(canvas);
  engine::Node* panel = ui::Panel(canvas, "Form", {0.5f, 0.5f}, {860, 600}, {0, 50});
  // The components sit on the canvas, which no form switch hides, so they keep running whichever
  // rows and panels are shown.
  auto* screens = canvas->AddComponent<LoginScreens>();
  auto* form = canvas->AddComponent<RegisterScreen>();
  form->selectLastTheme = [] {
    // Looks the manager up when LoadGame calls it, not when the screen is built; without one, no
    // challenge is selected.
    if (Data* data = Data::Instance(); data && data->themesManager) data->themesManager->SelectLastTheme();
  };
  auto* keys = canvas->AddComponent<LoginKeys>();
  // The keyboard component needs both: the screens tell which form is visible, the form holds the
  // fields and sends.
  keys->screens = screens;
  keys->form = form;

  engine::Node* titleBox = ui::Pinned(panel, "Title", {0.5f, 1.0f}, {780, 96}, {0, -16});
  // The same text as ToRegister's, because the scene starts on the sign-up form without going
  // through Switch.
  screens->title = ui::Label(titleBox, "Completá tus datos para registrarte", ui::TextRole::Body);
  screens->title->bold = true;
  // The title ends at 16 + 96 = 112, where the first row begins. Rows are 80 high and 88 apart, so
  // 8 units separate them.
  screens->nombre = Row(panel, "nombre", "icons/user", "Nombre de usuario", 112, false, &form->usernameField);
  screens->email = Row(panel, "email", "icons/email", "Correo electrónico", 200, false, &form->emailField);
  screens->pass = Row(panel, "pass", "icons/password", "Contraseña", 288, true, &form->passField);

  screens->SignUp = SendPanel(panel, "SignUp", "¡Registrarme!", ui::Tone::Accent);
  screens->Login = SendPanel(panel, "Login", "Ingresar", ui::Tone::Confirm);
  screens->Reset = SendPanel(panel, "Reset", "Enviar", ui::Tone::Secondary);
  OnTap(screens->SignUp, form, [](RegisterScreen& f) { f.Register(); });
  OnTap(screens->Login, form, [](RegisterScreen& f) { f.Login(); });
  OnTap(screens->Reset, form, [](RegisterScreen& f) { f.Reset(); });
  // With the greeting and the sign-up link hidden further down, this makes the built state equal
  // to ToRegister's. LoginScreens::Start relies on that, as it changes nothing for a new user; a
  // change to the sign-up form has to be made in both places.
  screens->Login->SetActive(false);
  screens->Reset->SetActive(false);

  // Belongs to no form and is not among the nodes Start or Switch hides, so the message line is
  // there for each form and beside the greeting too.
  engine::Node* message = ui::Pinned(panel, "Message", {0.5f, 0.0f}, {800, 64}, {0, 18});
  form->error = ui::Label(message, "", ui::TextRole::Body);

  // A returning user first sees a greeting and one way on: signing in.
  screens->Ingresar = ui::Box(panel, "Ingresar");
  ui::Label(ui::Pinned(screens->Ingresar, "Hello", {0.5f, 1.0f}, {700, 120}, {0, -150}), "¡Hola de nuevo!",
            ui::TextRole::Heading);
  ui::MakeButton(screens->Ingresar, "ToLogin", ui::ButtonSpec().Text("Ingresar").Toned(ui::Tone::Confirm)
                                                   .Sized({340, 0}).At({0.5f, 1.0f}, {0, -300}));
  // The greeting's button sends nothing: it goes to the sign-in form, where the fields still have
  // to be filled in.
  OnTap(screens->Ingresar, screens, [](LoginScreens& s) { s.ToLogin(); });
  screens->Ingresar->SetActive(false);

  // The links shown sit side by side, centred under the form whichever two they are.
  engine::Node* links = ui::Pinned(canvas, "Links", {0.5f, 0.0f}, {10, 70}, {0, 20});
  auto* row = links->AddComponent<engine::LayoutGroup>();
  row->kind = engine::LayoutGroup::Kind::Horizontal;
  row->spacing = {24, 0};
  // Each form shows two of the three links, and their captions differ in length, so the row is
  // sized by its content and not by the 10 units given above.
  row->fitContent = true;
  ui::Button* toLogin = Link(links, "loginLink", "Ya tengo cuenta");
  ui::Button* toReset = Link(links, "resetLink", "Me olvidé la contraseña");
  ui::Button* toSignUp = Link(links, "signUpLink", "Crear una cuenta");
  // The buttons' own nodes are stored, so Switch shows or hides a whole link and the layout closes
  // the gap.
  screens->loginLink = toLogin->GetNode();
  screens->resetLink = toReset->GetNode();
  screens->signUpLink = toSignUp->GetNode();
  OnTap(screens->loginLink, screens, [](LoginScreens& s) { s.ToLogin(); });
  OnTap(screens->resetLink, screens, [](LoginScreens& s) { s.ToReset(); });
  OnTap(screens->signUpLink, screens, [](LoginScreens& s) { s.ToRegister(); });
  screens->signUpLink->SetActive(false);
  return form;
}

UserScreen* MenuScenes::BuildUserScreen(engine::Engine& engine) {
  engine::Node* canvas = ui::MakeScreen(engine, "UserScreen", "Backgrounds/park");
  BackButton(canvas);
  engine::Node* panel = ui::Panel(canvas, "Account", {0.5f, 0.5f}, {700, 520});
  auto* screen = canvas->AddComponent<UserScreen>();
  ui::Icon(ui::Pinned(panel, "Picture", {0.5f, 1.0f}, {120, 120}, {0, -28}), "icons/user");
  // Name and mail are built empty; the component holds their labels so the texts can be set later.
  screen->usernameField = ui::Label(ui::Pinned(panel, "Name", {0.5f, 1.0f}, {640, 70}, {0, -160}), "", ui::TextRole::Heading);
  screen->mailField = ui::Label(ui::Pinned(panel, "Mail", {0.5f, 1.0f}, {640, 50}, {0, -230}), "", ui::TextRole::Body);
  screen->member = ui::Pinned(panel, "Member", {0.5f, 1.0f}, {360, 56}, {0, -290});
  // The badge only informs, so its background does not catch taps.
  ui::Flat(screen->member, {ui::Kit::For(engine).GetTheme().confirm, 28})->raycastTarget = false;
  ui::Label(screen->member, "Cuenta conectada", ui::TextRole::Caption)->color = {1, 1, 1, 1};
  ui::Button* out = ui::MakeButton(panel, "SignOut", ui::ButtonSpec().Text("Salir").Icon("icons/logout")
                                                         .Toned(ui::Tone::Danger).At({0.5f, 0.0f}, {0, 28}));
  // The listener keeps a handle, so a tap after the screen is destroyed does nothing.
  engine::Ref<UserScreen> ref(screen);
  out->onClick.AddListener([ref] {
    if (ref) ref->SignOut();
  });
  return screen;
}

namespace {

// One of the community's panels, opened and closed by the main menu.
template <class P>
MainMenu::Panel PanelOf(P* panel) {
  // Adapts a panel to the main menu's open and close pair, so MainMenu needs no knowledge of the
  // panel types. Any type with Init and SetOff fits. The handle makes both functions do nothing
  // once the panel is destroyed.
  engine::Ref<P> ref(panel);
  MainMenu::Panel p;
  p.open = [ref] {
    if (ref) ref->Init();
  };
  p.close = [ref] {
    if (ref) ref->SetOff();
  };
  return p;
}

// A round icon button with its caption under it, along the bottom bar.
ui::Button* BarButton(engine::Node* bar, const char* name, const char* icon, const char* caption, ui::Tone tone,
                      float x) {
  // The slot is placed by its distance from the bar's centre. The button hangs from the slot's top
  // and the caption stands at its bottom, so the two move together when x changes.
  engine::Node* slot = ui::Pinned(bar, name, {0.5f, 0.0f}, {150, 150}, {x, 8});
  ui::Button* b = ui::MakeButton(slot, "Button", ui::ButtonSpec().Icon(icon).Round().Toned(tone).At({0.5f, 1.0f}));
  engine::Node* pill = ui::Pinned(slot, "Caption", {0.5f, 0.0f}, {176, 40});
  // The caption's background lets taps through instead of catching those meant for the button.
  ui::Flat(pill, {ui::Kit::For(bar->GetEngine()).GetTheme().paper, 20})->raycastTarget = false;
  engine::Text* text = ui::Label(pill, caption, ui::TextRole::Caption);
  text->bold = true;
  text->color = ui::Kit::For(bar->GetEngine()).GetTheme().ink;
  return b;
}

template <class F>
void Bind(ui::Button* b, MainMenu* menu, F call) {
  // Does for a button at hand what OnTap does for a node, with the main menu as the target.
  engine::Ref<MainMenu> ref(menu);
  b->onClick.AddListener([ref, call] {
    if (ref) call(*ref.Get());
  });
}

}  // namespace

MainMenu* MenuScenes::BuildMainMenu(engine::Engine& engine) {
  const ui::Theme& theme = ui::Kit::For(engine).GetTheme();
  engine::Node* canvas = ui::MakeScreen(engine, "MainMenu", "Backgrounds/park");
  // The menu sits on the canvas, outside the boxes it hides, and the rest of this function fills
  // in its fields and functions.
  auto* menu = canvas->AddComponent<MainMenu>();

  engine::Node* logoBox = ui::Pinned(canvas, "Logo", {0.5f, 1.0f}, {420, 140}, {0, -6});
  ui::Icon(logoBox, "ui/logo");

  // The main panel: the challenge's video, or its error sign.
  engine::Node* videoBox = ui::Pinned(canvas, "Video", {0.5f, 0.5f}, {760, 400}, {0, 10});
  engine::Node* video = ui::Raised(videoBox, {theme.neutral, 28})->GetNode();
  ui::Icon(ui::Pinned(video, "PlayIcon", {0.5f, 0.5f}, {120, 120}), "icons/video");
  // Lies inside the video's box, so it disappears with the video even while an error is set.
  menu->videoError = ui::Box(video, "VideoError");
  ui::Flat(menu->videoError, {theme.paper, 28});
  ui::Icon(ui::Pinned(menu->videoError, "Warning", {0.5f, 0.6f}, {110, 110}), "icons/warning");
  ui::Label(ui::Pinned(menu->videoError, "Text", {0.5f, 0.25f}, {700, 60}), "No pudimos mostrar el video del desafío",
            ui::TextRole::Body);
  // Hidden until OnVideoError asks for it.
  menu->videoError->SetActive(false);

  // The story lists and the challenges (each hidden until its state opens it).
  auto close = [](auto* panel) {
    // Returns the panel it has closed, so the call can be nested in PanelOf. The auto parameter
    // keeps the concrete type, which PanelOf needs to find Init and SetOff.
    panel->SetOff();
    return panel;
  };
  // Kept in a variable, unlike the other lists, because the add button below needs it as well.
  MyStoriesUI* mine = close(BuildMyStoriesPanel(canvas));
  menu->myStories = PanelOf(mine);
  menu->usersStories = PanelOf(close(BuildUsersStoriesPanel(canvas)));
  menu->themesUIManager = PanelOf(close(BuildThemesPanel(canvas)));
  menu->mirelLikedStories = PanelOf(close(BuildMirelFavouritesPanel(canvas)));
  menu->loadChallengeStories = [] {
    // Asks for page 0, so each tap on the stories button starts from the first page of the list.
    if (Data* data = Data::Instance(); data && data->scenesData) data->scenesData->LoadThemeFilmMetadataFromServer(0);
  };
  menu->loadFavourites = [] {
    if (Data* data = Data::Instance(); data && data->scenesData) data->scenesData->LoadMirelLikeFilmMetadataFromServer();
  };
  // The winners stand beside the video; they follow the menu's state themselves.
  BuildWinnersPanel(canvas);
  // Playing and pausing here mean showing and hiding the whole box, error sign included. That is
  // how the video gives way to a list when the state changes.
  menu->playVideo = [videoBox] { videoBox->SetActive(true); };
  menu->pauseVideo = [videoBox] { videoBox->SetActive(false); };

  engine::Node* bar = ui::Box(canvas, "Bar");
  // The four buttons stand 220 apart, at -330, -110, 110 and 330, which centres the group. With
  // captions 176 wide, 44 units stay free between neighbours; a fifth button needs new positions
  // for all.
  Bind(BarButton(bar, "WatchVideo", "icons/video", "Desafío", ui::Tone::Danger, -330), menu, [](MainMenu& m) { m.WatchVideo(); });
  Bind(BarButton(bar, "UsersStories", "icons/stories", "Historias", ui::Tone::Secondary, -110), menu, [](MainMenu& m) { m.UsersStories(); });
  Bind(BarButton(bar, "MyStories", "icons/film", "Mis historias", ui::Tone::Confirm, 110), menu, [](MainMenu& m) { m.MyStories(); });
  Bind(BarButton(bar, "Favourites", "icons/mirel_like", "Favoritas", ui::Tone::Accent, 330), menu, [](MainMenu& m) { m.FavouritesClicked(); });

  // A new story, the my-stories list's way: named first, then the film maker on an empty film.
  ui::Button* add = ui::MakeButton(canvas, "Add", ui::ButtonSpec().Icon("icons/add").Round().Toned(ui::Tone::Primary)
                                                      .Sized({0, 120}).At({1.0f, 0.0f}, {-28, 28}).Sounds(ui::Sound::Ok));
  engine::Ref<MyStoriesUI> mineRef(mine);
  // The handle is to the list and not to the menu, because naming and starting a new story is the
  // list's work.
  add->onClick.AddListener([mineRef] {
    if (mineRef) mineRef->AddNewStory();
  });
  // Given to the menu because ChangeMainState hides this button while the video is shown.
  menu->addButton = add->GetNode();

  BuildHamburgerButton(canvas);
  BuildSideMenu(canvas);
  return menu;
}

void MenuScenes::BuildFilmMakerMenus(engine::Engine& engine) {
  engine::Node* canvas = engine.CreateNode("FilmMakerMenus");
  canvas->AddComponent<engine::Canvas>()->sortingOrder = 50;  // above the editor, below the overlays
  // Gets the engine and not the canvas made above, since the customizer brings a canvas of its
  // own.
  UICustomizer* customizer = CustomizerScreen::Build(engine);
  UIMainMenu* menu = BuildUIMainMenu(canvas);
  UIIngameMainMenu* ingame = BuildIngameMainMenu(canvas);
  BuildHamburgerButton(canvas);
  BuildSideMenu(canvas);
  // The film maker's panels must exist by now. If none are found, the menus are still built but
  // stay unconnected to the editor.
  if (auto* panels = engine.FindComponent<FilmMakerPanels>(true)) {
    AttachFilmMaker(*menu, *ingame, *panels);
    CustomizerScreen::Attach(*panels, *customizer);
  }
}

void MenuScenes::AttachFilmMaker(UIMainMenu& menu, UIIngameMainMenu& ingame, FilmMakerPanels& panels) {
  using A = MenuData::MenuActions;
  // These handles are copied into the functions below, which are stored in objects that may
  // outlive the menu or the panels.
  engine::Ref<FilmMakerPanels> p(&panels);
  engine::Ref<UIMainMenu> m(&menu);
  menu.resetPanels = [p] {
    if (p) p->ResetPanels();
  };
  menu.openAvatars = [p] {
    if (p) p->OpenAvatars();
  };
  menu.openObjects = [p] {
    if (p) p->OpenObjects();
  };
  menu.openBackgrounds = [p] {
    if (p) p->OpenBackgrounds();
  };
  menu.editSelectedAvatar = [p](A action) {
    if (!p) return;
    // Only these three actions edit an avatar; others fall through without effect. Actions and
    // expressions share one panel, opened with a different type.
    if (action == A::CUSTOMIZER) p->OpenCustomizer();
    if (action == A::ACTIONS) p->OpenActions(UIActions::types::ACTIONS);
    if (action == A::EXPRESSIONS) p->OpenActions(UIActions::types::EXPRESSIONS);
  };
  // While the film panel is open the menu shows only its close button, at the panel's left end.
  engine::Ref<engine::RectTransform> bar(menu.container ? menu.container->GetComponent<engine::RectTransform>() : nullptr);
  menu.showFilmPanel = [p, bar](bool on) {
    // Moves the menu between the bottom centre and the bottom left corner. Its current size is
    // passed back in, so only the anchor and the offset change. The handle is empty if the menu
    // has no container, and the panel is then switched all the same.
    if (engine::RectTransform* rt = bar.Get()) {
      if (on) rt->Pin({0.0f, 0.0f}, rt->sizeDelta, {24, 35});
      else rt->Pin({0.5f, 0.0f}, rt->sizeDelta, {0, 12});
    }
    if (p) p->SetFilmPanel(on);
  };
  // The opposite direction: here the panels call the menu, so that it can close together with
  // them.
  panels.closeAll = [m] {
    if (m) m->CloseAll();
  };
  ingame.openFilmList = [p] {
    if (p) p->OpenStories();
  };
  // The object buttons are optional; without them the rest of the wiring still holds.
  if (auto* edit = panels.GetEngine().FindComponent<SOButtons>(true))
    edit->editAvatar = [m](SOButtons::Edit what) {
      if (!m) return;
      // Translates the object buttons' own edit kinds into menu actions. Whatever is neither
      // CUSTOMIZER nor ACTIONS counts as EXPRESSIONS, so a new kind needs its own branch here.
      m->EditAvatar(what == SOButtons::Edit::CUSTOMIZER ? A::CUSTOMIZER
                    : what == SOButtons::Edit::ACTIONS  ? A::ACTIONS
                                                        : A::EXPRESSIONS);
    };
  if (UIManager* ui = UIManager::Instance()) ui->mainMenu = &menu;
}

void MenuScenes::BuildHamburgerButton(engine::Node* canvas) {
  ui::Button* b = ui::MakeButton(canvas, "Hamburger", ui::ButtonSpec().Icon("icons/menu").Round().Toned(ui::Tone::Primary)
                                                          .At({0.0f, 1.0f}, {24, -24}));
  // The component lives on the button's own node. The main menu and the film maker share this
  // builder, and OnClicked tells them apart by the current scene's name.
  auto* hamburger = b->GetNode()->AddComponent<HamburgerButton>();
  engine::Ref<HamburgerButton> ref(hamburger);
  b->onClick.AddListener([ref] {
    if (ref) ref->OnClicked();
  });
}

void MenuScenes::BuildSideMenu(engine::Node* canvas) {
  const ui::Theme& theme = ui::Kit::For(canvas->GetEngine()).GetTheme();
  engine::Node* root = ui::Backdrop(canvas, "SideMenu");
  auto* side = root->AddComponent<MenuHamburguer>();
  // The backdrop carries the component and is also the panel it hides. It is built visible, and
  // MenuHamburguer::Start switches it off.
  side->panel = root;
  engine::Node* holder = ui::Pinned(root, "Panel", {0.0f, 0.5f}, {420, 700});
  engine::Node* panel = ui::Raised(holder, {theme.paper, 28})->GetNode();
  engine::Ref<MenuHamburguer> ref(side);
  // The entries differ in look, height and action, so this builds one and returns its button. Tops
  // run from 120 to 450 in steps of 110.
  auto entry = [&](const char* name, const char* icon, const char* text, ui::Tone tone, float top, auto call) {
    ui::Button* b = ui::MakeButton(panel, name, ui::ButtonSpec().Text(text).Icon(icon).Toned(tone).Sized({360, 0})
                                                    .At({0.5f, 1.0f}, {0, -top}).Sounds(ui::Sound::Click));
    // The lambda around this captures by reference, which holds only while the menu is being
    // built. The listener runs later and therefore copies the handle and the action.
    b->onClick.AddListener([ref, call] {
      if (ref) call(*ref.Get());
    });
    return b;
  };
  // The three nodes are kept because OnHamburgerButtonClicked switches them on again at each
  // opening.
  side->mainMenu = entry("MainMenu", "icons/home", "Inicio", ui::Tone::Secondary, 120, [](MenuHamburguer& m) { m.MainMenu(); })->GetNode();
  side->allStories = entry("AllStories", "icons/challenges", "Desafíos", ui::Tone::Danger, 230, [](MenuHamburguer& m) { m.AllStories(); })->GetNode();
  side->myStories = entry("MyStories", "icons/film", "Mis historias", ui::Tone::Confirm, 340, [](MenuHamburguer& m) { m.MyStories(); })->GetNode();
  ui::Button* account = entry("Register", "icons/user", MenuHamburguer::kRegisterText, ui::Tone::Accent, 450,
                              [](MenuHamburguer& m) { m.Register(); });
  side->registerEntry = account->GetNode();
  // The caption given above is only the first one: each opening rewrites this label with the
  // user's name or the invitation to register.
  side->registerButtonField = account->GetLabel();
  ui::MakeButton(panel, "Close", ui::ButtonSpec().Icon("icons/close").Round().Toned(ui::Tone::Neutral)
                                     .Sized({0, theme.smallButtonHeight}).At({1.0f, 1.0f}, {-16, -16}))
      ->onClick.AddListener([ref] {
        // Closes the menu without changing the state, unlike the entries for home, challenges and
        // stories.
        if (ref) ref->SetOff();
      });
}
