#include "menus/menu_scenes.h"

#include "app/data.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene_manager.h"
#include "engine/ui_image.h"
#include "engine/ui_input_field.h"
#include "engine/ui_layout_group.h"
#include "engine/ui_text.h"
#include "menus/login_screens.h"
#include "menus/user_screen.h"
#include "ui/kit.h"

namespace {

// The round back button of a screen's top-left corner: back to the main menu.
void BackButton(engine::Node* canvas) {
  ui::MakeButton(canvas, "Back", ui::ButtonSpec().Icon("icons/back").Round().Toned(ui::Tone::Secondary)
                                     .At({0.0f, 1.0f}, {24, -24}).Sounds(ui::Sound::Click))
      ->onClick.AddListener([] {
        if (Data* data = Data::Instance()) data->LoadLevel("MainMenu");
      });
}

// One input row: an icon and a field, `top` units below the top of `panel`.
engine::Node* Row(engine::Node* panel, const char* name, const char* icon, const char* hint, float top, bool password,
                  engine::Ref<engine::InputField>* field) {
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
  engine::Node* holder = ui::Box(panel, name);
  ui::MakeButton(holder, "Send", ui::ButtonSpec().Text(text).Toned(tone).Sized({340, 0}).At({0.5f, 1.0f}, {0, -384}));
  return holder;
}

template <class T, class F>
void OnTap(engine::Node* holder, T* target, F call) {
  engine::Ref<T> ref(target);
  holder->GetComponentInChildren<ui::Button>(true)->onClick.AddListener([ref, call] {
    if (ref) call(*ref.Get());
  });
}

}  // namespace

void MenuScenes::Register(engine::SceneManager& scenes, std::function<void(engine::Engine&)> overlays) {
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
  auto* screens = canvas->AddComponent<LoginScreens>();
  auto* form = canvas->AddComponent<RegisterScreen>();
  auto* keys = canvas->AddComponent<LoginKeys>();
  keys->screens = screens;
  keys->form = form;

  engine::Node* titleBox = ui::Pinned(panel, "Title", {0.5f, 1.0f}, {780, 96}, {0, -16});
  screens->title = ui::Label(titleBox, "Completá tus datos para registrarte", ui::TextRole::Body);
  screens->title->bold = true;
  screens->nombre = Row(panel, "nombre", "icons/user", "Nombre de usuario", 112, false, &form->usernameField);
  screens->email = Row(panel, "email", "icons/email", "Correo electrónico", 200, false, &form->emailField);
  screens->pass = Row(panel, "pass", "icons/password", "Contraseña", 288, true, &form->passField);

  screens->SignUp = SendPanel(panel, "SignUp", "¡Registrarme!", ui::Tone::Accent);
  screens->Login = SendPanel(panel, "Login", "Ingresar", ui::Tone::Confirm);
  screens->Reset = SendPanel(panel, "Reset", "Enviar", ui::Tone::Secondary);
  OnTap(screens->SignUp, form, [](RegisterScreen& f) { f.Register(); });
  OnTap(screens->Login, form, [](RegisterScreen& f) { f.Login(); });
  OnTap(screens->Reset, form, [](RegisterScreen& f) { f.Reset(); });
  screens->Login->SetActive(false);
  screens->Reset->SetActive(false);

  engine::Node* message = ui::Pinned(panel, "Message", {0.5f, 0.0f}, {800, 64}, {0, 18});
  form->error = ui::Label(message, "", ui::TextRole::Body);

  // A returning user first sees a greeting and one way on: signing in.
  screens->Ingresar = ui::Box(panel, "Ingresar");
  ui::Label(ui::Pinned(screens->Ingresar, "Hello", {0.5f, 1.0f}, {700, 120}, {0, -150}), "¡Hola de nuevo!",
            ui::TextRole::Heading);
  ui::MakeButton(screens->Ingresar, "ToLogin", ui::ButtonSpec().Text("Ingresar").Toned(ui::Tone::Confirm)
                                                   .Sized({340, 0}).At({0.5f, 1.0f}, {0, -300}));
  OnTap(screens->Ingresar, screens, [](LoginScreens& s) { s.ToLogin(); });
  screens->Ingresar->SetActive(false);

  // The links shown sit side by side, centred under the form whichever two they are.
  engine::Node* links = ui::Pinned(canvas, "Links", {0.5f, 0.0f}, {10, 70}, {0, 20});
  auto* row = links->AddComponent<engine::LayoutGroup>();
  row->kind = engine::LayoutGroup::Kind::Horizontal;
  row->spacing = {24, 0};
  row->fitContent = true;
  ui::Button* toLogin = Link(links, "loginLink", "Ya tengo cuenta");
  ui::Button* toReset = Link(links, "resetLink", "Me olvidé la contraseña");
  ui::Button* toSignUp = Link(links, "signUpLink", "Crear una cuenta");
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
  screen->usernameField = ui::Label(ui::Pinned(panel, "Name", {0.5f, 1.0f}, {640, 70}, {0, -160}), "", ui::TextRole::Heading);
  screen->mailField = ui::Label(ui::Pinned(panel, "Mail", {0.5f, 1.0f}, {640, 50}, {0, -230}), "", ui::TextRole::Body);
  screen->member = ui::Pinned(panel, "Member", {0.5f, 1.0f}, {360, 56}, {0, -290});
  ui::Flat(screen->member, {ui::Kit::For(engine).GetTheme().confirm, 28})->raycastTarget = false;
  ui::Label(screen->member, "Cuenta conectada", ui::TextRole::Caption)->color = {1, 1, 1, 1};
  ui::Button* out = ui::MakeButton(panel, "SignOut", ui::ButtonSpec().Text("Salir").Icon("icons/logout")
                                                         .Toned(ui::Tone::Danger).At({0.5f, 0.0f}, {0, 28}));
  engine::Ref<UserScreen> ref(screen);
  out->onClick.AddListener([ref] {
    if (ref) ref->SignOut();
  });
  return screen;
}
