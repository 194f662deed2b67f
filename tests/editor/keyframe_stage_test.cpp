/*
 * Checks how a stored keyframe is put on the stage. The stage is not rebuilt on each change: the
 * lines of the active keyframe are compared with those of its neighbour, and what both share stays
 * in place. An emptied stage gets every line, since nothing can be kept there. Tests load a film,
 * set the active keyframe, call Show and compare node pointers to tell kept objects from new ones.
 * Further tests cover bad lines, the choice of walk targets and pictures that come from an asset
 * pack.
 */
#include <gtest/gtest.h>

#include "editor/object_signal.h"
#include "editor/scene_data_stage.h"
#include "records/item_data.h"
#include "stage_fixture.h"

using engine::Vec3;
using stage_test::EventCount;

namespace {

// Keyframe lines as the stage writes them.
const std::string kCat = "0|1|0|0|0|1|False|o|objects/cat";
// Fields are parted by '|': first the id, then x and y, later rotation and size, and after a flag
// the kind, 'o' or 'a'. This line differs from the one above in x alone, which is enough to make
// it a different line.
const std::string kCatMoved = "0|1.5|0|0|0|1|False|o|objects/cat";
const std::string kDog = "1|-4|0|0|0|1|False|o|objects/dog";
// Kind 'a' is an avatar; what follows "|a|" is its look, itself parted by '*'.
const std::string kSofi = "0|-6|0|0|0|1|False|a|0*0*g*hair:1:3*dress:1:0*pants:3:1*shoe:1:0*eyes:1:4*skinbasic:1:1*ex_0*";
const std::string kSofiRight = "0|2|0|0|0|1|False|a|0*0*g*hair:1:3*dress:1:0*pants:3:1*shoe:1:0*eyes:1:4*skinbasic:1:1*ex_0*";

// Runs on the plain stage, without the film maker's buttons, so each test sets the active keyframe
// itself before Show.
class KeyframeStage : public stage_test::StageTest {
 protected:
  // The flag gives the direction of travel: true compares the active keyframe with the one before
  // it, false with the one after.
  void Show(bool next) { SceneDataStage::AddSceneObjectsToScene(*store, next); }
  // Searches by the record's x, not the node's. Exact comparison works because the values used,
  // such as 1.5 and -4, have exact float forms. Null if nothing stands there.
  engine::Node* NodeAt(float x) {
    for (SceneObject* o : objects->Objects())
      if (o->data->pos.x == x) return o->GetNode();
    return nullptr;
  }
};

TEST_F(KeyframeStage, OnlyChangedLinesAreRemovedAndPlacedAgain) {
  SetFilm({"2#" + kCat + "&" + kDog + "&" + kSofi, "2#" + kCatMoved + "&" + kDog + "&" + kSofi}, 1);
  Show(true);
  ASSERT_EQ(objects->Count(), 3u);
  engine::Node* dog = NodeAt(-4);
  engine::Node* sofi = objects->GetAvatarInSceneById(0)->GetNode();
  engine::Node* cat = NodeAt(1);

  store->currentSceneId = 2;
  // Attached after the first keyframe was shown, so it counts the change to the second alone.
  EventCount done(Events::SceneCompleteLoading);
  Show(true);
  EXPECT_EQ(done.count, 1);
  ASSERT_EQ(objects->Count(), 3u);
  EXPECT_EQ(NodeAt(-4), dog);  // untouched
  EXPECT_EQ(objects->GetAvatarInSceneById(0)->GetNode(), sofi);
  EXPECT_EQ(NodeAt(1), nullptr);  // the moved cat was removed...
  ASSERT_NE(NodeAt(1.5f), nullptr);  // ...and placed again
  EXPECT_NE(NodeAt(1.5f), cat);

  store->currentSceneId = 1;  // and back again, compared with the keyframe after
  Show(false);
  EXPECT_EQ(objects->Count(), 3u);
  EXPECT_NE(NodeAt(1), nullptr);
  EXPECT_EQ(NodeAt(-4), dog);
}

// Avatar 0 has the same line in both keyframes and avatar 1 moves from x 2 to 5. Being kept
// matters beyond speed: a new node would start its action from the beginning.
TEST_F(KeyframeStage, AnUnchangedAvatarKeepsItsRunningActionAndAMovedOneIsMadeAnew) {
  const std::string look = "*19*g*ex_1*";  // waving
  const std::string stays = "0|-6|0|0|0|1|False|a|0" + look;
  SetFilm({"2#" + stays + "&1|2|0|0|0|1|False|a|1" + look, "2#" + stays + "&1|5|0|0|0|1|False|a|1" + look}, 1);
  Show(true);
  // A third of a second, so that the waving clip is under way and a restart would show as a
  // smaller time.
  for (int i = 0; i < 20; ++i) Step();
  Avatar* still = AvatarWithId(0);
  Avatar* moved = AvatarWithId(1);
  ASSERT_TRUE(still && moved);
  ASSERT_EQ(still->GetAnimator()->CurrentState(), items->GetAction(19)->clip);
  const float before = still->GetAnimator()->NormalizedTime();
  ASSERT_GT(before, 0.0f);
  engine::Node* stillNode = still->GetNode();
  engine::Node* movedNode = moved->GetNode();

  store->currentSceneId = 2;
  Show(true);
  Step();
  ASSERT_EQ(AvatarWithId(0), still);
  EXPECT_EQ(still->GetNode(), stillNode);
  EXPECT_EQ(still->GetAnimator()->CurrentState(), items->GetAction(19)->clip);
  EXPECT_GT(still->GetAnimator()->NormalizedTime(), before);  // going on, not started over
  ASSERT_NE(AvatarWithId(1), nullptr);
  EXPECT_NE(AvatarWithId(1)->GetNode(), movedNode);
  EXPECT_EQ(AvatarWithId(1)->GetNode()->LocalPosition().x, 5.0f);
  EXPECT_EQ(objects->Count(), 2u);
}

// The film maker's delete: empty the stage, drop the active keyframe, show the one before.
// It shares lines with its own neighbour, which must not keep them off the emptied stage.
TEST_F(KeyframeStage, DeletingAKeyframeShowsTheNextInFullOnTheEmptiedStage) {
  // Keyframe 1 shares the cat and the dog with keyframe 2. Compared by lines alone, showing 2
  // would add just the avatar, one object where three belong.
  SetFilm({"2#" + kCat + "&" + kDog, "3#" + kCat + "&" + kDog + "&" + kSofi, "4#" + kDog}, 2);
  Show(true);
  ASSERT_EQ(objects->Count(), 3u);
  store->currentSceneId = 3;
  Show(true);
  ASSERT_EQ(objects->Count(), 1u);

  // Emptying comes before Show, since it is the empty stage that makes every line be placed.
  objects->ResetScene();
  store->RemoveScene(3);
  store->currentSceneId = 2;
  Show(true);
  EXPECT_EQ(objects->Count(), 3u);
  EXPECT_NE(NodeAt(1), nullptr);
  EXPECT_NE(NodeAt(-4), nullptr);
  EXPECT_NE(AvatarWithId(0), nullptr);
  EXPECT_EQ(objects->bgData->id, 3);
}

// Both keyframes hold the same two lines, so a comparison would find nothing to place. Keyframe 1
// was never shown, though, and its objects are not there to be kept.
TEST_F(KeyframeStage, AnEmptiedStageReceivesEveryLineAndTheBackground) {
  SetFilm({"2#" + kCat + "&" + kDog, "5#" + kCat + "&" + kDog}, 2);
  // Stays -1 if no background is announced.
  int bg = -1;
  // Objects and backgrounds are announced by the same event; the cast picks out the background
  // records.
  Events::AddSceneObject.Add(this, "bg", [&](const std::shared_ptr<SOData>& d) {
    if (auto b = std::dynamic_pointer_cast<SOBGData>(d)) bg = b->id;
  });
  Show(true);  // the stage is empty, so the keyframe before does not count
  Events::AddSceneObject.Remove(this, "bg");
  EXPECT_EQ(objects->Count(), 2u);
  EXPECT_EQ(bg, 5);
  EXPECT_EQ(objects->bgData->id, 5);
}

TEST_F(KeyframeStage, BadAndForeignLinesAreSkipped) {
  const std::vector<std::string> lines = {
      "0|1|2",                                   // too few fields
      "0|x|0|0|0|1|False|o|objects/cat",         // not a number
      "0|3|0|0|0|1|False|z|objects/cat",         // unknown kind
      "0|1e999|0|0|0|1|False|a|0*0*g*",          // out of range
      "0|NaN|0|0|0|1|False|a|0*0*g*",            // nowhere
      "0|2|0|0|0|Infinity|False|o|objects/cat",  // endless
      "0|5|0|0|0|1|False|o|../../etc/passwd",    // a path outside the pictures shows nothing
      kDog,
  };
  std::string text = "1#";
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "&" : "") + lines[i];
  // The text as a whole still reads successfully, which SetFilm checks; bad lines are dropped one
  // at a time when the keyframe is shown.
  SetFilm({text}, 1);
  Show(true);
  // Of eight lines six are dropped. The path line still makes an object, at index 0, but one
  // without a picture; the dog comes after it.
  ASSERT_EQ(objects->Count(), 2u);
  EXPECT_EQ(objects->Objects()[1]->data->itemName, "objects/dog");
  SetFilm({text, "1#"}, 2);
  Show(true);  // leaving that keyframe removes what it placed, junk or not
  EXPECT_EQ(objects->Count(), 0u);
}

