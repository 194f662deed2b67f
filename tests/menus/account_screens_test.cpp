// The account screens ("Login", "UserScreen") on the headless engine, talking to a real
// identity peer over loopback: our local server, or the hosted service's emulator.
#include <SDL.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "backend_test_app.h"
#include "engine/headless_backend.h"
#include "engine/resources.h"
#include "engine/ui_input_field.h"
#include "engine/ui_text.h"
#include "menus/login_screens.h"
#include "menus/menu_scenes.h"
#include "menus/user_screen.h"
#include "platform/log.h"

namespace {

using backend_test::Listen;
using backend_test::TestApp;

std::string UniqueEmail(const std::string& tag) {
  static int n = 0;
  return tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + "@historias.test";
}

class AccountScreens : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef ACCOUNTS_ON_EMULATOR
    std::string skip;
    if (!backend_test::RequireEmulator(&config, &skip) && !skip.empty()) GTEST_SKIP() << skip;
#else
    backend_test::BackendEnv env;
    backend_test::RequireBackend(&env, &config);
#endif
  }
  void TearDown() override { app.reset(); }

  // The "Login" scene of a fresh app (a user name may be stored beforehand).
  RegisterScreen* OpenLogin(const std::string& storedName = "") {
    MakeApp(storedName);
    RegisterScreen* form = MenuScenes::BuildLogin(app->engine);
    screens = app->engine.FindComponent<LoginScreens>(true);
    Step();
    return form;
  }
  // The profile is read from the store when the app state starts, in the first frame.
  void MakeApp(const std::string& storedName = "", std::function<void(platform::SettingsStore&)> seed = nullptr) {
    engine::Resources::Default().SetRoot(std::string(HISTORIAS_ROOT) + "/assets");
    app.reset();  // one app state at a time: a second one would remove itself
    app = std::make_unique<TestApp>(config, [storedName, seed](platform::SettingsStore& s) {
      if (!storedName.empty()) s.SetString("username", storedName);
      if (seed) seed(s);
    });
    app->engine.SetBackend(std::make_unique<engine::HeadlessBackend>(1280, 720));
  }
  void Step(int frames = 2) {
    for (int i = 0; i < frames; ++i) app->engine.Step(0.02);
  }
  static void Fill(RegisterScreen* f, const std::string& name, const std::string& mail, const std::string& pass) {
    f->usernameField->SetText(name);
    f->emailField->SetText(mail);
    f->passField->SetText(pass);
  }
  // Runs until the message line leaves "Enviando datos..." (the answer arrived).
  std::string Answer(RegisterScreen* f) {
    EXPECT_EQ(f->Message(), "Enviando datos...");
    EXPECT_TRUE(app->Until([f] { return f->Message() != "Enviando datos..."; }, 60.0, 0.02));
    return f->Message();
  }
  // Registers a fresh account through the form; returns its e-mail.
  std::string RegisterAccount(RegisterScreen* f, const std::string& password) {
    const std::string mail = UniqueEmail("cuenta");
    Fill(f, "Sofía", mail, password);
    f->Register();
    EXPECT_EQ(Answer(f), "Usuario registrado correctamente");
    return mail;
  }

  BackendConfig config;
  std::unique_ptr<TestApp> app;
  LoginScreens* screens = nullptr;
};

}  // namespace

// The local checks come in this order and count characters, not bytes; the first failing one
// is the message, and a text that passes them all is sent.
TEST_F(AccountScreens, RegisterChecksLocallyBeforeSending) {
  RegisterScreen* f = OpenLogin();
  app->Settle();  // the app state's own start-up requests are done
  struct Case {
    const char* name;
    const char* mail;
    const char* pass;
    const char* message;
  };
  const Case cases[] = {
      {"", "a@b.c", "123456", "Completá tu nombre de usuario"},
      {"", "sin-arroba", "1", "Completá tu nombre de usuario"},
      {"Sofía", "sofia@mail", "123456", "El correo electrónico parece inválido"},
      {"Sofía", "sofia.mail", "123456", "El correo electrónico parece inválido"},
      {"Sofía", "a@b.c", "12345", "La contraseña debe tener al menos 6 caracteres"},
      {"Sofía", "a@b.c", "ñandú", "La contraseña debe tener al menos 6 caracteres"},  // 5 letters, 7 bytes
      {"Sofía", "a@b.c", "", "La contraseña debe tener al menos 6 caracteres"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.mail + " / " + c.pass);
    Fill(f, c.name, c.mail, c.pass);
    f->Register();
    EXPECT_EQ(f->Message(), c.message);
    EXPECT_EQ(app->client->Http().PendingCount(), 0u);  // nothing left the device
  }
  // Spaces are a name, a dot before the at sign is an address, six characters are a password.
  Fill(f, "   ", UniqueEmail(".punto"), "ñandús");
  f->Register();
  EXPECT_EQ(f->Message(), "Enviando datos...");
  EXPECT_EQ(app->client->Http().PendingCount(), 1u);  // the sign-up
}

