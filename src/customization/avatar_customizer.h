// AvatarCustomizer: dresses an avatar's sprite layers with customization items and tints them.
#pragma once

#include <string>
#include <vector>

#include "app/events.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/sprite_renderer.h"
#include "records/customization_data.h"

class Avatar;
class ColorsManager;

// What dressing needs of the avatar actor on the same node: the id of its scene-object record
// (events address avatars by it) and the actor itself (icon updates carry it). The actor
// implements this; a figure shown without an actor (the gallery) uses `standaloneId`.
class DressableAvatar {
 public:
  virtual ~DressableAvatar() = default;
  virtual int DressingId() const = 0;
  virtual Avatar* DressingActor() = 0;
};

class AvatarCustomizer : public engine::Component {
 public:
  using Layer = engine::Ref<engine::SpriteRenderer>;

  DressableAvatar* avatar = nullptr;  // found on the same node by Init
  std::vector<CustomizationData> allStyles;
  CustomizationData data;             // its sex is the avatar's customization sex
  std::vector<Layer> skin_color;
  std::vector<Layer> eyes_color;
  Layer hairOver, hairUnder, hairShades, hairBottom;
  Layer dress, dressArm1_A, dressArm1_B, dressArm2_A, dressArm2_B, dress_wings;
  Layer pants, pants1, pants2, pants_down1, pants_down2;
  Layer shoe1, shoe2, shoe_details1, shoe_details2;
  Layer hat_under, hat_over, accesories, glasses;

  int standaloneId = 0;               // the id used when no actor is on the node
  ColorsManager* colorsManager = nullptr;  // the app state's when left null

  // Binds the layers to the active sprite objects below this node; called by the avatar actor
  // each time it has built a body.
  void Init();
  int AvatarId() const;

  void OnCustomize(int avatar_id, const Events::CustomizationList& all);
  void OnColorize(int avatarID, const Events::CustomizationList& all, int colorID);

  void Customize(CustomizationData& item);
  void LoadImage(engine::SpriteRenderer* container, CustomizationData& item);
  void ResetAllSpriteRenderers(const CustomizationData& item);
  void Colorize(engine::SpriteRenderer* sr, engine::Color color);
  void Colorize(CustomizationData& item, const std::string& palleteName, int colorID);

  // The layers a piece of `kind` with `letter` occupies (letters without regard to case).
  std::vector<engine::SpriteRenderer*> LayersOf(const std::string& kind, const std::string& letter) const;
  // Every layer of a kind, which a new item of that kind hides first.
  std::vector<engine::SpriteRenderer*> AllLayersOf(const std::string& kind) const;
  // "girl", "boy" or "bi".
  static const char* SexWord(sexs sex);
  // A sprite's name marks a piece that keeps its colours: the last "_" part of its file name
  // (path and extension left out) is "notint".
  static bool IsNoTint(const std::string& spriteName);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  Layer* FieldFor(const std::string& layerName);
  void RaiseIconUpdate();
  ColorsManager* Colors() const;

  engine::Ref<engine::Component> avatarComponent_;
  bool subscribed_ = false;
};
