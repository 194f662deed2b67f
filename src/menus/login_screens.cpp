/*
 * Runs the sign-up, sign-in and password-reset forms over one shared set of input rows.
 * LoginScreens shows the nodes a form needs and empties the fields through the ResetRegisterFields
 * event, which RegisterScreen hears. RegisterScreen hands the typed text to the backend client,
 * checking it first for a sign-up, and learns the outcome from an event. A successful sign-up or
 * sign-in starts a delayed LoadGame, which a new send cancels. LoginKeys calls the same send
 * methods from the keyboard, choosing by the send panel that is visible.
 */
#include "menus/login_screens.h"

#include <SDL.h>

#include <vector>

#include "app/data.h"
#include "app/events.h"
#include "backend/backend_client.h"
#include "backend/user_data.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/ui_event_system.h"
#include "engine/ui_input_field.h"
#include "engine/ui_text.h"
#include "platform/settings_store.h"

namespace {

void Show(engine::Node* n, bool on) {
  if (n) n->SetActive(on);
}

// The user name stored on the device, or empty.
std::string StoredUserName() {
  // Loaded user data wins over the device store, even when its name is empty; the store is asked
  // only while there is no userData.
  Data* data = Data::Instance();
  if (data && data->userData) return data->userData->userDataInDatabase.username;
  return data && data->store ? data->store->GetString("username") : std::string();
}

}  // namespace

// ---------------------------------------------------------------- LoginScreens

// What each form shows; everything it does not list is hidden.
struct LoginScreens::Form {
  // The To... methods fill this by position, so moving or inserting a field changes what their
  // true/false lists mean.
  const char* title;
  bool signUp, login, reset;            // panels
  bool nombre, email, pass;             // rows
  bool loginLink, resetLink, signUpLink;
};

void LoginScreens::Start() {
  // Without a stored name nothing is touched: the scene is built showing the sign-up form.
  if (StoredUserName().empty()) return;
  // A returning user sees Ingresar; the send buttons go with their rows, which are hidden.
  Show(Ingresar, true);
  for (engine::Node* n : {nombre, email, pass, loginLink, resetLink, signUpLink, SignUp, Login, Reset}) Show(n, false);
}

void LoginScreens::Switch(const Form& f) {
  // Goes first, so text typed for one form and its last message are gone before the next form
  // shows.
  Events::ResetRegisterFields.Invoke();
  if (engine::Text* t = title.Get()) t->text = f.title;
  Show(SignUp, f.signUp);
  Show(Login, f.login);
  Show(Reset, f.reset);
  Show(nombre, f.nombre);
  Show(email, f.email);
  Show(pass, f.pass);
  Show(loginLink, f.loginLink);
  Show(resetLink, f.resetLink);
  Show(signUpLink, f.signUpLink);
  // No form includes the greeting; once a form has been chosen it stays hidden.
  Show(Ingresar, false);
}

void LoginScreens::ToRegister() {
  Switch({"Completá tus datos para registrarte", true, false, false, true, true, true, true, true, false});
}

void LoginScreens::ToLogin() {
  Switch({"Si ya estás registrado completá tus datos para ingresar", false, true, false, false, true, true, false,
          true, true});
}

void LoginScreens::ToReset() {
  // Only the email row is shown, with the links to the two other forms.
  Switch({"Si no recordás tu contraseña completá tu correo electrónico", false, false, true, false, true, false, true,
          false, true});
}

// ---------------------------------------------------------------- RegisterScreen

void RegisterScreen::Start() {
  Events::OnLogin.Add(this, &RegisterScreen::OnLogin);
  Events::OnSignUp.Add(this, &RegisterScreen::OnSignUp);
  Events::OnResetPassword.Add(this, &RegisterScreen::OnResetPassword);
  Events::ResetRegisterFields.Add(this, &RegisterScreen::ResetRegisterFields);
  // Lets OnDestroy skip the removals when Start never ran.
  subscribed_ = true;
  const std::string stored = StoredUserName();
  if (stored.empty())
    isNew = true;
  else if (!isNew)
    Say("Bienvenide " + stored);
  // Comes after the greeting, because Register writes the message line on every path and its text
  // has to be the one that stays.
  if (connect) Register();
}

void RegisterScreen::OnDestroy() {
  if (!subscribed_) return;
  Events::OnLogin.Remove(this, &RegisterScreen::OnLogin);
  Events::OnSignUp.Remove(this, &RegisterScreen::OnSignUp);
  Events::OnResetPassword.Remove(this, &RegisterScreen::OnResetPassword);
  Events::ResetRegisterFields.Remove(this, &RegisterScreen::ResetRegisterFields);
  subscribed_ = false;
}

std::string RegisterScreen::Text(const engine::Ref<engine::InputField>& field) const {
  return field ? field->GetText() : std::string();
}

void RegisterScreen::Say(const std::string& text) {
  if (engine::Text* t = error.Get()) t->text = text;
}