#ifdef ACCOUNTS_ON_EMULATOR
// The emulator is the identity service alone: an account is made but, with no database to hold
// its record, the sign-up is reported as failed; the lines the screen writes are still the app's.
TEST_F(AccountScreens, EmulatorAnswersReachTheMessageLine) {
  RegisterScreen* f = OpenLogin();
  const std::string mail = UniqueEmail("emu");
  Fill(f, "Sofía", mail, "secreto1");
  f->Register();
  EXPECT_EQ(Answer(f), "Ocurrió un error al registrar el usuario, intentalo nuevamente más tarde");
  EXPECT_FALSE(f->LoadGamePending());
  f->passField->SetText("equivocada");
  f->Login();
  EXPECT_EQ(Answer(f), "La dirección de correo electrónico o la contraseña son incorrectas");
  f->Reset();
  EXPECT_EQ(Answer(f), "Hemos envíado un link a " + mail + " para que actualices tu contraseña");
  f->emailField->SetText(UniqueEmail("nadie"));
  f->Reset();
  EXPECT_EQ(Answer(f), "La dirección de correo electrónico es incorrecta");
}
#else

TEST_F(AccountScreens, MessageLineReportsEachAnswerAndASuccessOpensMyStories) {
  RegisterScreen* f = OpenLogin();
  std::vector<Data::MainMenuStates> states;
  Listen<Data::MainMenuStates> listen(Events::ChangeMainState, [&](Data::MainMenuStates s) { states.push_back(s); });
  const std::string mail = RegisterAccount(f, "secreto1");
  EXPECT_TRUE(states.empty());
  EXPECT_TRUE(app->Until([&] { return !states.empty(); }, 3.5, 0.05));
  EXPECT_EQ(states, std::vector<Data::MainMenuStates>{Data::MainMenuStates::MY_SOTIRES});

  // The same address again is refused by the service.
  Fill(f, "Otra", mail, "secreto1");
  f->Register();
  EXPECT_EQ(Answer(f), "Ocurrió un error al registrar el usuario, intentalo nuevamente más tarde");

  f->emailField->SetText(mail);
  f->passField->SetText("equivocada");
  f->Login();
  EXPECT_EQ(Answer(f), "La dirección de correo electrónico o la contraseña son incorrectas");
  f->passField->SetText("secreto1");
  f->Login();
  EXPECT_EQ(Answer(f), "Conectado...");

  f->Reset();
  EXPECT_EQ(Answer(f), "Hemos envíado un link a " + mail + " para que actualices tu contraseña");
  f->emailField->SetText(UniqueEmail("nadie"));
  f->Reset();
  EXPECT_EQ(Answer(f), "La dirección de correo electrónico es incorrecta");
}

TEST_F(AccountScreens, ASendWithinThreeSecondsOfASuccessStaysOnTheScreen) {
  RegisterScreen* f = OpenLogin();
  RegisterAccount(f, "secreto1");
  ASSERT_TRUE(f->LoadGamePending());
  std::vector<Data::MainMenuStates> states;
  Listen<Data::MainMenuStates> listen(Events::ChangeMainState, [&](Data::MainMenuStates s) { states.push_back(s); });
  app->Until([] { return false; }, 1.0);
  f->passField->SetText("equivocada");
  f->Login();
  EXPECT_FALSE(f->LoadGamePending());
  EXPECT_EQ(Answer(f), "La dirección de correo electrónico o la contraseña son incorrectas");
  app->Until([] { return false; }, 4.0);
  EXPECT_TRUE(states.empty());
}

