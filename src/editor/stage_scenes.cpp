/*
 * Assembles the stage in code: the camera with its Screenshot, the background, the container and
 * the managers, plus the templates that objects are created from. The template methods return
 * builders that create a node under a given parent each time they run. BuildStage wires them into
 * the SceneObjectsManager; BuildGame adds input and the user's avatar looks, while BuildPlayer
 * adds nothing. Register and RegisterFromKit put the scenes "Game" and "Player" in the scene
 * manager, each building its overlays first, then the stage, the mover and the extra screen.
 */
#include "editor/stage_scenes.h"

#include <algorithm>
#include <string>

#include "app/data.h"
#include "app/scene_kit.h"
#include "customization/avatar_customizer.h"
#include "customization/avatar_model.h"
#include "customization/my_avatars.h"
#include "economy/items.h"
#include "editor/avatar.h"
#include "editor/avatar_actions_manager.h"
#include "editor/avatar_expresions_manager.h"
#include "editor/avatars_in_inventory.h"
#include "editor/film_maker_scene.h"
#include "editor/inputs_manager.h"
#include "editor/object_final_signal.h"
#include "editor/object_signal.h"
#include "editor/objeto.h"
#include "editor/scenario.h"
#include "editor/scene_objects_manager.h"
#include "editor/scene_objects_orderer.h"
#include "editor/screenshot.h"
#include "engine/animation_clip.h"
#include "engine/animator.h"
#include "engine/box_collider_2d.h"
#include "engine/camera.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/sprite_renderer.h"
#include "platform/log.h"
#include "ui/theme.h"

namespace {

// 1 / 0.01 = 100 picture pixels to a stage unit, so a picture 880 pixels tall stands 8.8 units
// high.
constexpr float kPixelsPerUnit = 1.0f / StageScenes::kStageUnitsPerArtUnit;
// An avatar's hit area before its body is measured: about the figure (880 units tall).
constexpr float kAvatarWidth = 4.0f;
constexpr float kAvatarHeight = 8.8f;
// Where the text sits in the balloon pictures: the middle of the text box of balloon_1
// (x 110..650, y 110..390 from the top-left of its 760 x 560 picture), above the bottom centre.
constexpr float kBalloonTextY = (560.0f - 250.0f) * StageScenes::kStageUnitsPerArtUnit;
// The 110..650 span of that box, kept in picture pixels, whereas kBalloonTextY is in stage units:
// 310 * 0.01 = 3.1.
constexpr int kBalloonTextWidth = 540;

// The picture itself is left unset. Scale and pivot are fixed here so that an object's node
// position is the point where it touches the ground.
engine::SpriteRenderer* AddPicture(engine::Node* node) {
  auto* sr = node->AddComponent<engine::SpriteRenderer>();
  sr->pixelsPerUnit = kPixelsPerUnit;
  sr->pivot = engine::Vec2(0.5f, 0.0f);  // pictures stand on their bottom centre
  return sr;
}

// Null when there is no app state or no item list, so a template built without them starts with no
// action.
std::shared_ptr<SOActionData> DefaultAction() {
  const Data* app = Data::Instance();
  return app && app->items ? app->items->GetAction(0) : nullptr;
}

std::shared_ptr<SOExpData> DefaultExpression() {
  const Data* app = Data::Instance();
  return app && app->items ? app->items->GetExpression(0) : nullptr;
}

// Null both for a missing file and for one that cannot be parsed, but only the second is logged: a
// missing clip is passed over in silence.
std::shared_ptr<const engine::AnimationClip> LoadClip(const std::string& path) {
  auto text = engine::Resources::Default().ReadText(path);
  if (!text) return nullptr;
  std::string error;
  auto clip = engine::AnimationClip::FromJsonText(*text, error);
  if (!clip) platform::Log::Warning("StageScenes: clip " + path + " not usable (" + error + ")");
  return clip;
}

}  // namespace

