/*
 * Turns the names held in records into pictures, and action types into names and back. A name must
 * pass IsPackagedName before it becomes part of a path, whether it leads to the app's own pictures
 * or into an asset pack. A catalogue record with a pack name is served by the pack store, one
 * without by LoadPackaged. LoadIcon keeps its result in `icon`, while IconAt looks up again on
 * each call.
 */
#include "records/so_data.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/resources.h"
#include "platform/log.h"
#include "records/item_data.h"

namespace {

// The index is the enum value, so the order must follow SOActionData::types: "BOSS" is entry 16,
// as is types::BOSS. A name left out would leave a null at the end for TypeFromName to compare
// with.
constexpr std::array<const char*, SOActionData::kTypeCount> kTypeNames = {
    "IDLE", "CHOMP", "CRY", "DEAD", "KISS_LOVE", "LOL", "MIREL_BEAR", "RAGE", "SHAME_HAPPY",
    "SIT_HAPPY", "SMILE_NERVOUS", "SOB", "SUSPICIOUS", "SWEAT_SMILE", "WOW", "YUM", "BOSS",
    "JUMP", "SIT", "HELLO", "WALK", "RUN", "DANCE1", "WEAVE", "WOW_HEAD",
};

}  // namespace

bool SOData::IsPackagedName(const std::string& itemName) {
  if (itemName.empty() || itemName.front() == '/') return false;
  if (itemName.find('\0') != std::string::npos || itemName.find('\\') != std::string::npos ||
      itemName.find(':') != std::string::npos)
    return false;
  return engine::Resources::IsSafePath(itemName);
}

engine::TexturePtr SOData::LoadPackaged(const std::string& itemName, int width) {
  if (!IsPackagedName(itemName)) {
    if (!itemName.empty()) platform::Log::Warning("SOData: refused picture name from outside the app's pictures");
    return nullptr;
  }
  return engine::Resources::Default().LoadTexture(itemName, std::max(width, 0), 0);
}

const engine::TexturePtr& SOData::LoadOnce(engine::TexturePtr& icon, const std::string& path) {
  if (!icon && !path.empty()) icon = LoadPackaged(path);
  return icon;
}

int SOData::PreviewWidth(float pixels) {
  constexpr int kStep = 32;
  // The negated test sends NaN to 0 as well. Other widths round up to a multiple of 32: 33 gives
  // 64 and 1000 gives 1024. Capping before the cast keeps a huge value from overflowing int.
  if (!(pixels >= 1.0f)) return 0;
  const int w = static_cast<int>(std::ceil(std::min(pixels, 1024.0f) / kStep)) * kStep;
  return std::min(w, 1024);
}

// `width` counts only for packaged pictures. A record with a pack name does not fall back to the
// app's own art: a refused name, no store or no sprite gives null.
engine::TexturePtr SOData::FindPicture(const std::string& itemName, const ItemData* item, PackSprites* packs, int width) {
  if (item && !item->bundleName.empty()) {
    // Pack names come from the catalogue; they still must not reach outside the pack folder.
    if (!IsPackagedName(item->bundleName) || item->bundleName.find('/') != std::string::npos ||
        !IsPackagedName(itemName)) {
      platform::Log::Warning("SOData: refused asset-pack picture with an unsafe name");
      return nullptr;
    }
    const std::string path = "assets/update_assets/" + item->bundleName + "/" + itemName + ".png";
    engine::TexturePtr sprite = packs ? packs->LoadSprite(item->bundleName, path) : nullptr;
    platform::Log::Debug("SOData: pack picture " + path + " -> " + (sprite ? sprite->Name() : std::string("none")));
    return sprite;
  }
  return LoadPackaged(itemName, width);
}

void SOCatalogueData::SetIcon(PackSprites* packs) { icon = FindPicture(itemName, itemData.get(), packs); }

const engine::TexturePtr& SOCatalogueData::LoadIcon(PackSprites* packs) {
  if (!icon) SetIcon(packs);
  return icon;
}

engine::TexturePtr SOCatalogueData::IconAt(PackSprites* packs, int width) const {
  return FindPicture(itemName, itemData.get(), packs, width);
}

engine::TexturePtr SOIconData::SetRealIcon() const { return LoadPackaged(GetRealImageFor(itemName)); }

std::string SOIconData::GetRealImageFor(const std::string& itemName) {
  return itemName == "objects/balloon_5" ? "empty" : itemName;
}

const char* SOActionData::TypeName(types type) {
  // A negative value turns into a huge size_t, so one bound covers both ends.
  const auto i = static_cast<size_t>(type);
  return i < kTypeNames.size() ? kTypeNames[i] : "";
}

bool SOActionData::TypeFromName(const std::string& name, types* out) {
  for (size_t i = 0; i < kTypeNames.size(); ++i) {
    if (name == kTypeNames[i]) {
      *out = static_cast<types>(i);
      return true;
    }
  }
  return false;
}