TEST_F(AccountScreens, EachFormShowsItsTitleRowsAndLinksAndEmptiesTheFields) {
  RegisterScreen* f = OpenLogin();
  struct Case {
    void (*to)(LoginScreens&);
    const char* title;
    bool signUp, login, reset, nombre, email, pass, loginLink, resetLink, signUpLink;
  };
  const Case cases[] = {
      {[](LoginScreens& s) { s.ToLogin(); }, "Si ya estás registrado completá tus datos para ingresar", false, true, false, false,
       true, true, false, true, true},
      {[](LoginScreens& s) { s.ToReset(); }, "Si no recordás tu contraseña completá tu correo electrónico", false, false, true,
       false, true, false, true, false, true},
      {[](LoginScreens& s) { s.ToRegister(); }, "Completá tus datos para registrarte", true, false, false, true, true, true, true,
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Fill(f, "Sofía", "a@b.c", "123");
    f->Register();  // leaves a message to be emptied
    c.to(*screens);
    Step();
    EXPECT_EQ(screens->title->text, c.title);
    const std::pair<engine::Node*, bool> shown[] = {
        {screens->SignUp, c.signUp}, {screens->Login, c.login},         {screens->Reset, c.reset},
        {screens->nombre, c.nombre}, {screens->email, c.email},         {screens->pass, c.pass},
        {screens->loginLink, c.loginLink}, {screens->resetLink, c.resetLink}, {screens->signUpLink, c.signUpLink}};
    for (const auto& [node, on] : shown) EXPECT_EQ(node->ActiveSelf(), on) << node->Name();
    EXPECT_EQ(f->usernameField->GetText(), "");
    EXPECT_EQ(f->emailField->GetText(), "");
    EXPECT_EQ(f->passField->GetText(), "");
    EXPECT_EQ(f->Message(), "");
  }
}

TEST_F(AccountScreens, AReturningUserIsGreetedAndOfferedToSignIn) {
  RegisterScreen* f = OpenLogin("Sofía");
  EXPECT_EQ(f->Message(), "Bienvenide Sofía");
  EXPECT_TRUE(screens->Ingresar->ActiveSelf());
  for (engine::Node* n : {screens->nombre, screens->email, screens->pass, screens->loginLink, screens->resetLink,
                          screens->signUpLink})
    EXPECT_FALSE(n->ActiveSelf()) << n->Name();
  screens->ToLogin();
  EXPECT_TRUE(screens->email->ActiveSelf());
  EXPECT_FALSE(screens->Ingresar->ActiveSelf());
}

// As on a desktop: Tab walks the fields, Return sends, the password shows as stars and its text
// never reaches the log.
TEST_F(AccountScreens, KeyboardWalksTheFieldsAndSendsAndThePasswordStaysHidden) {
  const platform_test::TempDir logDir;
  ASSERT_TRUE(platform::Log::Open(logDir.path() / "debug.log"));
  RegisterScreen* f = OpenLogin();
  auto& input = app->engine.GetInput();
  auto key = [&](int32_t k, uint16_t mods = engine::kModNone) {
    input.InjectKey(k, true, mods);
    Step(1);
    input.InjectKey(k, false, mods);
    Step(1);
  };
  auto type = [&](const std::string& t) {
    input.InjectText(t);
    Step(1);
  };
  const std::string mail = UniqueEmail("teclado");
  const std::string password = "Clave-Ñandú-42";
  key(SDLK_TAB);
  EXPECT_TRUE(f->usernameField->IsFocused());
  type("Tomás");
  key(SDLK_TAB);
  type(mail);
  key(SDLK_TAB);
  EXPECT_TRUE(f->passField->IsFocused());
  type(password);
  key(SDLK_TAB, engine::kModShift);
  EXPECT_TRUE(f->emailField->IsFocused());
  key(SDLK_TAB);
  key(SDLK_TAB);  // from the last field round to the first
  EXPECT_TRUE(f->usernameField->IsFocused());
  EXPECT_EQ(f->passField->textComponent->text, std::string(14, '*'));
  key(SDLK_RETURN);
  EXPECT_EQ(Answer(f), "Usuario registrado correctamente");
  EXPECT_EQ(f->usernameField->GetText(), "Tomás");
  app->Settle();
  platform::Log::Close();
  std::ifstream in(logDir.path() / "debug.log");
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("SignUpUserEmail"), std::string::npos);  // the log was written
  EXPECT_EQ(log.str().find(password), std::string::npos);
}

#endif

// Signing out wipes the device; an adult answers the parental gate before the question comes.
TEST_F(AccountScreens, SignOutAsksTheGateThenTheQuestionAndWipesOnlyOnYes) {
  struct Case {
    const char* name;
    bool gateCorrect;
    bool yes;
    bool wiped;
  };
  for (const Case& c : {Case{"gate wrong", false, true, false}, Case{"no", true, false, false},
                        Case{"yes", true, true, true}}) {
    SCOPED_TRACE(c.name);
    MakeApp("Sofía", [](platform::SettingsStore& s) {
      s.SetString("email", "sofia@historias.test");
      s.SetInt("score", 40);
      s.SetString("films", "película guardada");
    });
    UserScreen* screen = MenuScenes::BuildUserScreen(app->engine);
    Step();
    EXPECT_EQ(screen->usernameField->text, "Sofía");
    EXPECT_EQ(screen->mailField->text, "sofia@historias.test");

    std::vector<std::string> questions;
    Listen<const Events::GateCallback&, const Events::Action&> gate(
        Events::OnParentalGate,
        [&](const Events::GateCallback& onDone, const Events::Action& next) { onDone(c.gateCorrect, next); });
    Listen<const std::string&, const Events::BoolCallback&> ask(
        Events::OnConfirmationSignal, [&](const std::string& q, const Events::BoolCallback& answer) {
          questions.push_back(q);
          answer(c.yes);
        });
    screen->SignOut();
    EXPECT_EQ(questions.size(), c.gateCorrect ? 1u : 0u);
    if (!questions.empty()) {
      EXPECT_EQ(questions[0], "¿Seguro querés salir? Vas a borrar todo tu progreso en este device.");
    }
    EXPECT_EQ(app->store->HasKey("films"), !c.wiped);
    EXPECT_EQ(app->store->HasKey("score"), !c.wiped);
    EXPECT_EQ(app->store->HasKey("username"), !c.wiped);
    EXPECT_EQ(app->engine.QuitRequested(), c.wiped);
  }
}