const std::string& RegisterScreen::Message() const {
  // Static, so the returned reference stays valid when there is no message line.
  static const std::string none;
  return error ? error->text : none;
}

void RegisterScreen::Register() {
  CancelInvoke();  // a send within the 3 s of a success stays on this screen
  const std::string username = Text(usernameField), mail = Text(emailField), password = Text(passField);
  if (username.empty()) return Say("Completá tu nombre de usuario");
  // Both signs must occur, in any order: "ana@mail" is refused for lack of a dot.
  if (mail.find('@') == std::string::npos || mail.find('.') == std::string::npos)
    return Say("El correo electrónico parece inválido");
  // Characters, not bytes: "contraseña" is ten long.
  if (engine::InputField::CountCharacters(password) < kMinPasswordCharacters)
    return Say("La contraseña debe tener al menos 6 caracteres");
  Say("Enviando datos...");
  if (Data* data = Data::Instance(); data && data->firebaseAuthManager)
    data->firebaseAuthManager->SignUpUserEmail(username, mail, password);
}

void RegisterScreen::Login() {
  CancelInvoke();
  Say("Enviando datos...");
  // No local checks here, unlike Register: the fields are sent as typed.
  if (Data* data = Data::Instance(); data && data->firebaseAuthManager)
    data->firebaseAuthManager->LoginUserByEmail(Text(emailField), Text(passField));
}

void RegisterScreen::Reset() {
  CancelInvoke();
  Say("Enviando datos...");
  if (Data* data = Data::Instance(); data && data->firebaseAuthManager)
    data->firebaseAuthManager->PasswordReset(Text(emailField));
}

void RegisterScreen::OnSignUp(bool success) {
  if (!success) return Say("Ocurrió un error al registrar el usuario, intentalo nuevamente más tarde");
  Say("Usuario registrado correctamente");
  // The wait keeps the message readable for 3 s and leaves LoadGamePending true until LoadGame
  // runs or a new send cancels it.
  Invoke([this] { LoadGame(); }, kLoadGameDelay);
}

void RegisterScreen::OnLogin(bool success) {
  if (!success) return Say("La dirección de correo electrónico o la contraseña son incorrectas");
  Say("Conectado...");
  Invoke([this] { LoadGame(); }, kLoadGameDelay);
}

void RegisterScreen::OnResetPassword(bool success) {
  if (!success) return Say("La dirección de correo electrónico es incorrecta");
  // A reset signs nobody in, so no LoadGame follows. The address is read from the field now, when
  // the answer arrives.
  Say("Hemos envíado un link a " + Text(emailField) + " para que actualices tu contraseña");
}

void RegisterScreen::ResetRegisterFields() {
  for (const auto* field : {&usernameField, &emailField, &passField})
    if (engine::InputField* f = field->Get()) f->SetText("");
  Say("");
}

void RegisterScreen::LoadGame() {
  // The challenge is selected before the state changes, so listeners to the change already find it
  // selected.
  if (selectLastTheme) selectLastTheme();
  Events::ChangeMainState.Invoke(Data::MainMenuStates::MY_SOTIRES);
}

// ---------------------------------------------------------------- LoginKeys

void LoginKeys::Update() {
  RegisterScreen* f = form.Get();
  LoginScreens* s = screens.Get();
  if (!f || !s) return;
  for (const engine::KeyEvent& k : GetEngine().GetInput().KeyEvents()) {
    if (!k.down) continue;
    if (k.key == SDLK_TAB) {
      // Gathered anew for each Tab, because the visible rows depend on the form; the reset form
      // has just one.
      std::vector<engine::InputField*> shown;
      for (const auto* field : {&f->usernameField, &f->emailField, &f->passField})
        if (engine::InputField* in = field->Get(); in && in->IsActiveAndEnabled()) shown.push_back(in);
      if (shown.empty()) continue;
      // The list's size stands for "no field has the focus".
      size_t at = shown.size();
      for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i]->IsFocused()) at = i;
      const bool back = (k.mods & engine::kModShift) != 0;
      // With three fields, Tab from the last gives (2 + 1) % 3 = 0 and Shift+Tab from the first
      // gives (0 + 3 - 1) % 3 = 2. The size is added before subtracting because size_t cannot go
      // below zero. Without focus, Tab starts at the first field and Shift+Tab at the last.
      const size_t next = at == shown.size() ? (back ? shown.size() - 1 : 0)
                          : back             ? (at + shown.size() - 1) % shown.size()
                                             : (at + 1) % shown.size();
      shown[next]->Focus();
    } else if (k.key == SDLK_RETURN || k.key == SDLK_KP_ENTER) {
      // While the returning user's greeting is up all three panels are hidden, so Return sends
      // nothing.
      if (s->SignUp && s->SignUp->ActiveInHierarchy()) f->Register();
      else if (s->Login && s->Login->ActiveInHierarchy()) f->Login();
      else if (s->Reset && s->Reset->ActiveInHierarchy()) f->Reset();
    }
  }
}
