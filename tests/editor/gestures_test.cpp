// Touch gestures on the stage, injected as touch and mouse events through the engine's input.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <cmath>

#include "editor/inputs_manager.h"
#include "engine/box_collider_2d.h"
#include "engine/camera.h"
#include "stage_fixture.h"

using engine::Vec2;

namespace {

// Injected events take effect when the next frame is stepped, so the tests alternate between
// injecting and Step. Positions are screen pixels with y pointing down, while records hold world
// units.
class Gestures : public stage_test::StageTest {
 protected:
  // The base set-up builds the scenario, so it has to run before the input component can be looked
  // up on it.
  void SetUp() override {
    StageTest::SetUp();
    input = scenario->GetNode()->GetComponent<InputsManager>();
    ASSERT_NE(input, nullptr);
  }
  engine::Input& In() { return Eng().GetInput(); }
  engine::Camera* Cam() { return scenario->cam; }

  // Returns the newest object, which is the last in the list. The pointer is good until the stage
  // removes that object.
  SceneObject* Place(const std::shared_ptr<SOData>& record) {
    objects->AddSceneObject(record);
    Step();
    return objects->Objects().back();
  }
  // The screen point over the middle of the object's hit area.
  Vec2 Over(SceneObject* o) {
    // The offset is local to the node, so it goes through the node's transform first; the point
    // stays right for a moved, turned or scaled object.
    auto* box = o->GetNode()->GetComponent<engine::BoxCollider2D>();
    return Cam()->WorldToScreen(o->GetNode()->TransformPoint(box->offset));
  }
  // Turns finger travel into world units: a drag of 100 pixels moves an object by 100 /
  // PixelsPerUnit().
  float PixelsPerUnit() { return Vec2::Distance(Cam()->WorldToScreen({0, 0}), Cam()->WorldToScreen({1, 0})); }

  // The first finger on `centre` (it picks), the second `from` pixels away at `fromDegrees`
  // (screen angle, clockwise positive since y points down); over `frames` frames the second
  // moves to `to` pixels at `toDegrees`.
  void TwoFingers(Vec2 centre, float from, float to, float fromDegrees, float toDegrees, int frames, bool lift = true) {
    // A negative sign means the first finger, which ignores distance and angle and stays on the
    // centre.
    auto at = [&](float dist, float deg, float sign) {
      const float r = deg * engine::kDegToRad;
      return sign < 0 ? centre : centre + Vec2(std::cos(r), std::sin(r)) * dist;
    };
    In().InjectTouchDown(1, at(from, fromDegrees, -1));
    In().InjectTouchDown(2, at(from, fromDegrees, 1));
    Step();
    Step();
    for (int i = 1; i <= frames; ++i) {
      // Runs from 1/frames to exactly 1, so the last frame lands on the target. From 100 to 700
      // pixels in 60 frames the second finger moves 10 pixels a frame.
      const float t = static_cast<float>(i) / frames;
      const float d = from + (to - from) * t, deg = fromDegrees + (toDegrees - fromDegrees) * t;
      In().InjectTouchMove(1, at(d, deg, -1));
      In().InjectTouchMove(2, at(d, deg, 1));
      Step();
    }
    // Without lifting, both touches stay down as ids 1 and 2, and the caller has to end them.
    if (!lift) return;
    In().InjectTouchUp(1, at(to, toDegrees, -1));
    In().InjectTouchUp(2, at(to, toDegrees, 1));
    Step();
    Step();
  }