// The line gives y 5, rotation 10 and size 1.25, and the text comes after the '*' that ends the
// picture's name.
TEST_F(KeyframeStage, BalloonLinesCarryTheirText) {
  SetFilm({"1#3|0|5|0|10|1.25|False|o|objects/balloon_3*¡Hola!"}, 1);
  Show(true);
  ASSERT_EQ(objects->Count(), 1u);
  auto* balloon = dynamic_cast<ObjectSignal*>(objects->Objects()[0]);
  ASSERT_NE(balloon, nullptr);
  auto input = std::dynamic_pointer_cast<SOInputData>(balloon->data);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->itemName, "objects/balloon_3");
  EXPECT_EQ(input->customizationSerialized, "¡Hola!");
  EXPECT_EQ(input->rot, 10.0f);
  EXPECT_EQ(balloon->GetNode()->LocalScale(), engine::Vec2(1.25f, 1.25f));
}

TEST_F(KeyframeStage, AKeyframeWithoutLinesChangesNothing) {
  SetFilm({"1#"}, 1);
  // No list at all, which is not the same as an empty one: Show returns without placing anything
  // or reporting completion.
  store->scenes[0].all.reset();
  EventCount done(Events::SceneCompleteLoading);
  EventCount added(Events::AddSceneObject);
  Show(true);
  EXPECT_EQ(done.count, 0);
  EXPECT_EQ(added.count, 0);
}

