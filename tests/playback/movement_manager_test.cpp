#include <gtest/gtest.h>

#include "../editor/stage_fixture.h"
#include "editor/avatar_actions_manager.h"
#include "editor/scene_data_stage.h"
#include "playback/movement_manager.h"

using engine::Vec3;

namespace {

class Movement : public stage_test::StageTest {
 protected:
  Avatar* Place(float x, int id = 0, bool goLeft = false) {
    auto a = std::make_shared<SOAvatarData>();
    a->id = id;
    a->pos = Vec3(x, 0, 0);
    a->goLeft = goLeft;
    a->customizationSerialized = std::to_string(id) + "*19*g*ex_0*";  // waving
    objects->AddSceneObject(a);
    Step();
    return objects->GetAvatarInSceneById(id);
  }
  CharacterMover* mover() { return scenario->movementManager; }
  static bool Moving(Avatar* a) { return a->GetNode()->GetComponent<CharacterWalk>() != nullptr; }
};

TEST_F(Movement, ShortMovesStayLongOnesRun) {
  struct Case {
    float distance;
    const char* state;  // empty: does not move
  };
  for (const Case& c : {Case{1.4f, ""}, Case{1.5f, "walk"}, Case{5.0f, "walk"}, Case{5.01f, "run"}}) {
    SCOPED_TRACE(c.distance);
    objects->ResetScene();
    Avatar* a = Place(0);
    ASSERT_NE(a, nullptr);
    const std::string waving = a->GetAnimator()->CurrentState();
    mover()->MoveCharacter(0, Vec3(c.distance, 0, 0), 1.0f);
    if (*c.state) {
      EXPECT_EQ(a->GetAnimator()->CurrentState(), c.state);
      EXPECT_TRUE(Moving(a));
    } else {
      EXPECT_EQ(a->GetAnimator()->CurrentState(), waving);
      EXPECT_FALSE(Moving(a));
    }
  }
}

TEST_F(Movement, DepthDoesNotCountAsDistance) {
  Avatar* a = Place(0);
  a->GetNode()->SetLocalPosition(Vec3(0, 4, 2));  // the orderer's depth for a height of 4
  mover()->MoveCharacter(0, Vec3(1.4f, 4, 0), 1.0f);
  EXPECT_FALSE(Moving(a));
}

TEST_F(Movement, TurnsTowardsTheTargetAndArrivesOnTime) {
  Avatar* a = Place(0, 0, false);
  mover()->MoveCharacter(0, Vec3(-3, 1, 0), 2.0f / 3.0f);
  EXPECT_EQ(a->asset->LocalScale().x, -1.0f);
  for (int i = 0; i < 20; ++i) Step();  // a third of a second
  EXPECT_NEAR(a->GetNode()->Position().x, -1.5f, 0.06f);
  for (int i = 0; i < 21; ++i) Step();
  EXPECT_NEAR(a->GetNode()->Position().x, -3.0f, 1e-4);
  EXPECT_NEAR(a->GetNode()->Position().y, 1.0f, 1e-4);

  Avatar* b = Place(0, 1, true);
  mover()->MoveCharacter(1, Vec3(3, 0, 0), 1.0f);
  EXPECT_EQ(b->asset->LocalScale().x, 1.0f);  // faced left, now right
}

TEST_F(Movement, AvatarTurnedByDraggingStillFacesWhereItGoes) {
  Avatar* a = Place(0);
  engine::Node* node = a->GetNode();
  node->SetLocalScale(engine::Vec2(-1, 1));  // as a drag to the left leaves it
  struct Case {
    float toX;
    float facing;  // node x scale times body x scale: negative faces left
  };
  for (Case c : {Case{-4, -1}, Case{4, 1}}) {
    SCOPED_TRACE(c.toX);
    mover()->MoveCharacter(0, Vec3(c.toX, 0, 0), 1.0f);
    EXPECT_EQ(node->LocalScale().x * a->asset->LocalScale().x, c.facing);
  }
}

// Keyframe places are the container's own coordinates; the walk keeps to them even when the
// container is moved or scaled, and leaves the depth to the orderer.
TEST_F(Movement, WalksAreInTheContainersOwnPlaneAndDepthStaysTheOrderers) {
  engine::Node* container = objects->container;
  container->SetLocalPosition(Vec3(10, -3, 0));
  container->SetLocalScale(engine::Vec2(2, 2));
  Avatar* a = Place(0);
  engine::Node* node = a->GetNode();
  mover()->MoveCharacter(0, Vec3(1.4f, 0, 0), 1.0f);  // 2.8 apart in the world, 1.4 in the container
  EXPECT_FALSE(Moving(a));
  mover()->MoveCharacter(0, Vec3(2, 4, 0), 1.5f);
  ASSERT_TRUE(Moving(a));
  EXPECT_EQ(a->GetAnimator()->CurrentState(), "walk");  // 4.47 in the container: a walk, not a run
  // The orderer runs meanwhile: the depth changes only when it reorders, to half the height.
  int reordered = 0;
  for (int i = 0; i < 91; ++i) {
    const float z = node->LocalPosition().z;
    Step();
    const Vec3 p = node->LocalPosition();
    if (p.z != z) {
      ++reordered;
      EXPECT_FLOAT_EQ(p.z, p.y * 0.5f);
    }
    if (i == 59) {
      EXPECT_NEAR(p.x, 2.0f * 60 / 90, 0.05f);
    }
  }
  EXPECT_GE(reordered, 1);
  EXPECT_FALSE(Moving(a));
  EXPECT_NEAR(node->LocalPosition().x, 2.0f, 1e-4);
  EXPECT_NEAR(node->LocalPosition().y, 4.0f, 1e-4);
  EXPECT_NEAR(node->Position().x, 14.0f, 1e-3);
  for (int i = 0; i < 60; ++i) Step();
  EXPECT_FLOAT_EQ(node->LocalPosition().z, 2.0f);
}

TEST_F(Movement, UnknownIdsAndRemovedAvatarsAreHarmless) {
  Avatar* a = Place(0);
  mover()->MoveCharacter(7, Vec3(4, 0, 0), 1.0f);
  EXPECT_FALSE(Moving(a));
  // A walk whose avatar goes from the stage mid-way ends with it; a new avatar of the same id
  // does not inherit it.
  mover()->MoveCharacter(0, Vec3(4, 0, 0), 1.0f);
  ASSERT_TRUE(Moving(a));
  engine::Ref<Avatar> gone(a);
  objects->ResetScene();
  for (int i = 0; i < 70; ++i) Step();
  EXPECT_FALSE(gone);
  Avatar* again = Place(0);
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(Moving(again));
  EXPECT_EQ(again->GetNode()->LocalPosition().x, 0.0f);
}

TEST_F(Movement, KeyframeAvatarsWalkToTheirNextPlaces) {
  const std::string look = "*0*g*ex_0*";
  SetFilm({"1#0|0|0|0|0|1|False|a|0" + look + "&1|-8|0|0|0|1|False|a|1" + look + "&2|8|0|0|0|1|False|a|2" + look,
           "1#0|3|0|0|0|1|False|a|0" + look + "&1|-8|0|0|0|1.5|False|a|1" + look + "&2|8|0|0|0|1|False|a|2" + look},
          1);
  SceneDataStage::AddSceneObjectsToScene(*store, true);
  Step();
  SceneDataStage::MakeCharactersWalk(*store, 0.5f);
  EXPECT_TRUE(Moving(AvatarWithId(0)));
  EXPECT_FALSE(Moving(AvatarWithId(1)));  // only grew
  EXPECT_FALSE(Moving(AvatarWithId(2)));  // stays
  for (int i = 0; i < 31; ++i) Step();
  EXPECT_NEAR(AvatarWithId(0)->GetNode()->Position().x, 3.0f, 1e-4);

  store->currentSceneId = 2;  // the last keyframe: nobody walks
  SceneDataStage::AddSceneObjectsToScene(*store, true);
  Step();
  SceneDataStage::MakeCharactersWalk(*store, 0.5f);
  for (int id : {0, 1, 2}) EXPECT_FALSE(Moving(AvatarWithId(id)));
}

}  // namespace