engine::NodeBuilder StageScenes::AvatarTemplate() {
  return [](engine::Engine& engine, engine::Node* parent) -> engine::Node* {
    engine::Node* node = engine.CreateNode("Avatar", parent);
    auto* box = node->AddComponent<engine::BoxCollider2D>();
    box->size = engine::Vec2(kAvatarWidth, kAvatarHeight);
    // Raised by half its height, so the box spans 0 to 8.8 above the node's origin at the feet
    // instead of being centred on it.
    box->offset = engine::Vec2(0.0f, kAvatarHeight * 0.5f);
    auto* actions = node->AddComponent<AvatarActionsManager>();
    actions->currentAction = DefaultAction();
    auto* faces = node->AddComponent<AvatarExpresionsManager>();
    faces->currentExpresion = DefaultExpression();
    auto* dresser = node->AddComponent<AvatarCustomizer>();
    // Without the shipped girl model allStyles keeps its initial value; the sex is set either way
    // and agrees with the one given to the Avatar below.
    if (auto girl = AvatarModel::Shipped(sexs::GIRL)) dresser->allStyles = girl->DefaultStyles();
    dresser->data.sex = sexs::GIRL;
    auto* avatar = node->AddComponent<Avatar>();
    // Bodies are drawn in art units, so both builders are wrapped to bring them to stage scale.
    // The node keeps its own scale, which leaves the hit box above in stage units.
    avatar->girl_to_instantiate = Avatar::ScaledBody(AvatarModel::Template(sexs::GIRL), kStageUnitsPerArtUnit);
    avatar->boy_to_instantiate = Avatar::ScaledBody(AvatarModel::Template(sexs::BOY), kStageUnitsPerArtUnit);
    avatar->sex = sexs::GIRL;
    return node;
  };
}

engine::NodeBuilder StageScenes::AvatarStandTemplate() {
  return [](engine::Engine& engine, engine::Node* parent) -> engine::Node* {
    // Starts from the very avatar the stage uses, so a change to AvatarTemplate reaches the
    // palette as well.
    engine::Node* node = AvatarTemplate()(engine, parent);
    auto* stand = node->AddComponent<UIAvatar>();
    stand->avatar = node->GetComponent<Avatar>();
    // The whole figure with a little air above the hair and below the shoes, on a clear ground
    // so the palette button's own backdrop shows around it.
    engine::Node* camNode = node->CreateChild("StandCamera");
    camNode->SetLocalPosition(engine::Vec3(0.0f, kAvatarHeight * 0.5f, kCameraZ));
    auto* cam = camNode->AddComponent<engine::Camera>();
    // Half the view height: 8.8 * 0.56 = 4.928 around a centre at 4.4, so the view runs from about
    // -0.53 to 9.33 and leaves half a unit of air at each end.
    cam->orthographicSize = kAvatarHeight * 0.56f;
    cam->backgroundColor = engine::Color{0.0f, 0.0f, 0.0f, 0.0f};
    stand->cam = cam;
    return node;
  };
}

engine::NodeBuilder StageScenes::PropTemplate() {
  return [](engine::Engine& engine, engine::Node* parent) -> engine::Node* {
    engine::Node* node = engine.CreateNode("Objeto", parent);
    AddPicture(node);
    node->AddComponent<Objeto>();
    return node;
  };
}

// The index is captured by value because the builder runs after this call has returned. Here it
// decides only the node's name; both kinds get the same parts.
engine::NodeBuilder StageScenes::BalloonTemplate(int index) {
  return [index](engine::Engine& engine, engine::Node* parent) -> engine::Node* {
    engine::Node* node = engine.CreateNode(index == 0 ? "ObjectSignal" : "ObjectSignalText", parent);
    AddPicture(node);  // the balloon's picture ("empty" for balloon_5) comes from the stage
    engine::Node* text = node->CreateChild("Text");
    // The slightly negative z puts the text nearer the camera, which stands at z -10, than the
    // balloon picture it is written on.
    text->SetLocalPosition(engine::Vec3(0.0f, kBalloonTextY, -0.001f));
    auto* field = text->AddComponent<engine::SpriteRenderer>();
    field->pixelsPerUnit = kPixelsPerUnit;
    field->color = ui::Theme::Default().ink;
    auto* signal = node->AddComponent<ObjectSignal>();
    signal->field = field;
    signal->wrapWidth = kBalloonTextWidth;
    return node;
  };
}

