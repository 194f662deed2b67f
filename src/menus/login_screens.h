// LoginScreens and RegisterScreen: the "Login" scene's three forms (sign up, sign in, password
// reset), their local checks, the requests to the backend client and the one message line.
#pragma once

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class InputField;
class Node;
class Text;
}  // namespace engine

// Switches between the forms. Each switch first raises ResetRegisterFields.
class LoginScreens : public engine::Component {
 public:
  engine::Node* Login = nullptr;  // the panels; each holds the button that sends its request
  engine::Node* SignUp = nullptr;
  engine::Node* Reset = nullptr;
  engine::Node* nombre = nullptr;  // the input rows
  engine::Node* email = nullptr;
  engine::Node* pass = nullptr;
  engine::Node* loginLink = nullptr;
  engine::Node* resetLink = nullptr;
  engine::Node* signUpLink = nullptr;
  engine::Node* Ingresar = nullptr;  // shown to a returning user
  engine::Ref<engine::Text> title;

  void ToRegister();
  void ToLogin();
  void ToReset();

 protected:
  void Start() override;

 private:
  struct Form;
  void Switch(const Form& form);
};

class RegisterScreen : public engine::Component {
 public:
  static constexpr double kLoadGameDelay = 3.0;
  static constexpr size_t kMinPasswordCharacters = 6;

  engine::Ref<engine::InputField> usernameField;
  engine::Ref<engine::InputField> emailField;
  engine::Ref<engine::InputField> passField;
  engine::Ref<engine::Text> error;  // the message line
  bool connect = false;
  bool isNew = false;
  // Selects the challenge the main menu opens on after a sign-in: the newest, the one every
  // start selects (SelectLastTheme); left empty where there is no challenge list.
  std::function<void()> selectLastTheme;

  void Register();
  void Login();
  void Reset();
  void OnSignUp(bool success);
  void OnLogin(bool success);
  void OnResetPassword(bool success);
  void ResetRegisterFields();
  void LoadGame();
  bool LoadGamePending() const { return IsInvoking(); }
  const std::string& Message() const;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Say(const std::string& text);
  std::string Text(const engine::Ref<engine::InputField>& field) const;
  bool subscribed_ = false;
};

// Tab and Shift+Tab move the focus through the visible fields in order; Return sends the
// visible form's request.
class LoginKeys : public engine::Component {
 public:
  engine::Ref<LoginScreens> screens;
  engine::Ref<RegisterScreen> form;

 protected:
  void Update() override;
};
