/*
 * Dresses and tints an avatar by putting sprites and palette colours on its named sprite layers.
 * Init finds the layers by node name and has to run before the events can have a visible effect.
 * OnCustomize and OnColorize act only on events carrying this avatar's id: the first swaps the
 * pictures through Customize and LoadImage, the second only repaints. Both record the items in
 * allStyles and end by asking for a new avatar icon.
 */
#include "customization/avatar_customizer.h"

#include <algorithm>
#include <cctype>

#include "app/data.h"
#include "customization/colors_manager.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "platform/log.h"
#include "records/so_data.h"

namespace {

// wanted must be upper case: "a" and "A" both match 'A', while an empty or longer string matches
// nothing. The cast is needed because toupper is undefined for negative char values.
bool SameLetter(const std::string& letter, char wanted) {
  return letter.size() == 1 && std::toupper(static_cast<unsigned char>(letter[0])) == wanted;
}

const engine::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

// The word starts the picture's file name, so it must match the art. Values other than BOY and BI
// give "girl".
const char* AvatarCustomizer::SexWord(sexs sex) {
  switch (sex) {
    case sexs::BOY: return "boy";
    case sexs::BI: return "bi";
    case sexs::GIRL: break;
  }
  return "girl";
}

// Compares the last underscore-separated word of the bare file name: "hat/girl_hat_3_A_notint.png"
// loses its folder, then everything from the first dot, and leaves "notint". A name without an
// underscore is compared whole.
bool AvatarCustomizer::IsNoTint(const std::string& spriteName) {
  std::string_view name(spriteName);
  if (const size_t slash = name.find_last_of('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (const size_t dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  const size_t underscore = name.find_last_of('_');
  return name.substr(underscore == std::string_view::npos ? 0 : underscore + 1) == "notint";
}

void AvatarCustomizer::Start() {
  Events::OnCustomize.Add(this, &AvatarCustomizer::OnCustomize);
  Events::OnColorize.Add(this, &AvatarCustomizer::OnColorize);
  subscribed_ = true;
}

void AvatarCustomizer::OnDestroy() {
  if (!subscribed_) return;
  Events::OnCustomize.Remove(this, &AvatarCustomizer::OnCustomize);
  Events::OnColorize.Remove(this, &AvatarCustomizer::OnColorize);
  subscribed_ = false;
}

// A manager set on this component wins over the application's; null when there is neither, and
// callers then do without a palette.
ColorsManager* AvatarCustomizer::Colors() const {
  if (colorsManager) return colorsManager;
  Data* app = Data::Instance();
  return app ? app->colorsManager : nullptr;
}

// Without an avatar component beside it, the customizer answers to standaloneId.
int AvatarCustomizer::AvatarId() const {
  if (avatar && avatarComponent_) return avatar->DressingId();
  return standaloneId;
}

// The names must equal the node names in the avatar, spelling included ("accesories"). Unknown
// names give null, and Init skips those nodes.
AvatarCustomizer::Layer* AvatarCustomizer::FieldFor(const std::string& n) {
  if (n == "hair_over") return &hairOver;
  if (n == "hair_under") return &hairUnder;
  if (n == "hair_shades") return &hairShades;
  if (n == "hair_bottom") return &hairBottom;
  if (n == "dress") return &dress;
  if (n == "dressArm1_A") return &dressArm1_A;
  if (n == "dressArm1_B") return &dressArm1_B;
  if (n == "dressArm2_A") return &dressArm2_A;
  if (n == "dressArm2_B") return &dressArm2_B;
  if (n == "dress_wings") return &dress_wings;
  if (n == "pants") return &pants;
  if (n == "pants1") return &pants1;
  if (n == "pants2") return &pants2;
  if (n == "pants_down1") return &pants_down1;
  if (n == "pants_down2") return &pants_down2;
  if (n == "shoe1") return &shoe1;
  if (n == "shoe2") return &shoe2;
  if (n == "shoe_details1") return &shoe_details1;
  if (n == "shoe_details2") return &shoe_details2;
  if (n == "hat_under") return &hat_under;
  if (n == "hat_over") return &hat_over;
  if (n == "accesories") return &accesories;
  if (n == "glasses") return &glasses;
  return nullptr;
}

void AvatarCustomizer::Init() {
  avatar = GetComponent<DressableAvatar>();
  // The cast keeps a view of the same object as a component, and yields null when there is no
  // avatar.
  avatarComponent_ = dynamic_cast<engine::Component*>(avatar);
  // These lists are appended to below, so a repeated Init would otherwise hold each renderer
  // twice. The single layers are simply overwritten, the last node of a name winning.
  skin_color.clear();
  eyes_color.clear();
  for (engine::SpriteRenderer* sr : GetNode()->GetComponentsInChildren<engine::SpriteRenderer>(false)) {
    const std::string& name = sr->GetNode()->Name();
    if (name == "skin") {
      skin_color.emplace_back(sr);
    } else if (name == "eyes_color") {
      eyes_color.emplace_back(sr);
    } else if (Layer* field = FieldFor(name)) {
      *field = sr;
    }
  }
}

// Maps a kind of clothing and a part letter to the renderers drawing it, two for paired limbs:
// "pants" with "B" gives pants1 and pants2. Glasses and accessories ignore the letter; an unknown
// kind or letter gives an empty list.
std::vector<engine::SpriteRenderer*> AvatarCustomizer::LayersOf(const std::string& kind,
                                                                const std::string& letter) const {
  std::vector<const Layer*> layers;
  if (kind == "hair") {
    if (SameLetter(letter, 'A')) layers = {&hairOver};
    if (SameLetter(letter, 'B')) layers = {&hairUnder};
    if (SameLetter(letter, 'C')) layers = {&hairShades};
    if (SameLetter(letter, 'D')) layers = {&hairBottom};
  } else if (kind == "dress") {
    if (SameLetter(letter, 'A')) layers = {&dress};
    if (SameLetter(letter, 'B')) layers = {&dressArm1_A, &dressArm2_A};
    if (SameLetter(letter, 'C')) layers = {&dressArm1_B, &dressArm2_B};
    if (SameLetter(letter, 'D')) layers = {&dress_wings};
  } else if (kind == "pants") {
    if (SameLetter(letter, 'A')) layers = {&pants};
    if (SameLetter(letter, 'B')) layers = {&pants1, &pants2};
    if (SameLetter(letter, 'C')) layers = {&pants_down1, &pants_down2};
  } else if (kind == "shoe") {
    if (SameLetter(letter, 'A')) layers = {&shoe1, &shoe2};
    if (SameLetter(letter, 'B')) layers = {&shoe_details1, &shoe_details2};
  } else if (kind == "hat") {
    if (SameLetter(letter, 'A')) layers = {&hat_under};
    if (SameLetter(letter, 'B')) layers = {&hat_over};
  } else if (kind == "glasses") {
    layers = {&glasses};
  } else if (kind == "accesories") {
    layers = {&accesories};
  }
  // Layers this avatar lacks are dropped, so callers get no null pointers.
  std::vector<engine::SpriteRenderer*> out;
  for (const Layer* layer : layers)
    if (engine::SpriteRenderer* sr = layer->Get()) out.push_back(sr);
  return out;
}

// Duplicates are filtered because glasses and accessories return the same layer for each of the
// four letters.
std::vector<engine::SpriteRenderer*> AvatarCustomizer::AllLayersOf(const std::string& kind) const {
  std::vector<engine::SpriteRenderer*> out;
  for (const char* letter : {"A", "B", "C", "D"}) {
    for (engine::SpriteRenderer* sr : LayersOf(kind, letter))
      if (std::find(out.begin(), out.end(), sr) == out.end()) out.push_back(sr);
  }
  return out;
}

// Switches off the whole kind, not just the item's part: after a dress with wings (part D), one
// without them would otherwise keep the old wings.
void AvatarCustomizer::ResetAllSpriteRenderers(const CustomizationData& item) {
  for (engine::SpriteRenderer* sr : AllLayersOf(item.cloth)) sr->SetEnabled(false);
}

void AvatarCustomizer::OnCustomize(int avatar_id, const Events::CustomizationList& all) {
  if (all.empty() || avatar_id != AvatarId()) return;
  // Must come before the loop, since LoadImage enables the layers in use again. Only the first
  // item's kind is cleared, so the list is expected to hold the parts of one kind.
  if (all.front()) ResetAllSpriteRenderers(*all.front());
  for (const auto& item : all)
    if (item) Customize(*item);
  RaiseIconUpdate();
}

void AvatarCustomizer::Customize(CustomizationData& item) {
  // Recorded even when no layer matches the part.
  CustomizationData::AddOrReplace(allStyles, item);
  for (engine::SpriteRenderer* sr : LayersOf(item.cloth, item.clothPart)) LoadImage(sr, item);
}

void AvatarCustomizer::LoadImage(engine::SpriteRenderer* container, CustomizationData& item) {
  if (!container) return;
  // Undoes the switch-off made by ResetAllSpriteRenderers.
  container->SetEnabled(true);
  // For a girl's dress with id 12, part B and palette "basic" this gives "girl_dress_12_B_basic".
  const std::string file = std::string(SexWord(item.sex)) + "_" + item.cloth + "_" + std::to_string(item.id) +
                           "_" + item.clothPart + "_" + item.colorPallete;
  engine::TexturePtr sprite;
  // Items from a downloaded bundle are read from its pack by full path with extension; the others
  // are resources, named without one.
  if (!item.bundleName.empty()) {
    const std::string path =
        "assets/update_assets/" + item.bundleName + "/customization/" + item.cloth + "/" + file + ".png";
    platform::Log::Info("AvatarCustomizer: " + path);
    if (PackSprites* packs = Data::Packs()) sprite = packs->LoadSprite(item.bundleName, path);
  } else {
    sprite = engine::Resources::Default().LoadTexture("customization/all/" + item.cloth + "/" + file);
  }
  // Set even when nothing was loaded, so the layer doesn't keep the previous item's picture. It
  // also has to precede Colorize, which reads the new sprite's name.
  container->SetSprite(sprite);

  ColorsManager* colors = Colors();
  auto palette = colors ? colors->GetPallete(item.colorPallete) : nullptr;
  if (!palette) {
    Colorize(container, kWhite);
    return;
  }
  // An index outside the palette is reset in the item itself: 7 in a palette of five becomes 0.
  // The second check covers an empty palette, which gives white.
  if (!palette->HasIndex(item.colorID)) item.colorID = 0;
  Colorize(container, palette->HasIndex(item.colorID) ? palette->colors[item.colorID] : kWhite);
}

void AvatarCustomizer::Colorize(engine::SpriteRenderer* sr, engine::Color color) {
  if (!sr || !sr->Sprite()) {
    platform::Log::Info("Colorize: No sr");
    return;
  }
  // White leaves the picture's own colours unchanged, which is what "notint" art needs.
  sr->color = IsNoTint(sr->Sprite()->Name()) ? kWhite : color;
}

void AvatarCustomizer::OnColorize(int avatarID, const Events::CustomizationList& all, int colorID) {
  if (avatarID != AvatarId()) return;
  for (const auto& item : all) {
    if (!item) continue;
    // Stored before Colorize, which passes the item on to allStyles.
    item->colorID = colorID;
    Colorize(*item, item->colorPallete, colorID);
  }
  RaiseIconUpdate();
}

// The palette's name decides what is painted: "eyes" and the two skin palettes colour the body
// whatever the item's cloth is, and other palettes colour the item's own layers.
void AvatarCustomizer::Colorize(CustomizationData& item, const std::string& palleteName, int colorID) {
  CustomizationData::AddOrReplace(allStyles, item);
  ColorsManager* colors = Colors();
  auto palette = colors ? colors->GetPallete(palleteName) : nullptr;
  // The style is already recorded here, but the sprites keep their colour. Turning away empty
  // palettes also makes index 0 valid below.
  if (!palette || palette->colors.empty()) return;
  if (!palette->HasIndex(colorID)) colorID = 0;
  const engine::Color color = palette->colors[colorID];

  std::vector<engine::SpriteRenderer*> layers;
  if (palleteName == "eyes") {
    for (const Layer& l : eyes_color)
      if (l) layers.push_back(l.Get());
  } else if (palleteName == "skinbasic" || palleteName == "skinfull") {
    for (const Layer& l : skin_color)
      if (l) layers.push_back(l.Get());
  } else if (item.cloth == "glasses" || item.cloth == "accesories") {
    // LayersOf ignores the letter for these kinds, so without this check a part B would repaint
    // the layer of part A.
    if (SameLetter(item.clothPart, 'A')) layers = LayersOf(item.cloth, item.clothPart);
  } else {
    layers = LayersOf(item.cloth, item.clothPart);
  }
  for (engine::SpriteRenderer* sr : layers) Colorize(sr, color);
}

// Raised once per event, after all its items are applied, and only when the avatar has an actor to
// pass on.
void AvatarCustomizer::RaiseIconUpdate() {
  if (avatar && avatarComponent_)
    if (Avatar* actor = avatar->DressingActor()) Events::OnUpdateAvatarIcon.Invoke(actor);
}
