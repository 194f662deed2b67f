// The film maker's palettes: preset characters (UIAvatars), props with the balloons and the end
// sign (UIObjects), backgrounds (UIBackgrounds), actions and expressions (UIActions), and their
// item buttons.
#pragma once

#include <functional>
#include <memory>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/math.h"

namespace engine {
class Node;
class UIImage;
class Text;
}  // namespace engine
struct SOData;
struct SOIconData;
struct SOBGData;
struct SOActionData;
struct SOExpData;
struct ItemData;
class PriceSignal;
class SceneObjectsManager;

// What every palette shares: a panel, a container whose layout arranges the buttons, and the
// button template; rebuilt whole each time it is shown, hidden when it starts and after a pick.
class UIPalette : public engine::Component {
 public:
  engine::Node* panel = nullptr;      // configured
  engine::Node* container = nullptr;  // configured
  engine::NodeBuilder button;         // configured
  // Closes every film-maker panel (the menus wire it); run after a pick.
  std::function<void()> closeAllPanels;

  void SetActive(bool isOn);
  void Close() { SetActive(false); }
  bool IsOpen() const;

  // The item is the user's to place: records without a catalogue item (the end sign) always
  // are, free items of a catalogue on offer are, anything else once the inventory holds it.
  static bool Owns(const ItemData* item);

 protected:
  void Start() override { Close(); }
  virtual void Rebuild() = 0;
  // A fresh button from the template under the container, at scale 1.
  engine::Node* NewButton();
};

class UIObjects : public UIPalette {
 public:
  // Places a copy of the palette record near the stage centre.
  void Clicked(const std::shared_ptr<SOIconData>& data);

 protected:
  void Rebuild() override;
};

class UIBackgrounds : public UIPalette {
 public:
  void Clicked(const std::shared_ptr<SOBGData>& data);

 protected:
  void Rebuild() override;
};

class UIAvatars : public UIPalette {
 public:
  SceneObjectsManager* stage = nullptr;  // configured; the registered stage's when null

  void Clicked(const std::shared_ptr<SOData>& data);
  bool AvatarAlreadyExistsInScene(int id) const;

 protected:
  void Rebuild() override;
};

class UIActions : public UIPalette {
 public:
  enum class types { ACTIONS = 0, EXPRESSIONS = 1 };
  types type = types::ACTIONS;
  // The avatar the picks act on when the film maker has no preview avatar: the stage's.
  SceneObjectsManager* stage = nullptr;

  void Clicked(const std::shared_ptr<SOData>& data);
  // The record id of the avatar being edited; -1 when there is none.
  int EditedAvatarId() const;

 protected:
  void Rebuild() override;
};

// A prop (or balloon, or end sign) button and a background button: the picture, the backdrop of
// an owned item, the price badge of one to buy.
class ObjectButton : public engine::Component {
 public:
  UIObjects* panel = nullptr;
  std::shared_ptr<SOIconData> data;
  engine::UIImage* image = nullptr;        // configured
  PriceSignal* priceSignal = nullptr;      // configured: the price badge of an item to buy
  engine::UIImage* background = nullptr;   // configured: the owned backdrop
  bool hasItem = false;
  engine::Color color;
  float alphaValue = 0.7f;

  void Init(UIObjects* owner, const std::shared_ptr<SOIconData>& record);
  void Clicked();
  void OnConfirm(bool buyIt);
};

class BGButton : public engine::Component {
 public:
  UIBackgrounds* panel = nullptr;
  std::shared_ptr<SOBGData> data;
  engine::UIImage* image = nullptr;
  PriceSignal* priceSignal = nullptr;
  engine::UIImage* background = nullptr;
  bool hasItem = false;
  engine::Color color;
  float alphaValue = 0.7f;

  void Init(UIBackgrounds* owner, const std::shared_ptr<SOBGData>& record);
  void Clicked();
  void OnConfirm(bool buyIt);
};

class ActionButton : public engine::Component {
 public:
  UIActions* panel = nullptr;
  std::shared_ptr<SOData> data;
  engine::UIImage* image = nullptr;  // configured

  void Init(UIActions* owner, const std::shared_ptr<SOActionData>& action, int id);
  void Init(UIActions* owner, const std::shared_ptr<SOExpData>& expression, int id);
  void Clicked();
};
