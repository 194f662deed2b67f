/*
 * Checks how records placed on the film stage become objects, and how those objects are dragged,
 * resized, ordered in depth, deleted and saved. The tests place a record through the stage's
 * manager or a global event, let frames pass where the result needs them, then read back the
 * record, the node and the stored keyframe. Placed objects and tests often share one record, so a
 * change made by the stage shows in the test's own pointer. Keyframes are counted from 1, so the
 * save of keyframe 1 is read from scenes[0]. Events and the stage instance are global state that
 * outlives a single call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "editor/inputs_manager.h"
#include "editor/object_signal.h"
#include "editor/scene_objects_orderer.h"
#include "editor/screenshot.h"
#include "engine/box_collider_2d.h"
#include "engine/camera.h"
#include "engine/scene_renderer.h"
#include "engine/sprite_renderer.h"
#include "stage_fixture.h"

using engine::Vec2;
using engine::Vec3;
using stage_test::EventCount;

namespace {

class StageObjects : public stage_test::StageTest {
 protected:
  // These tests call the drag operations themselves; the gesture step would repeat them.
  void SetUp() override {
    // The base set-up has to run first, since it creates the scenario that the next line reaches
    // into.
    StageTest::SetUp();
    scenario->GetNode()->GetComponent<InputsManager>()->SetEnabled(false);
  }
  // Input is injected in screen coordinates. Converting through the stage's own camera lets the
  // tests state their points in stage units.
  Vec2 Screen(Vec2 world) { return scenario->cam->WorldToScreen(world); }
  // The pointer goes to a stage point and a frame passes, as touch input sees it.
  void PointerTo(Vec2 world, bool press = false) {
    // A drag starts with a press and goes on with plain moves, so a test passes press = true once,
    // before BeginDrag, and leaves it out for the later points.
    if (press)
      Eng().GetInput().InjectMouseDown(Screen(world));
    else
      Eng().GetInput().InjectMouseMove(Screen(world));
    Step();
  }
  // New objects go to the end of the list, so the back is the one just placed. The list must not
  // be empty here, because back() on an empty vector is undefined.
  SceneObject* Last() { return objects->Objects().back(); }
};

TEST_F(StageObjects, PlacingSetsScaleAndNumbersPropsByStageCount) {
  auto first = Prop(1, 1);
  // A size of 0 would make the object vanish. Placing turns it into 1, and does so in the record
  // itself, which is why the test can read it from its own pointer.
  first->size = 0.0f;
  objects->AddSceneObject(first);
  EXPECT_EQ(first->size, 1.0f);
  EXPECT_EQ(Last()->GetNode()->LocalScale(), Vec2(1, 1));
  EXPECT_EQ(first->id, 0);  // first prop on an empty stage keeps 0

  objects->AddSceneObject(Prop(2, 1));
  objects->AddSceneObject(Prop(3, 1, "objects/dog", 7));
  EXPECT_EQ(objects->Objects()[1]->data->id, 1);
  EXPECT_EQ(objects->Objects()[2]->data->id, 7);  // a record with an id keeps it
  auto fourth = Prop(4, 1);
  objects->AddSceneObject(fourth);
  // Three objects are already there, so the new id is 3. It is the count that is used, not the
  // highest id plus one, which would give 8 after the dog's 7.
  EXPECT_EQ(fourth->id, 3);
  // Placing also selects: the newest object is the one that a later remove acts on.
  EXPECT_EQ(objects->selected.Get(), Last());
  EXPECT_EQ(Last()->GetNode()->LocalPosition(), Vec3(4, 1, 0));
}

TEST_F(StageObjects, EachKindOfRecordGetsItsTemplate) {
  struct Case {
    const char* item;
    const char* node;
    // True where the placed object must hold an SOInputData record and be an ObjectSignal. The two
    // go together, so one flag serves both checks.
    bool textRecord;
  };
  const Case cases[] = {
      {"objects/cat", "Objeto", false},
      {"objects/balloon_1", "ObjectSignal", true},
      {"objects/balloon_2", "ObjectSignal", true},
      {"objects/balloon_3", "ObjectSignal", true},
      {"objects/balloon_5", "ObjectSignalText", true},
      {"objects/fin", "ObjectFinalSignal", false},
  };
  // The position is raised before it is used, so the six cases stand at x = -7, -4, -1, 2, 5 and 8
  // and do not cover one another.
  float x = -10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    objects->AddSceneObject(Prop(x += 3, 0, c.item));
    EXPECT_EQ(Last()->GetNode()->Name(), c.node);
    EXPECT_EQ(std::dynamic_pointer_cast<SOInputData>(Last()->data) != nullptr, c.textRecord);
    EXPECT_EQ(dynamic_cast<ObjectSignal*>(Last()) != nullptr, c.textRecord);
    auto* sr = Last()->GetNode()->GetComponentInChildren<engine::SpriteRenderer>(true);
    ASSERT_NE(sr, nullptr);
    ASSERT_TRUE(sr->Sprite());
    // The picture shown is looked up from the item name and need not carry that same name, so the
    // expected value goes through the same lookup.
    EXPECT_EQ(sr->Sprite()->Name(), SOIconData::GetRealImageFor(c.item));
  }
  // An avatar is an ordinary entry in the object list, but it can also be found by id, and placing
  // it fills both the avatar and the selectedAvatar handles.
  objects->AddSceneObject(Preset(0));
  ASSERT_EQ(objects->GetAvatarsInScene().size(), 1u);
  EXPECT_EQ(objects->GetAvatarsInScene()[0], Last()->data);
  EXPECT_EQ(objects->avatar.Get(), objects->GetAvatarInSceneById(0));
  EXPECT_EQ(objects->selectedAvatar.Get(), Last());
}

TEST_F(StageObjects, PlainBalloonRecordBecomesTextRecordWithTheSameFields) {
  // The values differ from one another and from the usual defaults, so a field lost or swapped in
  // the conversion shows up.
  auto icon = Prop(2, 3, "objects/balloon_1", 5);
  icon->rot = 15;
  icon->size = 1.5f;
  icon->customizationSerialized = "hola";
  objects->AddSceneObject(icon);
  // The object holds a different record from the one passed in, so the fields must be read from
  // the placed object and not from icon.
  auto input = std::dynamic_pointer_cast<SOInputData>(Last()->data);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->pos, Vec3(2, 3, 0));
  EXPECT_EQ(input->rot, 15);
  EXPECT_EQ(input->size, 1.5f);
  EXPECT_EQ(input->id, 5);
  EXPECT_EQ(input->customizationSerialized, "hola");
  auto* signal = dynamic_cast<ObjectSignal*>(Last());
  ASSERT_NE(signal, nullptr);
  ASSERT_NE(signal->field, nullptr);
  EXPECT_TRUE(signal->field->Sprite());  // the text is drawn
}

TEST_F(StageObjects, BalloonTextKeepsKeyframeSeparatorsOut) {
  auto icon = Prop(0, 0, "objects/balloon_2");
  objects->AddSceneObject(icon);
  auto* signal = dynamic_cast<ObjectSignal*>(Last());
  ASSERT_NE(signal, nullptr);
  // Both the ampersand and the asterisk become one space. With the spaces already around them that
  // leaves three between the words. An asterisk left in would clash with the one that parts item
  // name and text in a saved line, as in objects/balloon_1*hola.
  signal->SetField("sol & luna * mar");
  EXPECT_EQ(Last()->data->customizationSerialized, "sol   luna   mar");
  // The round trip shows why the cleaning matters: one object written must come back as one
  // object, whatever the user typed.
  SceneData frame;
  frame.AddSO(*Last()->data, "");
  SceneData back;
  ASSERT_TRUE(back.Deserialize(frame.Serialize()));
  ASSERT_EQ(back.all->size(), 1u);  // still one line
}

TEST_F(StageObjects, DeletingByRecordMatchesAvatarsByIdAndPropsByPosition) {
  // Two props share the point (1, 1) on purpose. One delete call takes the first match, the cat,
  // and leaves the dog, so the count goes from 3 to 2.
  objects->AddSceneObject(Prop(1, 1, "objects/cat"));
  objects->AddSceneObject(Prop(1, 1, "objects/dog"));
  objects->AddSceneObject(Preset(0, 5, 0));
  objects->DeleteSceneObject(Prop(1, 1, "objects/tree"));  // names are not compared
  ASSERT_EQ(objects->Count(), 2u);
  EXPECT_EQ(objects->Objects()[0]->data->itemName, "objects/dog");

  // The id matches the placed avatar while the position is far from its (5, 0). It is removed all
  // the same, because position plays no part for avatars.
  auto other = std::make_shared<SOAvatarData>();
  other->id = 0;
  other->pos = Vec3(-9, -9, 0);
  objects->DeleteSceneObject(other);
  ASSERT_EQ(objects->Count(), 1u);
  objects->DeleteSceneObject(Prop(8, 8));  // nothing there: nothing happens
  EXPECT_EQ(objects->Count(), 1u);
}

TEST_F(StageObjects, DraggedAvatarTurnsTowardsTheDragAndPropsNever) {
  objects->AddSceneObject(Preset(0, 0, 0));
  objects->AddSceneObject(Prop(8, 0));
  // One run for an avatar and one for a prop with the same pointer path, shifted by startX. The
  // expected turn is the one difference between them.
  struct Case {
    SceneObject* object;
    float startX;
    bool turns;
  };
  for (Case c : {Case{objects->Objects()[0], 0.0f, true}, Case{objects->Objects()[1], 8.0f, false}}) {
    SCOPED_TRACE(c.object->data->itemName);
    engine::Node* node = c.object->GetNode();
    PointerTo(Vec2(c.startX, 2), true);
    c.object->BeginDrag();
    EXPECT_TRUE(c.object->isBeingHeld);
    // With size 1 the horizontal scale is 1, or -1 when mirrored, so the sign alone tells which
    // way the object faces.
    const float sign = c.turns ? -1.0f : 1.0f;
    PointerTo(Vec2(c.startX - 2, 2));
    c.object->Move();
    EXPECT_EQ(node->LocalScale().x, sign);
    EXPECT_EQ(c.object->data->goLeft, c.turns);
    // The object moves by as much as the pointer did. The tolerance covers the rounding on the way
    // from stage to screen and back.
    EXPECT_NEAR(c.object->data->pos.x, c.startX - 2, 1e-3);
    PointerTo(Vec2(c.startX - 4, 2));
    c.object->Move();
    EXPECT_EQ(node->LocalScale().x, sign);  // further left: no turn back
    // The pointer goes from -4 to -1 relative to the start. That is still left of where the drag
    // began, yet the avatar turns right: the facing follows the latest movement, not the total
    // offset.
    PointerTo(Vec2(c.startX - 1, 2));
    c.object->Move();
    EXPECT_EQ(node->LocalScale().x, 1.0f);
    EXPECT_FALSE(c.object->data->goLeft);
    // Created after the moves, so it counts what ending the drag raises: one reorder request, also
    // once the following frame has passed.
    EventCount reorder(Events::ReorderSceneObjectsInZ);
    c.object->StopDrag();
    // The button must be up again before the next case, or its press would not begin from a
    // released pointer.
    Eng().GetInput().InjectMouseUp(Screen(Vec2(0, 0)));
    Step();
    EXPECT_FALSE(c.object->isBeingHeld);
    EXPECT_EQ(reorder.count, 1);
  }
}

TEST_F(StageObjects, PinchStaysWithinBoundsAndUndoesADragTurn) {
  objects->AddSceneObject(Preset(0, 0, 0));
  SceneObject* a = Last();
  PointerTo(Vec2(0, 2), true);
  a->BeginDrag();
  PointerTo(Vec2(-2, 2));
  a->Move();
  ASSERT_TRUE(a->data->goLeft);
  // The avatar is still mirrored from the drag at this point. Resizing clears the flag and makes
  // the horizontal scale positive, so record and node agree again.
  a->Resize(0.0f);  // fingers at rest shrink a little
  EXPECT_FALSE(a->data->goLeft);
  EXPECT_GT(a->GetNode()->LocalScale().x, 0.0f);
  EXPECT_LT(a->data->size, 1.0f);
  // The steps are tiny, hence the large number of them. Exact equality afterwards shows that the
  // size is clamped and does not merely come near the bound.
  for (int i = 0; i < 5000; ++i) a->Resize(0.0f);
  EXPECT_EQ(a->data->size, SceneObject::MIN_SCALE);
  for (int i = 0; i < 50; ++i) a->Resize(500.0f);
  EXPECT_EQ(a->data->size, SceneObject::MAX_SCALE);
  // At the upper bound the node is scaled by 2 on both axes, so the clamp reaches the visible node
  // as well as the record.
  EXPECT_EQ(a->GetNode()->LocalScale(), Vec2(2, 2));
  auto left = Preset(1, 6, 0);
  left->goLeft = true;  // as a keyframe line can place it: the body mirrored
  objects->AddSceneObject(left);
  // A record placed with goLeft set mirrors the asset node inside the avatar, whereas a drag flips
  // the avatar's own node. Resize has to undo both forms.
  auto* placedLeft = dynamic_cast<Avatar*>(Last());
  ASSERT_EQ(placedLeft->asset->LocalScale().x, -1.0f);
  placedLeft->Resize(1.0f);
  EXPECT_FALSE(left->goLeft);
  EXPECT_EQ(placedLeft->asset->LocalScale().x, 1.0f);  // shown as it will be stored
  a->Rotate(-30);
  a->Rotate(10);  // absolute, not added
  EXPECT_EQ(a->GetNode()->LocalRotation(), 10.0f);
  EXPECT_EQ(a->data->rot, 10.0f);
}

TEST_F(StageObjects, HitAreaCoversThePropPicture) {
  objects->AddSceneObject(Prop(0, 0, "objects/tree"));
  SceneObject* tree = Last();
  auto* sr = tree->GetNode()->GetComponent<engine::SpriteRenderer>();
  ASSERT_TRUE(sr->Sprite());
  // The expected box is taken from the drawn sprite, so the check holds for whatever picture the
  // prop uses.
  const engine::Rect bounds = sr->WorldBounds();
  auto* box = tree->GetNode()->GetComponent<engine::BoxCollider2D>();
  ASSERT_NE(box, nullptr);
  EXPECT_NEAR(box->size.x, bounds.w, 1e-3);
  EXPECT_NEAR(box->size.y, bounds.h, 1e-3);
  // The prop stands on its position with its bottom edge. Its area therefore runs from y = 0 up to
  // bounds.h, and a point at -0.5 is already outside.
  EXPECT_TRUE(box->OverlapPoint(Vec2(0, bounds.h * 0.9f)));  // near its top
  EXPECT_FALSE(box->OverlapPoint(Vec2(0, -0.5f)));           // under the ground
  // The same point is asked of the physics world, the way a touch finds an object. Exactly one hit
  // means that nothing else on the stage catches it.
  auto hits = engine::Physics2D::OverlapPoint(Eng(), Vec2(0, bounds.h * 0.5f));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0], box);
}

TEST_F(StageObjects, DepthFollowsHeightWithinASecondAndRecordsKeepTheirZ) {
  objects->AddSceneObject(Prop(0, 0));
  SceneObject* p = Last();
  p->GetNode()->SetLocalPosition(Vec3(0, 4, 0));
  // Node and record hold separate positions, so both are moved to keep them in step.
  p->data->pos = Vec3(0, 4, 0);
  // The new depth may take up to a second to appear, so the frames pass before it is read. Height
  // 4 then gives z = 2, half the height, on the node alone; the record keeps 0.
  for (int i = 0; i < 61; ++i) Step();
  EXPECT_FLOAT_EQ(p->GetNode()->LocalPosition().z, 2.0f);
  EXPECT_EQ(p->data->pos.z, 0.0f);
}

TEST_F(StageObjects, BackgroundComesFromTheCatalogueAndAnUnknownIdIsKept) {
  auto park = std::make_shared<SOBGData>();
  park->id = 12;
  park->itemName = "Backgrounds/park";
  park->SetIcon(nullptr);
  items->backgrounds.push_back(park);
  // The request carries an id and no picture. The pointer comparison below shows that the stage
  // takes over the catalogue's own record and not this one.
  auto wanted = std::make_shared<SOBGData>();
  wanted->id = 12;
  Events::AddSceneObject.Invoke(wanted);
  EXPECT_EQ(objects->bgData, park);
  EXPECT_EQ(objects->background->Sprite(), park->icon);
  // A background is kept apart from the placed objects and does not add to their count.
  EXPECT_EQ(objects->Count(), 0u);

  wanted = std::make_shared<SOBGData>();
  wanted->id = 99;
  Events::AddSceneObject.Invoke(wanted);
  EXPECT_EQ(objects->bgData->id, 99);
  EXPECT_FALSE(objects->background->Sprite());  // a plain backdrop: the camera's colour

  // A save writes the id back unchanged, so the film keeps it until the catalogue knows it.
  store->currentFilmData = std::make_shared<ScenesData::FilmData>();
  // The stored keyframe starts with background 12 and no objects, so reading 99 afterwards proves
  // that the save replaced it.
  SetFilm({"12#"}, 1);
  Events::OnSaveScene.Invoke();
  EXPECT_EQ(store->scenes[0].bgID, 99);
}

TEST_F(StageObjects, RemoveTakesTheSelectedObjectAndResetKeepsTheBackground) {
  objects->AddSceneObject(Prop(1, 0));
  objects->AddSceneObject(Prop(2, 0));
  int closed = 0;
  objects->closeAllPanels = [&] { ++closed; };
  EventCount hide(Events::HideSoButtons);
  // The second prop was placed last and is therefore selected. Removing it leaves the one at x =
  // 1, hides the object buttons once and closes the panels once.
  Events::RemoveSceneObject.Invoke();
  ASSERT_EQ(objects->Count(), 1u);
  EXPECT_EQ(objects->Objects()[0]->data->pos.x, 1.0f);
  EXPECT_EQ(hide.count, 1);
  EXPECT_EQ(closed, 1);
  const auto bg = objects->bgData;
  Events::RestartGame.Invoke();
  // No frame has passed since the restart, so both the list and the container's children must be
  // gone within the call itself.
  EXPECT_EQ(objects->Count(), 0u);
  EXPECT_EQ(objects->container->ChildCount(), 0u);
  EXPECT_EQ(objects->bgData, bg);
}

TEST_F(StageObjects, PickedObjectsReadEmptyOnceGoneAndRemovingThenDoesNothing) {
  objects->AddSceneObject(Prop(1, 0));
  objects->AddSceneObject(Preset(0, 3, 0));
  ASSERT_TRUE(objects->selected);
  ASSERT_TRUE(objects->avatar);
  objects->DeleteSceneObject(Preset(0));  // matched by id; empty at once, not at the frame's end
  EXPECT_FALSE(objects->selected);
  EXPECT_FALSE(objects->selectedAvatar);
  EXPECT_FALSE(objects->avatar);
  Events::RemoveSceneObject.Invoke();  // nothing selected any more: the cat stays
  EXPECT_EQ(objects->Count(), 1u);

  objects->AddSceneObject(Preset(1, 3, 0));
  objects->ResetScene();
  EXPECT_FALSE(objects->selected);
  EXPECT_FALSE(objects->avatar);
  Events::RemoveSceneObject.Invoke();
  EXPECT_EQ(objects->Count(), 0u);
}

TEST_F(StageObjects, PlacingResetsTouchInputWhereThereIsOne) {
  InputsManager* input = objects->inputsManager;
  ASSERT_NE(input, nullptr);  // the film maker has touch input
  for (const bool avatar : {true, false}) {
    SCOPED_TRACE(avatar ? "avatar" : "prop");
    // The three gesture flags are set by hand, as if a gesture were under way. Placing must clear
    // them, or the old gesture would carry on with the new object.
    input->isDragging = input->isResize = input->isRotating = true;
    if (avatar)
      objects->AddSceneObject(Preset(0, -3, 0));
    else
      objects->AddSceneObject(Prop(2, 0));
    EXPECT_FALSE(input->isDragging || input->isResize || input->isRotating);
  }

  // The player has none; placing there works all the same.
  Scenario* player = StageScenes::BuildPlayer(Eng());
  Step();
  SceneObjectsManager* stage = player->sceneObejctsManager;
  // The pointer is null on this stage, so placing has to test it before resetting any gesture.
  EXPECT_EQ(stage->inputsManager, nullptr);
  stage->AddSceneObject(Preset(0, -3, 0));
  stage->AddSceneObject(Prop(2, 0));
  EXPECT_EQ(stage->Count(), 2u);
}

// Adds a film with two empty keyframes, both on background 3, with keyframe 1 current. The saves
// write into that film, and the thumbnail tests read its picture.
class StageSave : public StageObjects {
 protected:
  void SetUp() override {
    StageObjects::SetUp();
    store->currentFilmData = std::make_shared<ScenesData::FilmData>();
    SetFilm({"3#", "3#"}, 1);
  }
};

TEST_F(StageSave, WritesEveryObjectInPlacingOrderAndOwnLooksOnlyForOwnFilms) {
  objects->AddSceneObject(Preset(0, -3, 0));
  objects->AddSceneObject(Preset(1, 3, 0));
  auto balloon = Prop(0, 6, "objects/balloon_1");
  balloon->customizationSerialized = "hola";
  objects->AddSceneObject(balloon);
  auto bg = std::make_shared<SOBGData>();
  bg->id = 4;
  objects->AddSceneObject(bg);

  // The same stage is saved twice, and only the film's owner changes. The counter is created anew
  // in each pass, so the two avatars give 2 looks for the first save and 0 for the second.
  for (bool own : {true, false}) {
    SCOPED_TRACE(own ? "own film" : "another user's film");
    if (!own) store->currentFilmData->userID = "someone-else";
    EventCount looks(Events::SetNewCustomization);
    Events::OnSaveScene.Invoke();
    const SceneData& frame = store->scenes[0];
    EXPECT_EQ(frame.bgID, 4);
    ASSERT_EQ(frame.all->size(), 3u);
    EXPECT_EQ(SceneData::KindOf((*frame.all)[0]), "a");
    EXPECT_EQ(SceneData::GetAvatarFromSring((*frame.all)[1])->id, 1);
    // Read from the left: id 2, as two avatars came before it; x 0 and y 6; z and rotation 0; size
    // 1; not facing left; kind o; then the item name and, after the asterisk, the text.
    EXPECT_EQ((*frame.all)[2], "2|0|6|0|0|1|False|o|objects/balloon_1*hola");
    EXPECT_EQ(looks.count, own ? 2 : 0);
  }
}

TEST_F(StageSave, APresetLookIsWrittenBackAsItWasRead) {
  auto preset = Preset(1);
  // Copied before placing, because the record is shared with the stage and could be changed by it.
  const std::string look = preset->customizationSerialized;
  objects->AddSceneObject(preset);
  Events::OnSaveScene.Invoke();
  auto back = SceneData::GetAvatarFromSring((*store->scenes[0].all)[0]);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->customizationSerialized, look);
}

TEST_F(StageSave, ThumbnailOnlyFromTheFirstKeyframeAndOneFrameLater) {
  Screenshot* shot = scenario->screenshot;
  ASSERT_NE(shot, nullptr);
  // Saving keyframe 2 must leave takeShot unset. It is tested first, since a request from keyframe
  // 1 would hide the difference.
  store->currentSceneId = 2;
  Events::OnSaveScene.Invoke();
  EXPECT_FALSE(shot->takeShot);
  store->currentSceneId = 1;
  Events::OnSaveScene.Invoke();
  EXPECT_TRUE(shot->takeShot);
  Step();
  EXPECT_FALSE(store->currentFilmData->thumb);  // taken, handed over next frame
  Step();
  ASSERT_TRUE(store->currentFilmData->thumb);
  EXPECT_EQ(store->currentFilmData->thumb->Width(), shot->thumbRes.width);
  EXPECT_EQ(store->currentFilmData->thumb->GetImage().GetPixel(0, 0).a, 255);
}

// Leaving the film maker in the frame of a save destroys the stage before its capture is handed
// over: it is handed over then, to this story; a later story's capture is not written as this
// one's picture.
TEST_F(StageSave, ACaptureStillPendingWhenTheStageCloses) {
  store->currentSceneId = 1;
  Events::OnSaveScene.Invoke();
  ASSERT_TRUE(store->thumbRequested);
  // No frame is stepped after this, so the pending picture has to be handed over during Destroy
  // itself, and the request has to be cleared with it.
  scenario->screenshot->GetNode()->Destroy();
  EXPECT_FALSE(store->thumbRequested);
  ASSERT_TRUE(store->currentFilmData->thumb);
  EXPECT_EQ(store->currentFilmData->thumb->Width(), 320);
}

// Next saves keyframe 1 and shows keyframe 2 in the same frame: the thumbnail must still be
// the stage the user left.
TEST_F(StageSave, ThumbnailShowsTheStageAsItWasWhenAsked) {
  auto park = std::make_shared<SOBGData>();
  park->id = 1;
  park->itemName = "Backgrounds/park";
  park->SetIcon(nullptr);
  items->backgrounds.push_back(park);
  // The keyframes differ in background and in object: the park with a house at x = 0, against the
  // uncatalogued 77 with a cat at x = 6.
  SetFilm({"1#0|0|0|0|0|1|False|o|objects/house", "77#0|6|0|0|0|1|False|o|objects/cat"}, 1);
  store->AddSceneObjectsToScene(true);
  Step();
  Screenshot* shot = scenario->screenshot;
  auto render = [&] {
    // Uses the thumbnail's own camera and size, so the pictures can be compared pixel by pixel.
    auto img = engine::SceneRenderer::RenderCameraToImage(Eng(), *scenario->cam, shot->thumbRes.width,
                                                          shot->thumbRes.height);
    // A fatal assertion returns without a value and cannot be used in a lambda that returns an
    // image. A failed render is reported here and an empty image goes back.
    EXPECT_TRUE(img);
    return img ? *img : engine::Image();
  };
  const engine::Image first = render();

  Events::OnSaveScene.Invoke();  // what Next does, all in one frame
  store->currentSceneId = 2;
  store->AddSceneObjectsToScene(true);
  // This is what a capture taken too late would show. It must be rendered before the frames pass,
  // like the change of keyframe itself.
  const engine::Image second = render();
  Step();
  Step();
  ASSERT_TRUE(store->currentFilmData->thumb);
  const engine::Image& thumb = store->currentFilmData->thumb->GetImage();
  ASSERT_EQ(thumb.Width(), first.Width());
  ASSERT_EQ(thumb.Height(), first.Height());
  int sameAsFirst = 0, sameAsSecond = 0;
  for (int y = 0; y < thumb.Height(); ++y)
    for (int x = 0; x < thumb.Width(); ++x) {
      const engine::Rgba8 t = thumb.GetPixel(x, y), a = first.GetPixel(x, y), b = second.GetPixel(x, y);
      // Alpha is left out: just the visible colours have to agree.
      sameAsFirst += t.r == a.r && t.g == a.g && t.b == a.b;
      sameAsSecond += t.r == b.r && t.g == b.g && t.b == b.b;
    }
  const int all = thumb.Width() * thumb.Height();
  EXPECT_EQ(sameAsFirst, all);  // keyframe 1: the park and the house
  // Guards the check above: if both keyframes looked alike, matching the first would prove
  // nothing.
  EXPECT_LT(sameAsSecond, all / 2);
}

TEST_F(StageObjects, StageWaitsForALoadingFilmThenShowsItsFirstKeyframe) {
  // A second stage starts in a new scene while the film is still loading.
  store->currentFilmData = std::make_shared<ScenesData::FilmData>();
  store->currentFilmData->id = "7";
  store->currentFilmData->framecount = 1;
  store->loadedDone = false;
  engine_->Scenes().Register("Game", [](engine::Engine& e) { StageScenes::BuildGame(e); });
  engine_->Scenes().LoadScene("Game");
  Step();
  EventCount loaded(Events::OnLoadFilm);
  EventCount overlay(Events::OnLoading);
  // Thirty frames of 0.05 make 1.5 seconds, during which the stage must keep waiting and not
  // announce the film.
  for (int i = 0; i < 30; ++i) Step(0.05);
  EXPECT_EQ(loaded.count, 0);
  // Keyframe 2 is made current on purpose, so that the switch back to 1 is visible once loading
  // ends.
  SetFilm({"1#0|2|0|0|0|1|False|o|objects/cat", "1#"}, 2);
  store->currentFilmData->framecount = 2;
  store->loadedDone = true;
  for (int i = 0; i < 5; ++i) Step(0.05);
  EXPECT_EQ(loaded.count, 1);
  EXPECT_EQ(overlay.count, 1);
  EXPECT_EQ(store->currentSceneId, 1);
  // The scene change replaced the fixture's stage, so its scenario and objects pointers must not
  // be used here. The new stage is reached through the instance.
  ASSERT_NE(Scenario::Instance(), nullptr);
  ASSERT_EQ(Scenario::Instance()->sceneObejctsManager->Count(), 1u);  // keyframe 1 is on the stage
  EXPECT_EQ(Scenario::Instance()->sceneObejctsManager->Objects()[0]->data->itemName, "objects/cat");

  engine_->Scenes().Register("Empty", [](engine::Engine&) {});
  engine_->Scenes().LoadScene("Empty");
  Step();
  EventCount placed(Events::AddSceneObject);
  store->AddSceneObjectsToScene(true);  // no stage: nothing is shown
  EXPECT_EQ(placed.count, 0);
}

}  // namespace
