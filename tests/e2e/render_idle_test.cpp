// A frame that would look like the one on screen is not drawn; anything that changes the
// picture is: moves, tweens, movement nobody announces, changed pictures, live targets, the
// caret, timed calls, resizes. Read-backs after skipped frames still show the screen.
#include "render_fixture.h"

#include "engine/render_target.h"
#include "engine/sprite_renderer.h"
#include "engine/tween.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_input_field.h"
#include "engine/ui_text.h"

using namespace engine;

namespace {

// Moves its node a little every frame from Update, telling nobody.
class Drifter : public Component {
 protected:
  void Update() override { GetNode()->SetLocalPosition(GetNode()->LocalPosition() + Vec3{0.01f, 0, 0}); }
};

class IdleTest : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    sprite = engine->CreateNode("sprite")->AddComponent<SpriteRenderer>();
    sprite->SetSprite(Texture::FromImage(Image(10, 10, {255, 0, 0, 255})));
    sprite->pixelsPerUnit = 10.0f;
    canvasNode = engine->CreateNode("canvas");
    canvasNode->AddComponent<Canvas>()->referenceResolution = {200, 100};
    Settle();
  }
  // Steps until a frame is not drawn; false if the picture never settles.
  bool Settle() {
    for (int i = 0; i < 5; ++i) {
      engine->Step(1.0 / 60);
      if (!engine->LastFrameDrawn()) return true;
    }
    return false;
  }
  int DrawnOver(double seconds) {
    int drawn = 0;
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
      engine->Step(1.0 / 60);
      drawn += engine->LastFrameDrawn();
    }
    return drawn;
  }
  Node* Control(Vec2 size) {
    Node* n = canvasNode->CreateChild("control");
    n->AddComponent<RectTransform>()->Pin({0.5f, 0.5f}, size);
    return n;
  }

  SpriteRenderer* sprite = nullptr;
  Node* canvasNode = nullptr;
};

}  // namespace

TEST_F(IdleTest, AStillPictureIsDrawnOnceAndStillReadsBack) {
  EXPECT_EQ(DrawnOver(1.0), 0);
  const Image f = backend->CaptureFrame(*engine).value_or(Image());
  EXPECT_TRUE(All(f, 97, 47, 103, 53, IsRed));
  EXPECT_TRUE(IsBlack(f.GetPixel(10, 10)));
}

TEST_F(IdleTest, EveryKindOfChangeIsDrawn) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"move", [&] { sprite->GetNode()->SetLocalPosition(Vec2{2, 0}); }},
      {"tint", [&] { sprite->color = {0, 1, 0, 1}; }},
      {"hide", [&] { sprite->SetEnabled(false); }},
      {"show", [&] { sprite->SetEnabled(true); }},
      {"pixels", [&] { sprite->Sprite()->MutableImage().Fill({0, 0, 255, 255}); }},
      {"new picture", [&] { sprite->SetSprite(Texture::FromImage(Image(10, 10, {255, 0, 0, 255}))); }},
      {"camera", [&] { camera->backgroundColor = {0.2f, 0.2f, 0.2f, 1}; }},
      {"interface", [&] { Control({20, 20})->AddComponent<UIImage>(); }},
      {"text", [&] {
         auto* t = Control({100, 30})->AddComponent<Text>();
         t->text = "Hola";
       }},
      {"resize", [&] { backend->Resize(220, 110); }},
  };
  for (const Case& c : cases) {
    c.change();
    engine->Step(1.0 / 60);
    EXPECT_TRUE(engine->LastFrameDrawn()) << c.what;
    EXPECT_TRUE(Settle()) << c.what;
  }
}

TEST_F(IdleTest, TweensAndUpdatesThatMoveThingsDrawEveryFrame) {
  Tween::MoveTo(sprite->GetNode(), {3, 0, 0}, 0.5f);
  EXPECT_GE(DrawnOver(0.5), 28);
  EXPECT_TRUE(Settle());

  auto* drifter = sprite->GetNode()->AddComponent<Drifter>();
  EXPECT_EQ(DrawnOver(0.5), 30);
  drifter->Destroy();
  EXPECT_TRUE(Settle());
}

TEST_F(IdleTest, ALiveTargetDrawnBetweenFramesReachesTheScreen) {
  const TexturePtr target = Texture::CreateTarget(10, 10);
  Control({20, 20})->AddComponent<RawImage>()->texture = target;
  engine->Step(1.0 / 60);
  EXPECT_TRUE(Settle());
  RenderDevice& device = backend->Device();
  ASSERT_TRUE(device.SetTarget(target.get()));
  device.Clear({1, 1, 0, 1});
  device.SetTarget(nullptr);
  engine->Step(1.0 / 60);
  EXPECT_TRUE(engine->LastFrameDrawn());
  EXPECT_EQ(backend->CaptureFrame(*engine)->GetPixel(100, 50), (Rgba8{255, 255, 0, 255}));
  EXPECT_TRUE(Settle());
}

TEST_F(IdleTest, TheCaretBlinksAndTimedCallsShow) {
  Node* n = Control({150, 30});
  n->AddComponent<UIImage>();
  auto* field = n->AddComponent<InputField>();
  Node* textNode = n->CreateChild("text");
  textNode->AddComponent<RectTransform>()->Stretch();
  field->textComponent = textNode->AddComponent<Text>();
  engine->Step(1.0 / 60);
  field->Focus();
  // One blink a second: the caret shows and hides twice in two seconds, and nothing else draws.
  const int blinks = DrawnOver(2.0);
  EXPECT_GE(blinks, 3);
  EXPECT_LE(blinks, 6);
  field->Blur();
  EXPECT_TRUE(Settle());

  // A repeating call that changes the picture twice a second draws on those frames only.
  bool red = true;
  sprite->InvokeRepeating([&] {
    red = !red;
    sprite->color = red ? Color{1, 1, 1, 1} : Color{0, 1, 0, 1};
  }, 0.5, 0.5);
  const int changes = DrawnOver(2.0);
  EXPECT_GE(changes, 3);
  EXPECT_LE(changes, 5);
}