engine::NodeBuilder StageScenes::EndSignTemplate() {
  return [](engine::Engine& engine, engine::Node* parent) -> engine::Node* {
    engine::Node* node = engine.CreateNode("ObjectFinalSignal", parent);
    engine::Node* units = node->CreateChild("art_units");
    // The scale sits on a child between the sign and its model: the model's art units shrink to
    // stage size while the sign's own node stays at its normal scale.
    units->SetLocalScale(engine::Vec2(kStageUnitsPerArtUnit, kStageUnitsPerArtUnit));
    engine::Node* still = nullptr;
    engine::Node* closing = nullptr;
    std::string error;
    auto text = engine::Resources::Default().ReadText("anim/props/fin_model.json");
    // A file that cannot be read leaves `error` empty, so the warning below then shows nothing
    // between its brackets.
    auto model = text ? AvatarModel::FromJsonText(*text, error) : nullptr;
    if (model) {
      engine::Node* root = model->Instantiate(engine, units, engine::Resources::Default());
      still = root->Find("still");
      closing = root->Find("closing");
      if (auto clip = LoadClip("anim/props/fin_close.json")) root->AddComponent<engine::Animator>()->AddClip(clip);
    } else {
      platform::Log::Warning("StageScenes: end sign model not usable (" + error + "); a plain sign stands in");
    }
    if (!still) {
      still = units->CreateChild("still");
      auto* sr = still->AddComponent<engine::SpriteRenderer>();
      sr->pivot = engine::Vec2(0.5f, 0.0f);
    }
    auto* sign = node->AddComponent<ObjectFinalSignal>();
    sign->signal_to_hide = still;
    sign->panelToActive = closing;
    return node;
  };
}

// The order matters where one part is handed to another: camera, background and container exist
// before the managers that are given them. The Scenario comes last, on the same node as the
// SceneObjectsManager.
Scenario* StageScenes::BuildStage(engine::Engine& engine) {
  engine::Node* camNode = engine.CreateNode("StageCamera");
  camNode->SetLocalPosition(engine::Vec3(0.0f, kViewCentreY, kCameraZ));
  auto* cam = camNode->AddComponent<engine::Camera>();
  cam->orthographicSize = kViewHalfHeight;
  cam->isMain = true;
  cam->backgroundColor = engine::Color{0.93f, 0.95f, 0.98f, 1.0f};
  auto* shot = camNode->AddComponent<Screenshot>();
  shot->cameraToScreen = cam;
  // 320 x 180 is 16:9, so a capture has the shape of the background pictures whatever the window's
  // shape.
  shot->thumbRes = {kThumbWidth, kThumbHeight};

  engine::Node* stage = engine.CreateNode("Stage");
  engine::Node* bgNode = stage->CreateChild("Background");
  bgNode->SetLocalPosition(engine::Vec3(0.0f, kViewCentreY, 0.0f));
  auto* bg = bgNode->AddComponent<engine::SpriteRenderer>();
  bg->sortingOrder = -1;  // behind every object, whatever their depth
  // The 16:9 pictures cover the whole view, also on a wider window.
  const float aspect = std::max(16.0f / 9.0f, static_cast<float>(engine.ScreenWidth()) /
                                                  static_cast<float>(std::max(1, engine.ScreenHeight())));
  // The height of the view is fixed at 26.8 units. A 4:3 window still gets the 16:9 width of about
  // 47.6; one with an aspect of 2.4 gets 64.3, and the height then grows to about 36.2, so the
  // picture overflows at top and bottom instead of leaving bare sides.
  const float width = 2.0f * kViewHalfHeight * aspect;
  bg->SetSize(engine::Vec2(width, width * 9.0f / 16.0f));
  engine::Node* container = stage->CreateChild("Container");

  auto* objects = stage->AddComponent<SceneObjectsManager>();
  objects->container = container;
  objects->background = bg;
  objects->avatar_to_instantiate = AvatarTemplate();
  objects->object_to_instantiate = PropTemplate();
  // The position in the list is the template index: 0 for balloons with a picture, 1 for text
  // alone.
  objects->objectSignal_to_instantiate = {BalloonTemplate(0), BalloonTemplate(1)};
  objects->finalSignal_to_instantiate = {EndSignTemplate()};
  stage->AddComponent<SceneObjectsOrderer>();
  auto* scenario = stage->AddComponent<Scenario>();
  scenario->cam = cam;
  scenario->offset = engine::Vec3(0.0f, 0.0f, 0.0f);  // the stage where the camera frames it
  return scenario;
}

