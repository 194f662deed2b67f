// SOButtons: the edit group shown beside an object after a drag (remove it; a balloon's text; an
// avatar's customizer, actions and expressions); it hides itself after 2 s.
#pragma once

#include <functional>
#include <memory>

#include "engine/component.h"

namespace engine {
class Node;
}
struct SOData;
class SceneObject;
class SceneObjectsManager;

// The group is bound to the object whose drag showed it: a placement within its 2 s (which
// changes the stage's `selected`) does not redirect "remove" to the new object, and an object
// that went away makes every button a no-op.
class SOButtons : public engine::Component {
 public:
  enum class Edit { CUSTOMIZER, ACTIONS, EXPRESSIONS };

  // Configured.
  engine::Node* container = nullptr;
  engine::Node* customizer = nullptr;
  engine::Node* actions = nullptr;
  engine::Node* expresions = nullptr;
  engine::Node* edit = nullptr;
  SceneObjectsManager* stage = nullptr;  // the registered stage's when null
  float buttonsTimeout = 2.0f;
  // Opens the avatar's customizer, actions or expressions (the film maker's menu wires it);
  // the customizer button shows only when this says it can open.
  std::function<void(Edit)> editAvatar;
  std::function<bool()> hasCustomizer;

  void ShowSoButtons(float x, float y, float z, const std::shared_ptr<SOData>& data);
  void HideSoButtons();
  void Remove();
  void EditCustomize() { EditAvatar(Edit::CUSTOMIZER); }
  void EditActions() { EditAvatar(Edit::ACTIONS); }
  void EditExpressions() { EditAvatar(Edit::EXPRESSIONS); }
  void EditInput();

  // The stage object the group stands for; null once it is gone.
  SceneObject* Bound() const;
  bool IsShown() const;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void EditAvatar(Edit what);
  std::shared_ptr<SOData> bound_;
  bool subscribed_ = false;
};