TEST_F(KeyframeStage, AvatarLinesRaiseTheirLook) {
  SetFilm({"1#" + kSofi}, 1);
  std::string look;
  Events::SetNewCustomization.Add(this, "look", [&](const std::string& s) { look = s; });
  Show(true);
  Events::SetNewCustomization.Remove(this, "look");
  // The 3 skips the "|a|" itself, so the event must carry exactly the rest of the line.
  EXPECT_EQ(look, kSofi.substr(kSofi.find("|a|") + 3));
}

// Needs no stage, as the function works from records alone. An all-zero vector means "no walk".
TEST(WalkTargets, OnlyTheSameAvatarAtTheSameSizeSomewhereElseWalks) {
  SOAvatarData here;
  here.id = 0;
  here.pos = Vec3(-6, 0, 0);
  here.size = 1;
  // Reads the lines into a keyframe of their own, which stands for the one that follows.
  auto next = [](const std::string& lines) {
    SceneData s;
    s.Deserialize("1#" + lines);
    return s;
  };
  const std::string look = "|a|0*0*g*ex_0*";
  struct Case {
    const char* what;
    std::string lines;
    Vec3 expected;
  };
  // The walker has id 0 and size 1 at x -6. In the second case the line of id 1 is passed over and
  // x 3 wins over the later 7. A target at the origin cannot be told from "no walk", so it gives
  // none.
  const Case cases[] = {
      {"moved", "0|2|1|0|0|1|False" + look, Vec3(2, 1, 0)},
      {"first line of that id wins", "1|9|9|0|0|1|False" + look + "&0|3|0|0|0|1|True" + look + "&0|7|0|0|0|1|False" + look,
       Vec3(3, 0, 0)},
      {"size changed", "0|2|0|0|0|1.5|False" + look, Vec3()},
      {"same place", "0|-6|0|0|0|1|True" + look, Vec3()},
      {"target at the origin", "0|0|0|0|0|1|False" + look, Vec3()},
      {"not there", "3|2|0|0|0|1|False" + look, Vec3()},
      {"a prop with that id", "0|2|0|0|0|1|False|o|objects/cat", Vec3()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneData following = next(c.lines);
    EXPECT_EQ(SceneDataStage::CharacterShouldWalkTo(&following, here, 0), c.expected);
  }
  EXPECT_EQ(SceneDataStage::CharacterShouldWalkTo(nullptr, here, 0), Vec3());
  // A keyframe that was never filled has no lines and must be treated like a missing one.
  SceneData noLines;
  EXPECT_EQ(SceneDataStage::CharacterShouldWalkTo(&noLines, here, 0), Vec3());
}


// The pictures of one asset pack, as the pack store hands them out.
struct OnePack : PackSprites {
  // Every request is noted as "bundle:path" and answered with the same picture, so a test can
  // check both what was asked and what was used.
  std::vector<std::string> asked;
  engine::TexturePtr picture = engine::Texture::FromImage(engine::Image(4, 4, {10, 200, 10, 255}), "cometa");
  engine::TexturePtr LoadSprite(const std::string& bundleName, const std::string& path) override {
    asked.push_back(bundleName + ":" + path);
    return picture;
  }
};

// The stored line holds just the picture's name. The pack is found again through the sticker of
// that name in the item lists, whose item names the bundle.
TEST_F(KeyframeStage, APropOfAnAssetPackKeepsItsPictureWhenReadBack) {
  auto item = std::make_shared<ItemData>();
  item->bundleName = "pack1";
  auto sticker = std::make_shared<SOIconData>();
  sticker->itemName = "objects/cometa";
  sticker->itemData = item;
  items->stickers.push_back(sticker);
  OnePack pack;
  data->packSprites = &pack;  // the app state's pack store
  SetFilm({"1#0|1|2|0|0|1|False|o|objects/cometa"}, 1);
  Show(true);
  // The pack is a local, so the pointer is cleared before it goes, and ahead of the ASSERTs, which
  // leave the test at once when they fail.
  data->packSprites = nullptr;
  ASSERT_EQ(objects->Count(), 1u);
  auto icon = std::dynamic_pointer_cast<SOIconData>(objects->Objects()[0]->data);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->icon, pack.picture);
  // One request, with the path built from the bundle's name and the picture's.
  EXPECT_EQ(pack.asked, (std::vector<std::string>{"pack1:assets/update_assets/pack1/objects/cometa.png"}));
}

}  // namespace
