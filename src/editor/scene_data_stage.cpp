/*
 * Turns the text lines of a keyframe into objects on the stage and into walks for its avatars. A
 * change of keyframe runs in two passes: objects whose line is gone from the active keyframe are
 * removed, then new or altered lines are placed, while identical lines leave their objects alone.
 * Each line is parsed into a fresh record, which serves the stage as a search key when deleting
 * and as the starting record when adding. The background follows the lines as an event. Walking is
 * a separate step that compares the active keyframe with the following one.
 */
#include "editor/scene_data_stage.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/data.h"
#include "app/events.h"
#include "economy/items.h"
#include "editor/character_mover.h"
#include "editor/scenario.h"
#include "editor/scene_objects_manager.h"
#include "film/scene_data.h"
#include "film/scenes_data.h"
#include "platform/log.h"
#include "records/item_data.h"
#include "records/so_data.h"
#include "records/text.h"

namespace {

SceneObjectsManager* RegisteredStage() {
  Scenario* s = Scenario::Instance();
  return s ? s->sceneObejctsManager : nullptr;
}

bool Contains(const std::vector<std::string>& lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// An absent list and an empty one differ: an empty list still counts as a keyframe, so the objects
// of the one shown before are removed, while without a list both passes leave the stage as it is.
bool HasLines(const SceneData* s) { return s && s->all.has_value(); }

void SkipUnreadable(std::string_view line) {
  platform::Log::Warning("SceneData: skipped a keyframe line that does not read (" + std::to_string(line.size()) +
                         " characters)");
}

// Lines come from other users' films: an object cannot stand at NaN or grow to infinity.
bool Finite(const SOData& r) {
  // A NaN position would also defeat the stage's lookup by position, since a distance computed
  // from it never compares as smaller than the limit.
  return std::isfinite(r.pos.x) && std::isfinite(r.pos.y) && std::isfinite(r.pos.z) && std::isfinite(r.rot) &&
         std::isfinite(r.size);
}

std::shared_ptr<SOIconData> IconFromLine(std::string_view line) {
  auto record = std::make_shared<SOIconData>();
  if (!SceneData::SetSOData(line, *record) || !Finite(*record)) return nullptr;
  return record;
}

// A prop of an asset pack is stored by its picture's name alone; its item (and so its pack)
// comes from the props list, or its picture would be looked for among the packaged ones.
std::shared_ptr<ItemData> PackItemFor(const std::string& itemName) {
  const Data* app = Data::Instance();
  // Without the item lists the answer is null too, and AddSO then asks for the icon without a pack
  // item.
  if (!app || !app->items) return nullptr;
  for (const auto& sticker : app->items->stickers)
    if (sticker && sticker->itemName == itemName && sticker->itemData && !sticker->itemData->bundleName.empty())
      return sticker->itemData;
  return nullptr;
}

std::shared_ptr<SOAvatarData> AvatarFromLine(std::string_view line) {
  auto record = SceneData::GetAvatarFromSring(line);
  return record && Finite(*record) ? record : nullptr;
}

}  // namespace

const SceneData* SceneDataStage::ShownBefore(const ScenesData& store, bool next) {
  // currentSceneId counts from 1, so the active keyframe sits at index currentSceneId - 1. With
  // currentSceneId 3, moving forward gives index 1 and moving back gives index 3. An index outside
  // the list means there is no such neighbour.
  const int position = next ? store.currentSceneId - 2 : store.currentSceneId;
  if (position < 0 || position >= static_cast<int>(store.scenes.size())) return nullptr;
  return &store.scenes[static_cast<size_t>(position)];
}

void SceneDataStage::AddSceneObjectsToScene(ScenesData& store, bool next) {
  const SceneData* active = store.GetActiveScene();
  if (!active) return;
  const SceneData* shown = ShownBefore(store, next);
  SceneObjectsManager* stage = RegisteredStage();
  // Deletion goes first: AddSceneObjects counts what is left on the stage to decide whether
  // unchanged lines may be skipped.
  DeleteChangedSO(*active, shown, stage);
  AddSceneObjects(*active, shown, stage);
}

void SceneDataStage::DeleteSO(std::string_view line, SceneObjectsManager* stage) {
  const std::string_view kind = SceneData::KindOf(line);
  std::shared_ptr<SOData> record;
  if (kind == "a")
    record = AvatarFromLine(line);
  else if (kind == "o")
    record = IconFromLine(line);
  else
    return;
  if (!record) {
    SkipUnreadable(line);
    return;
  }
  // The record is only a key here: the stage finds an avatar by its id, wherever it stands, and a
  // prop by its position.
  if (stage) stage->DeleteSceneObject(record);
}

void SceneDataStage::AddSO(std::string_view line, SceneObjectsManager* stage) {
  const std::string_view kind = SceneData::KindOf(line);
  std::shared_ptr<SOData> record;
  if (kind == "a") {
    auto avatar = AvatarFromLine(line);
    if (!avatar) {
      SkipUnreadable(line);
      return;
    }
    // Raised before the avatar is placed, and also when there is no stage to place it on.
    Events::SetNewCustomization.Invoke(avatar->customizationSerialized);
    record = avatar;
  } else if (kind == "o") {
    auto icon = IconFromLine(line);
    if (!icon) {
      SkipUnreadable(line);
      return;
    }
    // "objects/balloon_1*the text": the item name, then a balloon's text.
    const auto pieces = SplitText(icon->itemName, '*');
    if (pieces.size() >= 2) {
      icon->customizationSerialized = std::string(pieces[1]);
      icon->itemName = std::string(pieces[0]);
    }
    // Looked up after the split, because the props list is searched by the item name without the
    // balloon's text.
    if (!icon->itemData) icon->itemData = PackItemFor(icon->itemName);
    icon->SetIcon(Data::Packs());
    record = icon;
  } else {
    return;
  }
  if (stage) stage->AddSceneObject(record);
}

void SceneDataStage::DeleteChangedSO(const SceneData& active, const SceneData* shown, SceneObjectsManager* stage) {
  if (stage && stage->Count() == 0) return;
  if (!HasLines(shown) || !HasLines(&active)) return;
  // Copied: removing objects runs their handlers, which must not pull the lists from under us.
  const std::vector<std::string> before = *shown->all;
  const std::vector<std::string> lines = *active.all;
  for (const std::string& line : before)
    if (!Contains(lines, line)) DeleteSO(line, stage);
}

void SceneDataStage::AddSceneObjects(const SceneData& active, const SceneData* shown, SceneObjectsManager* stage) {
  if (!HasLines(&active)) return;
  // `shown` is only assumed to be on the stage. If nothing stands there, skipping the unchanged
  // lines would leave their objects missing, so each line is placed.
  const bool stageEmpty = stage && stage->Count() == 0;
  // Copied: placing objects raises events whose handlers may edit keyframes.
  const std::vector<std::string> lines = *active.all;
  const int bgID = active.bgID;
  const std::vector<std::string> before = HasLines(shown) ? *shown->all : std::vector<std::string>();
  const bool compare = HasLines(shown) && !stageEmpty;
  for (const std::string& line : lines) {
    // Lines unchanged since the keyframe shown keep their objects as they are (a running
    // animation goes on).
    if (compare && Contains(before, line)) continue;
    // An avatar with this id may still be standing in another pose; it has to go first, or two
    // avatars would share one id.
    DeleteSO(line, stage);
    AddSO(line, stage);
  }
  // Only the id is needed: SceneObjectsManager::SetBackground looks the rest up in the catalogue.
  auto bg = std::make_shared<SOBGData>();
  bg->id = bgID;
  bg->restored = true;
  Events::AddSceneObject.Invoke(bg);
  Events::SceneCompleteLoading.Invoke();
}

engine::Vec3 SceneDataStage::CharacterShouldWalkTo(const SceneData* following, const SOData& record, int avatarID) {
  const engine::Vec3 stay(0.0f, 0.0f, 0.0f);
  if (!HasLines(following)) return stay;
  for (const std::string& line : *following->all) {
    auto other = AvatarFromLine(line);
    if (!other || other->id != avatarID) continue;
    const engine::Vec3 d = other->pos - record.pos;
    // A walk needs the same size in both keyframes and a distance of at least 0.00001 (1e-10
    // squared). From (1, 0, 0) to (3, 0, 0) the squared distance is 4, so the result is (3, 0, 0):
    // the target itself, not the step.
    if (other->size != record.size || d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f) return stay;
    return other->pos;
  }
  return stay;
}

void SceneDataStage::MakeCharactersWalk(const SceneData& active, const SceneData* following, float timeToNextFrame,
                                        CharacterMover* movement) {
  if (!HasLines(&active) || !movement) return;
  const std::vector<std::string> lines = *active.all;
  for (const std::string& line : lines) {
    auto avatar = AvatarFromLine(line);
    if (!avatar) continue;
    const engine::Vec3 to = CharacterShouldWalkTo(following, *avatar, avatar->id);
    if (to == engine::Vec3(0.0f, 0.0f, 0.0f)) continue;
    movement->MoveCharacter(avatar->id, to, timeToNextFrame);
  }
}

void SceneDataStage::MakeCharactersWalk(ScenesData& store, float timeToNextFrame) {
  const SceneData* active = store.GetActiveScene();
  Scenario* stage = Scenario::Instance();
  if (!active || !stage) return;
  // On the last keyframe a null `following` makes each avatar stay, and a null movementManager
  // ends the call at once.
  MakeCharactersWalk(*active, store.GetNextActiveScene(), timeToNextFrame, stage->movementManager);
}
