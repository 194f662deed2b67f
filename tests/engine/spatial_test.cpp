/*
 * Checks the geometry code: point tests against rotated and scaled boxes, conversion between
 * screen and world by cameras, and transforms when a node changes its parent. Two tables of cases
 * feed parameterised tests, and each row's name becomes part of the test's name. Angles are in
 * degrees, and a positive one turns the x axis towards the y axis. World y points up while screen
 * y grows downwards from the top left, so the camera cases flip its sign. Each test builds its
 * nodes on a fresh engine and reads the results without a Step.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "engine/box_collider_2d.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "recorder.h"

using engine::BoxCollider2D;
using engine::Camera;
using engine::Node;
using engine::Physics2D;
using engine::Vec2;
using engine::Vec3;
using engine_test::MakeEngine;

namespace {
// Compares with a tolerance, because rotations and divisions leave small float errors.
void ExpectNear(Vec2 a, Vec2 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}
}  // namespace

// A 2x1 box on a child of a parent at (10, 0); rotations and scales vary per case.
struct HitCase {
  const char* name;
  float parentRot, childRot;
  Vec2 parentScale, childScale;
  Vec2 point;
  bool hit;
};
inline void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }


class HitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTest, OverlapPointHonoursRotationAndScaleOfTheChain) {
  const HitCase& c = GetParam();
  auto e = MakeEngine();
  Node* parent = e->CreateNode("parent");
  parent->SetLocalPosition(Vec2{10.0f, 0.0f});
  parent->SetLocalRotation(c.parentRot);
  parent->SetLocalScale(c.parentScale);
  Node* child = parent->CreateChild("child");
  child->SetLocalRotation(c.childRot);
  child->SetLocalScale(c.childScale);
  auto* box = child->AddComponent<BoxCollider2D>();
  box->size = {2.0f, 1.0f};
  // The search over the whole engine and the box's own test must give the same answer.
  auto hits = Physics2D::OverlapPoint(*e, c.point);
  EXPECT_EQ(!hits.empty(), c.hit) << c.name;
  EXPECT_EQ(box->OverlapPoint(c.point), c.hit) << c.name;
}

// A point hits when, undone through the chain's rotation and scale, it lies within 1 across and
// 0.5 up of the centre. For rot45_corner the offset (0.9, -0.45) turns back to about (0.32,
// -0.95), which is too far down; for rot45_along (0.6, 0.6) turns back to about (0.85, 0), which
// is inside. In the stretched case the child's half height 0.5 lies along x and grows to 1.5, so
// 11.4 hits and 11.6 misses.
INSTANTIATE_TEST_SUITE_P(
    Table, HitTest,
    ::testing::Values(
        // plain 2x1 box centred on (10, 0)
        HitCase{"inside", 0, 0, {1, 1}, {1, 1}, {10.9f, 0.4f}, true},
        HitCase{"outside_y", 0, 0, {1, 1}, {1, 1}, {10.0f, 0.6f}, false},
        // turned 90°: now 1 wide, 2 tall
        HitCase{"rot90_tall", 90, 0, {1, 1}, {1, 1}, {10.0f, 0.9f}, true},
        HitCase{"rot90_narrow", 90, 0, {1, 1}, {1, 1}, {10.9f, 0.0f}, false},
        // 45°: the corner region of the unrotated box is now outside
        HitCase{"rot45_corner", 45, 0, {1, 1}, {1, 1}, {10.9f, -0.45f}, false},
        HitCase{"rot45_along", 45, 0, {1, 1}, {1, 1}, {10.6f, 0.6f}, true},
        // non-uniform scale on the parent: 6 wide, 0.5 tall
        HitCase{"scaled_wide", 0, 0, {3, 0.5f}, {1, 1}, {12.9f, 0.2f}, true},
        HitCase{"scaled_short", 0, 0, {3, 0.5f}, {1, 1}, {10.0f, 0.3f}, false},
        // child turned 90° under a parent stretched along x: long side along y, 1*3 wide, 2 tall
        HitCase{"child_rot_parent_stretch", 0, 90, {3, 1}, {1, 1}, {11.4f, 0.9f}, true},
        HitCase{"child_rot_parent_stretch_out", 0, 90, {3, 1}, {1, 1}, {11.6f, 0.0f}, false},
        // flipped (negative scale) still has an area
        HitCase{"flipped", 0, 0, {-1, 1}, {1, 1}, {9.1f, 0.0f}, true},
        // squashed to zero: nothing
        HitCase{"zero_scale", 0, 0, {0, 1}, {1, 1}, {10.0f, 0.0f}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HitTestFilter, OnlyActiveEnabledCollidersNearestFirst) {
  auto e = MakeEngine();
  auto make = [&](const char* name, float z) {
    Node* n = e->CreateNode(name);
    n->SetLocalPosition(Vec3{0, 0, z});
    return n->AddComponent<BoxCollider2D>();
  };
  // Created before `front`, so creation order would give the wrong result. The smaller z counts as
  // nearer.
  auto* back = make("back", 5);
  auto* front = make("front", -1);
  auto* off = make("off", 0);
  auto* hidden = make("hidden", 0);
  // Two separate reasons to be left out: a disabled component here, and an inactive node below.
  off->SetEnabled(false);
  hidden->GetNode()->SetActive(false);
  auto hits = Physics2D::OverlapPoint(*e, {0, 0});
  EXPECT_EQ(hits, (std::vector<BoxCollider2D*>{front, back}));
}

struct CamCase {
  const char* name;
  Vec3 camPos;
  float size;
  int w, h;
  Vec2 screen;
  Vec2 world;
};
inline void PrintTo(const CamCase& c, std::ostream* os) { *os << c.name; }


class CameraConversion : public ::testing::TestWithParam<CamCase> {};

TEST_P(CameraConversion, ScreenToWorldAndBack) {
  const CamCase& c = GetParam();
  auto e = MakeEngine();
  Node* n = e->CreateNode("cam");
  n->SetLocalPosition(c.camPos);
  auto* cam = n->AddComponent<Camera>();
  cam->orthographicSize = c.size;
  ExpectNear(cam->ScreenToWorld(c.screen, c.w, c.h), c.world);
  ExpectNear(cam->WorldToScreen(c.world, c.w, c.h), c.screen);
}

// The size is half the visible height in world units, and the width follows from the aspect ratio.
// With size 5 at 1280x720 the left edge lies at -5 * 1280 / 720, about -8.89. The moved camera at
// y 3 sees up to 3 + 5 = 8, and the zoomed one at y 4.2 sees down to 4.2 - 8 = -3.8.
INSTANTIATE_TEST_SUITE_P(
    Table, CameraConversion,
    ::testing::Values(CamCase{"centre", {0, 0, -10}, 5, 1280, 720, {640, 360}, {0, 0}},
                      CamCase{"top_left", {0, 0, -10}, 5, 1280, 720, {0, 0}, {-5.0f * 1280 / 720, 5}},
                      CamCase{"bottom_right", {0, 0, -10}, 5, 1280, 720, {1280, 720}, {5.0f * 1280 / 720, -5}},
                      CamCase{"moved_camera", {2, 3, -10}, 5, 800, 800, {400, 0}, {2, 8}},
                      CamCase{"player_zoom", {0, 4.2f, -10}, 8, 1920, 1080, {960, 1080}, {0, -3.8f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraMain, PrefersTheMarkedActiveCamera) {
  auto e = MakeEngine();
  auto* a = e->CreateNode("a")->AddComponent<Camera>();
  auto* b = e->CreateNode("b")->AddComponent<Camera>();
  a->depth = -1;
  EXPECT_EQ(Camera::Main(*e), a);
  b->isMain = true;
  EXPECT_EQ(Camera::Main(*e), b);
  // The mark counts only while the camera's node is active, so the choice falls back to the
  // unmarked one.
  b->GetNode()->SetActive(false);
  EXPECT_EQ(Camera::Main(*e), a);
}

TEST(CameraViewport, RotatedCameraRoundTrips) {
  auto e = MakeEngine();
  Node* n = e->CreateNode("cam");
  n->SetLocalRotation(30);
  n->SetLocalPosition(Vec2{1, -2});
  auto* cam = n->AddComponent<Camera>();
  // The right half of the screen, as fractions: pixels 640 to 1280 across and the full height. Its
  // centre is 0.75 * 1280 = 960 by 360, which must map to the camera's own position.
  cam->viewport = {0.5f, 0.0f, 0.5f, 1.0f};
  const Vec2 s{900, 100};
  ExpectNear(cam->WorldToScreen(cam->ScreenToWorld(s, 1280, 720), 1280, 720), s);
  ExpectNear(cam->ScreenToWorld({960, 360}, 1280, 720), {1, -2});  // viewport centre
}

TEST(Transform, SetParentKeepsWorldOrLocal) {
  auto e = MakeEngine();
  Node* p = e->CreateNode("p");
  p->SetLocalPosition(Vec3{5, 0, 2});
  p->SetLocalRotation(90);
  p->SetLocalScale({2, 2});
  Node* n = e->CreateNode("n");
  n->SetLocalPosition(Vec3{5, 2, 3});
  n->SetLocalRotation(100);
  // Keeps the world transform. The offset from p is (0, 2); turned back by 90 degrees it is (2,
  // 0), and halved for p's scale (1, 0). The local scale becomes 1 / 2 to cancel the parent's.
  n->SetParent(p, true);
  ExpectNear(n->Position().xy(), {5, 2});
  EXPECT_NEAR(n->Position().z, 3, 1e-4);
  EXPECT_NEAR(n->Rotation(), 100, 1e-4);
  ExpectNear(n->LocalPosition().xy(), {1, 0});
  EXPECT_NEAR(n->LocalScale().x, 0.5f, 1e-5);
  ExpectNear(p->InverseTransformPoint(p->TransformPoint({0.3f, -0.7f})), {0.3f, -0.7f});

  Node* m = e->CreateNode("m");
  m->SetLocalPosition(Vec2{1, 0});
  // Keeps the local values instead, so the node moves in the world: (1, 0) doubles to (2, 0),
  // turns to (0, 2) and lands at (5, 2).
  m->SetParent(p, false);
  ExpectNear(m->LocalPosition().xy(), {1, 0});
  ExpectNear(m->Position().xy(), {5, 2});
  EXPECT_EQ(p->Find("n"), n);
  // n joined p first and has index 0.
  EXPECT_EQ(m->SiblingIndex(), 1);
  m->SetAsFirstSibling();
  EXPECT_EQ(p->GetChild(0), m);
  m->SetParent(m, true);  // into itself: refused
  EXPECT_EQ(m->Parent(), p);
}