// Needs the Scenario's sceneObejctsManager to be filled by the time BuildStage returns, since the
// manager and the InputsManager are linked to each other through it.
Scenario* StageScenes::BuildGame(engine::Engine& engine) {
  Scenario* scenario = BuildStage(engine);
  auto* input = scenario->GetNode()->AddComponent<InputsManager>();
  input->sceneObjectsManager = scenario->sceneObejctsManager;
  scenario->sceneObejctsManager->inputsManager = input;
  scenario->GetNode()->AddComponent<MyAvatars>();  // the looks the user gave the preset characters
  return scenario;
}

Scenario* StageScenes::BuildPlayer(engine::Engine& engine) { return BuildStage(engine); }

void StageScenes::RegisterFromKit(engine::SceneManager& scenes, const SceneKit& kit, StagePart mover,
                                  std::function<void(engine::Engine&)> playerOverlay,
                                  std::function<void(engine::Engine&)> gameOverlay) {
  // The kit and the callbacks are captured by copy, because the scene can be built long after this
  // call's arguments are gone.
  scenes.Register("Game", [kit, mover, gameOverlay](engine::Engine& engine) {
    if (kit.overlays) kit.overlays(engine);
    // App state is created only if none exists, so arriving from another scene keeps the data
    // already loaded. It must precede the build, whose templates read Data for their default
    // action and expression.
    if (!Data::Instance() && kit.appState) kit.appState(engine);
    Scenario* stage = FilmMakerScene::Build(engine);
    if (mover) mover(*stage);
    if (gameOverlay) gameOverlay(engine);
  });
  // Unlike "Game", this scene does not create app state; it works with whatever Data is present.
  scenes.Register("Player", [kit, mover, playerOverlay](engine::Engine& engine) {
    if (kit.overlays) kit.overlays(engine);
    Scenario* stage = BuildPlayer(engine);
    if (mover) mover(*stage);
    if (playerOverlay) playerOverlay(engine);
  });
}

void StageScenes::Register(engine::SceneManager& scenes, std::function<void(engine::Engine&)> before,
                           StagePart mover, std::function<void(engine::Engine&)> playerOverlay,
                           std::function<void(engine::Engine&)> gameOverlay) {
  // Every callback is optional, and an empty one is skipped. The mover needs the finished stage,
  // and the overlay comes last so that it can find everything built before it.
  scenes.Register("Game", [before, mover, gameOverlay](engine::Engine& engine) {
    if (before) before(engine);
    Scenario* stage = FilmMakerScene::Build(engine);
    if (mover) mover(*stage);
    if (gameOverlay) gameOverlay(engine);
  });
  scenes.Register("Player", [before, mover, playerOverlay](engine::Engine& engine) {
    if (before) before(engine);
    Scenario* stage = BuildPlayer(engine);
    if (mover) mover(*stage);
    if (playerOverlay) playerOverlay(engine);
  });
}
