// UserScreen: the "UserScreen" scene, the signed-in account, and signing out (which wipes the
// device, so an adult answers the parental gate first).
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

class UserScreen : public engine::Component {
 public:
  static constexpr const char* kQuestion = "¿Seguro querés salir? Vas a borrar todo tu progreso en este device.";

  engine::Ref<engine::Text> usernameField;
  engine::Ref<engine::Text> mailField;
  engine::Node* member = nullptr;

  void SignOut();
  void LogoutConfirmation(bool yes);

 protected:
  void Start() override;
};