  // Belongs to the scenario's node; it is looked up again for each test.
  InputsManager* input = nullptr;
};

// Ten moves of 10 pixels add up to 100 to the left, and the record must end at that distance in
// world units, with no drift between frames.
TEST_F(Gestures, ADragMovesTheObjectWithTheFingerAndTurnsAvatarsOnly) {
  SceneObject* cat = Place(Prop(0, 0));
  const Vec2 p = Over(cat);
  In().InjectMouseMove(p);
  In().InjectMouseDown(p);
  Step();
  ASSERT_TRUE(input->isDragging);
  EXPECT_EQ(objects->selected.Get(), cat);
  for (int i = 1; i <= 10; ++i) {
    In().InjectMouseMove(p + Vec2(-10.0f * i, 0));
    Step();
  }
  In().InjectMouseUp(p + Vec2(-100, 0));
  Step();
  EXPECT_FALSE(input->isDragging);
  EXPECT_NEAR(cat->data->pos.x, -100.0f / PixelsPerUnit(), 1e-3f);
  EXPECT_EQ(cat->GetNode()->LocalScale().x, 1.0f);  // props never turn

  // The same with a real finger, on an avatar: it turns to face the way it goes.
  SceneObject* sofi = Place(Preset(0, 6, 0));
  const Vec2 q = Over(sofi);
  // The id ties the three events together as one finger; its value does not matter.
  In().InjectTouchDown(7, q);
  Step();
  In().InjectTouchMove(7, q + Vec2(-60, 0));
  Step();
  In().InjectTouchUp(7, q + Vec2(-60, 0));
  Step();
  EXPECT_NEAR(sofi->data->pos.x, 6.0f - 60.0f / PixelsPerUnit(), 1e-3f);
  EXPECT_TRUE(sofi->data->goLeft);
  // Facing left is drawn by mirroring, which is a negative x scale.
  EXPECT_LT(sofi->GetNode()->LocalScale().x, 0.0f);
}

// Spreading may grow the object to twice its size at most, and closing may shrink it to half. The
// node's scale has to follow the record.
TEST_F(Gestures, PinchingStaysWithinHalfAndTwice) {
  SceneObject* cat = Place(Prop(0, 0));
  const Vec2 c = Over(cat);
  TwoFingers(c, 100, 700, 0, 0, 60);
  EXPECT_GT(cat->data->size, 1.0f);
  EXPECT_LE(cat->data->size, 2.0f);
  TwoFingers(c, 700, 100, 0, 0, 30);
  // 1800 frames at 1/60 s are 30 s, enough to reach the lower bound, so the exact 0.5 shows that
  // shrinking ends there.
  for (int i = 0; i < 3; ++i) TwoFingers(c, 400, 400, 0, 0, 600);  // resting fingers shrink it
  EXPECT_FLOAT_EQ(cat->data->size, 0.5f);
  EXPECT_FLOAT_EQ(cat->GetNode()->LocalScale().x, 0.5f);
}

// Screen angles grow clockwise and the record's rotation grows the other way, so 30 gives -30 and
// -45 gives 45. One degree spread over 20 frames is ignored, and so is a full 30 degrees when the
// fingers are half a pixel apart.
TEST_F(Gestures, TwistingClockwiseTurnsNegativeAndSmallTwistsDoNothing) {
  struct Case {
    float fromDistance, degrees;
    float expected;
  };
  const Case cases[] = {{200, 30, -30}, {200, -45, 45}, {200, 1, 0}, {0.5f, 30, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.degrees);
    // Each case starts from a new, unturned cat; otherwise the rotations would add up.
    objects->ResetScene();
    Step();
    SceneObject* cat = Place(Prop(0, 0));
    const Vec2 c = Over(cat);
    // Close fingers stay close: both distances are the case's.
    TwoFingers(c, k.fromDistance, k.fromDistance, 0, k.degrees, 20);
    EXPECT_NEAR(cat->data->rot, k.expected, 0.01f);
  }
}

// The pinch is left with both fingers down. Once the second is gone, the first moves far away, and
// the object must not follow, though the drag counts as going on until that finger lifts.
TEST_F(Gestures, LiftingTheSecondFingerDoesNotMakeTheObjectJump) {
  SceneObject* cat = Place(Prop(0, 0));
  const Vec2 c = Over(cat);
  TwoFingers(c, 200, 300, 0, 0, 10, false);
  const engine::Vec3 before = cat->data->pos;
  In().InjectTouchUp(2, c + Vec2(300, 0));
  Step();
  In().InjectTouchMove(1, c + Vec2(-300, 80));
  Step();
  Step();
  EXPECT_EQ(cat->data->pos, before);
  EXPECT_TRUE(input->isDragging);
  In().InjectTouchUp(1, c + Vec2(-300, 80));
  Step();
  EXPECT_FALSE(input->isDragging);  // the first touch ended: the drag is over
}

TEST_F(Gestures, SmallPropsHaveAFingerSizedTarget) {
  SceneObject* apple = Place(Prop(0, 0, "objects/apple"));
  auto* box = apple->GetNode()->GetComponent<engine::BoxCollider2D>();
  // Under 40 pixels wide, the box ends less than 20 from its middle. A hit at 22 pixels to the
  // side is therefore outside it, and the miss at 30 shows that the wider target has an end.
  const float widthPixels = box->size.x * PixelsPerUnit();
  ASSERT_LT(widthPixels, 40.0f);  // drawn smaller than a fingertip
  const Vec2 c = Over(apple);
  EXPECT_EQ(input->PickAt(c + Vec2(22, 0)), apple);
  EXPECT_EQ(input->PickAt(c + Vec2(0, -22)), apple);
  EXPECT_EQ(input->PickAt(c + Vec2(30, 0)), nullptr);
}

TEST_F(Gestures, ATapOnABalloonOverAnAvatarPicksTheBalloon) {
  SceneObject* sofi = Place(Preset(0, 0, 0));
  auto balloon = Prop(0, 2, "objects/balloon_1");
  SceneObject* b = Place(balloon);
  const Vec2 p = Over(b);
  // Both objects must lie under the point, or the pick below would not show which one is
  // preferred.
  ASSERT_EQ(input->ObjectsUnder(p).size(), 2u);
  EXPECT_EQ(input->PickAt(p), b);
  // 100 pixels further down the screen the point is off the balloon but still on the avatar.
  EXPECT_EQ(input->PickAt(Over(sofi) + Vec2(0, 100)), sofi);
}

TEST_F(Gestures, TheWheelScalesAndShiftWheelTurnsTheSelectedObject) {
  SceneObject* cat = Place(Prop(0, 0));
  // Selected directly, as no click comes before the wheel.
  objects->selected = cat;
  In().InjectMouseMove(Over(cat));
  In().InjectWheel({0, 1});
  Step();
  // One notch multiplies the size by 1.1. Two notches back divide by 1.1 twice, that is by 1.21,
  // which leaves about 0.909.
  EXPECT_NEAR(cat->data->size, 1.1f, 1e-4f);
  In().InjectWheel({0, -2});
  Step();
  EXPECT_NEAR(cat->data->size, 1.1f / 1.21f, 1e-3f);
  In().InjectKey(SDLK_LSHIFT, true, engine::kModShift);
  In().InjectWheel({0, 2});
  Step();
  // Two notches with Shift held turn it by 30 degrees, 15 for each.
  EXPECT_NEAR(cat->data->rot, 30.0f, 1e-4f);
}

TEST_F(Gestures, CtrlAndTheMouseGiveASecondFinger) {
  SceneObject* cat = Place(Prop(0, 0));
  const Vec2 c = Over(cat);
  In().InjectMouseMove(c);
  // Ctrl is passed with the press alone; the moves that follow carry no modifier and still count
  // as a pinch.
  In().InjectMouseDown(c, engine::mouse::kLeft, engine::kModCtrl);
  Step();
  for (int i = 1; i <= 30; ++i) {
    In().InjectMouseMove(c + Vec2(10.0f * i, 0));  // both fingers spread
    Step();
  }
  In().InjectMouseUp(c + Vec2(300, 0));
  Step();
  EXPECT_GT(cat->data->size, 1.0f);
  EXPECT_EQ(cat->data->pos, engine::Vec3(0, 0, 0));  // a pinch never drags
}

}  // namespace
