// StageScenes: the stage configuration of the film maker ("Game") and film player ("Player").
#pragma once

#include <functional>

#include "engine/engine.h"

class Scenario;
struct SceneKit;

class StageScenes {
 public:
  StageScenes() = delete;

  // Pictures and models are drawn at 700 units a metre and shown at this many stage units per
  // unit (an avatar about 8.8 units tall), the scale the walking distances are tuned to.
  static constexpr float kStageUnitsPerArtUnit = 0.01f;
  // The stage camera's full view (the player's close-up frames it tighter).
  static constexpr float kViewHalfHeight = 13.4f;
  static constexpr float kViewCentreY = 3.9f;
  static constexpr float kCameraZ = -10.0f;
  // Film thumbnails and scene photos: the stage's 16:9 view at this size.
  static constexpr int kThumbWidth = 320;
  static constexpr int kThumbHeight = 180;

  // Builds the stage (camera, background, container, object templates, managers) into the
  // scene being built and returns its Scenario.
  static Scenario* BuildStage(engine::Engine& engine);
  static Scenario* BuildGame(engine::Engine& engine);
  static Scenario* BuildPlayer(engine::Engine& engine);

  // Registers "Game" and "Player". `before` runs first in each (the shared overlays, which
  // must hear the others' start-up). The others come from above the editor: `mover` puts the
  // walker of avatars (a CharacterMover) on each stage built, `playerOverlay` builds the
  // player's own screen over its stage and `gameOverlay` what the film maker carries (the
  // hamburger and the side menu).
  using StagePart = std::function<void(Scenario& stage)>;
  static void Register(engine::SceneManager& scenes, std::function<void(engine::Engine&)> before = {},
                       StagePart mover = {}, std::function<void(engine::Engine&)> playerOverlay = {},
                       std::function<void(engine::Engine&)> gameOverlay = {});
  // The same from the wiring's kit; the film maker opened on its own (--scene Game) also
  // brings up the app state it works on.
  static void RegisterFromKit(engine::SceneManager& scenes, const SceneKit& kit, StagePart mover = {},
                              std::function<void(engine::Engine&)> playerOverlay = {},
                              std::function<void(engine::Engine&)> gameOverlay = {});

  // The object templates the stage copies.
  static engine::NodeBuilder AvatarTemplate();
  // An avatar with the camera that films it whole for the avatar palette (a UIAvatar stand).
  static engine::NodeBuilder AvatarStandTemplate();
  static engine::NodeBuilder PropTemplate();
  // index 0: the three speech balloons; index 1: "objects/balloon_5" (text without a picture).
  static engine::NodeBuilder BalloonTemplate(int index);
  static engine::NodeBuilder EndSignTemplate();
};
