// SceneDataStage: the stage side of a keyframe: showing its lines (changing only what differs
// from the keyframe shown before) and walking its avatars towards the next keyframe.
#pragma once

#include <string_view>

#include "engine/math.h"

class SceneData;
class ScenesData;
class SceneObjectsManager;
class CharacterMover;
struct SOData;

class SceneDataStage {
 public:
  SceneDataStage() = delete;

  // Shows the film store's active keyframe on the registered stage: DeleteChangedSO, then
  // AddSceneObjects, compared with the neighbour the user arrived from.
  static void AddSceneObjectsToScene(ScenesData& store, bool next);
  // The keyframe assumed on the stage: the one before the active one when moving forward, the
  // one after it when moving back; null when there is none.
  static const SceneData* ShownBefore(const ScenesData& store, bool next);

  // `shown` is the keyframe assumed on the stage (null: none); `stage` may be null.
  static void DeleteChangedSO(const SceneData& active, const SceneData* shown, SceneObjectsManager* stage);
  static void AddSceneObjects(const SceneData& active, const SceneData* shown, SceneObjectsManager* stage);

  // Remove or place the object of one line; lines of other kinds, and lines that do not read,
  // are skipped (the latter with a log line).
  static void DeleteSO(std::string_view line, SceneObjectsManager* stage);
  static void AddSO(std::string_view line, SceneObjectsManager* stage);

  // Where the avatar must walk to in `following`; (0, 0, 0) means it does not walk.
  static engine::Vec3 CharacterShouldWalkTo(const SceneData* following, const SOData& record, int avatarID);
  static void MakeCharactersWalk(const SceneData& active, const SceneData* following, float timeToNextFrame,
                                 CharacterMover* movement);
  // The same for the film store's active keyframe, through the registered stage.
  static void MakeCharactersWalk(ScenesData& store, float timeToNextFrame);
};
