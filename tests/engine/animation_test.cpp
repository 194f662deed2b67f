/*
 * Tests the engine's time-driven changes: clips played by an animator, tweens on single nodes, and
 * the easing curves. Clips are read from JSON and handed to an animator as named states, which
 * then writes values to the nodes found by path below its own. Tweens are components that work on
 * one node and remove themselves when done. Time moves just through explicit steps, so the values
 * at a given moment can be worked out by hand. In these tests a step of 0.0 comes first, because
 * the first step shows time 0 and does not advance.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/animatable_visual.h"
#include "engine/animation_clip.h"
#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "engine/ui_animation.h"
#include "recorder.h"

using engine::AnimationClip;
using engine::Animator;
using engine::Color;
using engine::Node;
using engine::Tween;
using engine::Vec2;
using engine::Vec3;
using engine_test::MakeEngine;

namespace {

// Stands in for the sprite renderer: remembers what the animator set.
class FakeSprite : public engine::Component, public engine::AnimatableVisual {
 public:
  std::string path;
  Color tint;
  void SetSpritePath(const std::string& p) override { path = p; }
  Color GetTint() const override { return tint; }
  void SetTint(Color c) override { tint = c; }
};

std::shared_ptr<const AnimationClip> LoadWave() {
  std::string error;
  auto clip = AnimationClip::LoadFromFile(std::string(HISTORIAS_ROOT) + "/tests/engine/data/wave.json", error);
  EXPECT_TRUE(clip) << error;
  return clip;
}

// A clip that fails to parse is reported with its error text and still returned as null, so the
// calling test goes on after the failure.
std::shared_ptr<const AnimationClip> Clip(const char* text) {
  std::string error;
  auto clip = AnimationClip::FromJsonText(text, error);
  EXPECT_TRUE(clip) << error;
  return clip;
}

}  // namespace

// Builds the small tree avatar, body, arm_l with the animator at the top, so clip paths start
// below the avatar. The fake sprite sits on the body, and log lines are collected from before the
// engine exists.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SetLogSink([this](engine::LogLevel, std::string_view m) { logLines.emplace_back(m); });
    e = MakeEngine();
    root = e->CreateNode("avatar");
    Node* body = root->CreateChild("body");
    arm = body->CreateChild("arm_l");
    sprite = body->AddComponent<FakeSprite>();
    animator = root->AddComponent<Animator>();
  }
  // The log sink is global and captures this fixture, so it must be removed before the fixture is
  // destroyed.
  void TearDown() override { engine::SetLogSink({}); }

  std::vector<std::string> logLines;
  std::unique_ptr<engine::Engine> e;
  Node* root = nullptr;
  Node* arm = nullptr;
  FakeSprite* sprite = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, AppliesALoopingClipFromJsonAndSkipsAMissingNodeWithOneLine) {
  animator->AddState("wave", LoadWave());
  animator->Play("wave");
  e->Step(0.0);  // first frame shows time 0
  EXPECT_FLOAT_EQ(arm->LocalRotation(), 0);
  EXPECT_FLOAT_EQ(root->LocalPosition().y, 1);
  EXPECT_EQ(sprite->path, "art/body_a.svg");
  e->Step(0.25);
  EXPECT_NEAR(arm->LocalRotation(), 20, 1e-4);
  EXPECT_NEAR(root->LocalPosition().y, 1.5, 1e-4);
  EXPECT_NEAR(sprite->tint.g, 0.75, 1e-4);
  // The time is now 0.25 + 0.5 = 0.75, the point at which the stepped tracks switch.
  e->Step(0.5);
  EXPECT_EQ(sprite->path, "art/body_b.svg");
  EXPECT_FALSE(arm->ActiveSelf());  // stepped bool track past 0.75
  e->Step(0.5);                     // t = 1.25: looped
  EXPECT_NEAR(arm->LocalRotation(), 20, 1e-3);
  EXPECT_TRUE(arm->ActiveSelf());
  // Normalized time keeps counting over the loops: 1.25 means one full run and a quarter, while
  // the pose is the one from 0.25.
  EXPECT_NEAR(animator->NormalizedTime(), 1.25, 1e-4);
  EXPECT_FALSE(animator->IsFinished());
  // The clip names a node that the tree lacks. Four frames have been played, yet the log may
  // mention it just once.
  const auto missing = std::count_if(logLines.begin(), logLines.end(), [](const std::string& l) { return l.find("hat") != std::string::npos; });
  EXPECT_EQ(missing, 1);
}

TEST_F(AnimatorTest, NonLoopingClipEndsOnceAndHoldsItsLastPose) {
  animator->AddState("jump", Clip(R"({"name":"jump","length":0.5,"tracks":[
      {"path":"body","property":"scale.y","keys":[{"time":0,"value":1},{"time":0.5,"value":2}]}]})"));
  std::vector<std::string> ended;
  animator->SetOnEnd([&](const std::string& s) { ended.push_back(s); });
  animator->Play("jump");
  e->Step(0.0);
  e->Step(0.3);
  EXPECT_TRUE(ended.empty());
  // The time reaches 0.6, past the length of 0.5, so the end is reported here. The next step must
  // not report it again.
  e->Step(0.3);
  e->Step(0.3);
  EXPECT_EQ(ended, std::vector<std::string>{"jump"});
  EXPECT_TRUE(animator->IsFinished());
  EXPECT_FLOAT_EQ(root->Find("body")->LocalScale().y, 2);
  // Continue on a finished state restarts it; Continue on a running one keeps its time.
  animator->Play("jump");
  e->Step(0.0);
  EXPECT_FLOAT_EQ(root->Find("body")->LocalScale().y, 1);
  e->Step(0.25);
  // The state is running at 0.25 of 0.5, so this call must not rewind it. The normalized time
  // therefore stays at 0.5.
  animator->Play("jump");
  e->Step(0.0);
  EXPECT_NEAR(animator->NormalizedTime(), 0.5, 1e-4);
}

TEST_F(AnimatorTest, AnOwnerStepsAControllerThatIsOffAndEveryTrackApplies) {
  animator->AddState("wave", LoadWave());
  animator->Play("wave");
  root->SetActive(false);  // off: the frame leaves it alone
  e->Step(0.25);
  // A quarter second has passed for the engine, but the inactive animator did not move. Advance
  // then drives it directly, without the engine's frame.
  EXPECT_FLOAT_EQ(arm->LocalRotation(), 0);
  animator->Advance(0.0);  // first step shows time 0
  animator->Advance(0.25);
  EXPECT_NEAR(arm->LocalRotation(), 20, 1e-4);        // not just the first track
  EXPECT_NEAR(root->LocalPosition().y, 1.5, 1e-4);
  EXPECT_NEAR(sprite->tint.g, 0.75, 1e-4);
}

// One faulty clip text with the word that its error message must contain, so that the message
// points to the actual fault.
struct BadClip {
  const char* name;
  const char* json;
  const char* mentions;
};
// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
inline void PrintTo(const BadClip& c, std::ostream* os) { *os << c.name; }


class BadClipData : public ::testing::TestWithParam<BadClip> {};

TEST_P(BadClipData, GivesAClearErrorAndNoClip) {
  std::string error;
  EXPECT_EQ(AnimationClip::FromJsonText(GetParam().json, error), nullptr);
  EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
}

// The case names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BadClipData,
    ::testing::Values(
        BadClip{"not_json", "{name", "not valid JSON"}, BadClip{"array", "[1,2]", "not a JSON object"},
        BadClip{"no_name", R"({"length":1,"tracks":[]})", "name"},
        BadClip{"zero_length", R"({"name":"x","length":0,"tracks":[]})", "length"},
        BadClip{"loop_string", R"({"name":"x","length":1,"loop":"yes","tracks":[]})", "loop"},
        BadClip{"no_tracks", R"({"name":"x","length":1})", "tracks"},
        BadClip{"bad_property", R"({"name":"x","length":1,"tracks":[{"path":"","property":"skew","keys":[{"time":0,"value":1}]}]})", "skew"},
        BadClip{"no_keys", R"({"name":"x","length":1,"tracks":[{"path":"","property":"rotation","keys":[]}]})", "keys"},
        BadClip{"time_past_end", R"({"name":"x","length":1,"tracks":[{"path":"","property":"rotation","keys":[{"time":2,"value":1}]}]})", "key 0"},
        BadClip{"sprite_number", R"({"name":"x","length":1,"tracks":[{"path":"","property":"sprite","keys":[{"time":0,"value":3}]}]})", "image path"},
        BadClip{"value_string", R"({"name":"x","length":1,"tracks":[{"path":"","property":"scale.x","keys":[{"time":0,"value":"big"}]}]})", "number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimationClipFile, MissingFileIsAnError) {
  std::string error;
  EXPECT_EQ(AnimationClip::LoadFromFile("/nonexistent/clip.json", error), nullptr);
  EXPECT_NE(error.find("/nonexistent/clip.json"), std::string::npos);
}

TEST(TweenTest, MovesWithEasingLandsExactlyAndCompletesOnce) {
  auto e = MakeEngine();
  Node* n = e->CreateNode("n");
  int done = 0;
  Tween::MoveTo(n, Vec3{10, 0, 1}, 1.0f, engine::Ease::Linear, [&] { ++done; });
  e->Step(0.0);  // Start
  e->Step(0.5);
  EXPECT_NEAR(n->LocalPosition().x, 5, 1e-4);
  // The total is 1.2 seconds for a tween of 1. The end must be exactly the target, not 12, which a
  // plain continuation would give.
  e->Step(0.7);
  EXPECT_EQ(n->LocalPosition(), (Vec3{10, 0, 1}));
  e->Step(0.5);
  EXPECT_EQ(done, 1);
  // The finished tween has taken itself off the node, which also keeps the callback from running
  // twice.
  EXPECT_EQ(n->GetComponent<Tween>(), nullptr);
}

TEST(TweenTest, CancelStopsWhereItIsWithoutCompleting) {
  auto e = MakeEngine();
  Node* n = e->CreateNode("n");
  int done = 0;
  Tween::RotateTo(n, 90, 1.0f, engine::Ease::InOutQuad, [&] { ++done; });
  Tween::ScaleTo(n, Vec2{2, 2}, 1.0f);
  e->Step(0.0);
  e->Step(0.5);
  // InOutQuad is symmetrical, so half the time gives half the way: 45 of 90 degrees.
  EXPECT_NEAR(n->LocalRotation(), 45, 1e-3);
  // Cancelling is limited to one channel. The scale tween on the same node runs on to 2, and the
  // rotation's callback is not called.
  Tween::CancelAll(n, Tween::Channel::Rotation);
  e->Step(1.0);
  EXPECT_NEAR(n->LocalRotation(), 45, 1e-3);
  EXPECT_EQ(n->LocalScale(), (Vec2{2, 2}));
  EXPECT_EQ(done, 0);
}

TEST(TweenTest, MoveToWorldReachesTheWorldPointUnderAScaledParent) {
  auto e = MakeEngine();
  Node* stage = e->CreateNode("stage");
  stage->SetLocalPosition(Vec2{3, 1});
  stage->SetLocalScale({2, 2});
  Node* avatar = stage->CreateChild("avatar");
  // World x is 3 + 2 * local x. The avatar starts at world 3, passes 5 halfway and ends at 7,
  // which is local (7 - 3) / 2 = 2.
  Tween::MoveToWorld(avatar, Vec3{7, 1, 0}, 1.0f);
  e->Step(0.0);
  e->Step(0.5);
  EXPECT_NEAR(avatar->Position().x, 5, 1e-4);
  e->Step(0.5);
  EXPECT_NEAR(avatar->Position().x, 7, 1e-4);
  EXPECT_NEAR(avatar->LocalPosition().x, 2, 1e-4);
}

// One set of curves serves tweens and UI animations: each starts at 0 and lands exactly on 1,
// whatever time is asked, with its own shape between.
TEST(Ease, EveryCurveRunsFromZeroToOneWithItsOwnShape) {
  using engine::Ease;
  struct Case {
    Ease ease;
    // Expected value at t = 0.25. InQuad gives 0.25 squared = 0.0625, OutQuad 1 - 0.75 squared =
    // 0.4375, and InOutQuad 2 * 0.0625 = 0.125. OutBack is far ahead at this point because it
    // rises early.
    float atQuarter;
  } cases[] = {{Ease::Linear, 0.25f},      {Ease::InQuad, 0.0625f},    {Ease::OutQuad, 0.4375f},
               {Ease::InOutQuad, 0.125f},  {Ease::InOutSine, 0.1464f}, {Ease::OutBack, 0.8174f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(engine::ApplyEase(c.ease, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(engine::ApplyEase(c.ease, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(engine::ApplyEase(c.ease, 1.5f), 1.0f);  // past the end stays at the end
    EXPECT_NEAR(engine::ApplyEase(c.ease, 0.25f), c.atQuarter, 1e-3f) << static_cast<int>(c.ease);
  }
  // OutBack is about 1.08 here, so callers must accept values above 1 before the end.
  EXPECT_GT(engine::ApplyEase(Ease::OutBack, 0.7f), 1.0f);  // the pop overshoots before it settles
  engine::UIAnimationClip clip;
  EXPECT_EQ(clip.ease, Ease::OutQuad);
}
