// Sprites land on the pixels they should: position, tint, flips, rotation, depth order, captures.
#include "render_fixture.h"

#include "engine/render_target.h"
#include "engine/scene_renderer.h"
#include "engine/sprite_renderer.h"
#include "engine/text_mesh.h"

using engine::Image;
using engine::Rgba8;
using engine::SpriteRenderer;
using engine::Texture;

namespace {

class SpriteTest : public HeadlessFixture {
 protected:
  SpriteRenderer* AddSprite(Image img, engine::Vec3 pos, float ppu = 10.0f) {
    engine::Node* n = engine->CreateNode("sprite");
    n->SetLocalPosition(pos);
    auto* s = n->AddComponent<SpriteRenderer>();
    s->SetSprite(Texture::FromImage(std::move(img)));
    s->pixelsPerUnit = ppu;
    return s;
  }
};

// Left half red, right half blue, top row green: shows both flips.
Image Halves() {
  Image img(10, 10, {255, 0, 0, 255});
  for (int y = 0; y < 10; ++y)
    for (int x = 5; x < 10; ++x) img.SetPixel(x, y, {0, 0, 255, 255});
  for (int x = 0; x < 10; ++x) img.SetPixel(x, 0, {0, 255, 0, 255});
  return img;
}

}  // namespace

TEST_F(SpriteTest, RedSquareLandsOnItsPixelRectangle) {
  AddSprite(Image(10, 10, {255, 0, 0, 255}), {2.0f, 1.0f, 0.0f});
  const Image f = Frame();
  // Centre (120, 40), one unit = 10 px wide.
  EXPECT_TRUE(All(f, 116, 36, 124, 44, IsRed));
  EXPECT_TRUE(All(f, 100, 20, 113, 60, IsBlack));
  EXPECT_TRUE(All(f, 127, 20, 140, 60, IsBlack));
  EXPECT_TRUE(All(f, 113, 47, 127, 60, IsBlack));
}

TEST_F(SpriteTest, TintMultipliesThePicture) {
  struct Case {
    engine::Color tint;
    Rgba8 expected;
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, {255, 255, 255, 255}},
      {{1, 0, 0, 1}, {255, 0, 0, 255}},
      {{0.5f, 1, 0, 1}, {128, 255, 0, 255}},
      {{1, 1, 1, 0}, {0, 0, 0, 255}},  // fully transparent: background shows
  };
  SpriteRenderer* s = AddSprite(Image(10, 10, {255, 255, 255, 255}), {0, 0, 0});
  for (const Case& c : cases) {
    s->color = c.tint;
    const Rgba8 p = Frame().GetPixel(100, 50);
    EXPECT_NEAR(p.r, c.expected.r, 2);
    EXPECT_NEAR(p.g, c.expected.g, 2);
    EXPECT_NEAR(p.b, c.expected.b, 2);
  }
}

TEST_F(SpriteTest, ChangedOrReplacedPicturesReachTheScreen) {
  SpriteRenderer* s = AddSprite(Image(10, 10, {255, 0, 0, 255}), {0, 0, 0});
  EXPECT_TRUE(IsRed(Frame().GetPixel(100, 50)));
  s->Sprite()->MutableImage().Fill({0, 255, 0, 255});
  EXPECT_EQ(Frame().GetPixel(100, 50).g, 255);
  s->Sprite()->SetImage(Image(10, 10, {0, 0, 255, 255}));  // same size, a different image
  EXPECT_EQ(Frame().GetPixel(100, 50).b, 255);
}

TEST_F(SpriteTest, FlipsMirrorThePicture) {
  SpriteRenderer* s = AddSprite(Halves(), {0, 0, 0});
  // Sprite spans x 95..105, y 45..55 on screen.
  Image f = Frame();
  EXPECT_TRUE(IsRed(f.GetPixel(97, 50)));
  EXPECT_EQ(f.GetPixel(102, 50).b, 255);
  EXPECT_EQ(f.GetPixel(100, 45).g, 255);
  s->flipX = true;
  f = Frame();
  EXPECT_EQ(f.GetPixel(97, 50).b, 255);
  EXPECT_TRUE(IsRed(f.GetPixel(102, 50)));
  s->flipX = false;
  s->flipY = true;
  f = Frame();
  EXPECT_EQ(f.GetPixel(100, 54).g, 255);
  EXPECT_NE(f.GetPixel(100, 45).g, 255);
}

TEST_F(SpriteTest, RotationAndNonUniformScaleFollowTheNode) {
  // A 4x1 unit bar turned a quarter turn counter-clockwise stands upright.
  SpriteRenderer* s = AddSprite(Image(40, 10, {255, 0, 0, 255}), {0, 0, 0});
  s->GetNode()->SetLocalRotation(90.0f);
  Image f = Frame();
  EXPECT_TRUE(All(f, 98, 33, 102, 67, IsRed));
  EXPECT_TRUE(All(f, 80, 48, 93, 52, IsBlack));
  EXPECT_TRUE(All(f, 107, 48, 120, 52, IsBlack));
  // Under a parent stretched 2x along x, the upright bar gets twice as wide.
  engine::Node* parent = engine->CreateNode("parent");
  parent->SetLocalScale({2.0f, 1.0f});
  s->GetNode()->SetParent(parent, false);
  f = Frame();
  EXPECT_TRUE(All(f, 92, 33, 108, 67, IsRed));
}

TEST_F(SpriteTest, SortingOrderThenDepthDecideWhatIsOnTop) {
  SpriteRenderer* red = AddSprite(Image(10, 10, {255, 0, 0, 255}), {0, 0, 0});
  SpriteRenderer* blue = AddSprite(Image(10, 10, {0, 0, 255, 255}), {0, 0, 0});
  EXPECT_EQ(Frame().GetPixel(100, 50).b, 255);  // same order and z: later in the tree on top
  red->GetNode()->SetLocalPosition(engine::Vec3{0, 0, -1});  // nearer
  EXPECT_EQ(Frame().GetPixel(100, 50).r, 255);
  blue->sortingOrder = 1;  // order beats depth
  EXPECT_EQ(Frame().GetPixel(100, 50).b, 255);
  blue->SetEnabled(false);
  EXPECT_EQ(Frame().GetPixel(100, 50).r, 255);
}

TEST_F(SpriteTest, CameraRendersIntoAnImageOfAnySize) {
  AddSprite(Image(10, 10, {255, 0, 0, 255}), {2.0f, 1.0f, 0.0f});
  camera->GetNode()->SetLocalPosition(engine::Vec2{2.0f, 1.0f});
  // 40x20 pixels over the same 10-unit-high view: 2 px per unit, the square in the middle.
  auto img = engine::SceneRenderer::RenderCameraToImage(*engine, *camera, 40, 20);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->Width(), 40);
  EXPECT_TRUE(IsRed(img->GetPixel(20, 10)));
  EXPECT_TRUE(IsBlack(img->GetPixel(24, 10)));
  EXPECT_TRUE(IsBlack(img->GetPixel(2, 2)));
}

TEST_F(SpriteTest, CameraWithTargetDrawsIntoItsTexture) {
  AddSprite(Image(10, 10, {255, 0, 0, 255}), {0, 0, 0});
  engine::Node* n = engine->CreateNode("portrait");
  auto* cam = n->AddComponent<engine::Camera>();
  cam->orthographicSize = 0.4f;
  cam->depth = -1;
  auto* ct = n->AddComponent<engine::CameraTarget>();
  ct->target = Texture::CreateTarget(16, 16);
  Frame();
  auto img = backend->Device().ReadTexture(*ct->target);
  ASSERT_TRUE(img);
  EXPECT_TRUE(All(*img, 0, 0, 16, 16, IsRed));  // the square fills the close-up view
}

TEST(SpriteNoBackend, RenderCameraToImageWorksWithoutABackend) {
  engine::Engine e(std::make_unique<engine::ManualClock>(0.1));
  auto* cam = e.CreateNode("cam")->AddComponent<engine::Camera>();
  cam->backgroundColor = {0, 1, 0, 1};
  auto img = engine::SceneRenderer::RenderCameraToImage(e, *cam, 8, 8);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->GetPixel(3, 3).g, 255);
  e.DestroyAll();
}

TEST_F(SpriteTest, TextMeshDrawsInTheWorldWhereItsNodeIs) {
  AddSprite(Image(60, 30, {255, 255, 255, 255}), {0, 0, 0});  // the balloon
  engine::Node* n = engine->CreateNode("text");
  auto* t = n->AddComponent<engine::TextMesh>();
  t->text = "¡Sí!";
  t->characterSize = 3.0f;
  t->bold = true;
  t->color = {1, 0, 0, 1};
  auto redIn = [](const Image& f, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += f.GetPixel(x, y).r > 150 && f.GetPixel(x, y).g < 150;
    return n;
  };
  Image f = Frame();
  EXPECT_GT(redIn(f, 70, 30, 130, 70), 40);  // on top of the white balloon, centred
  EXPECT_EQ(redIn(f, 0, 0, 60, 100), 0);
  n->SetLocalPosition(engine::Vec2{-6.0f, 0.0f});
  f = Frame();
  EXPECT_GT(redIn(f, 10, 30, 70, 70), 40);
  EXPECT_EQ(redIn(f, 90, 30, 200, 70), 0);
}

// The live counts a long session watches: a drawn picture holds a device texture, and both
// counts come back down once the sprite and its picture are gone.
TEST_F(SpriteTest, PictureCountsFallWhenPicturesAreFreed) {
  Frame();
  const long live = Texture::LiveCount(), onDevice = Texture::OnDeviceCount();
  SpriteRenderer* s = AddSprite(Image(10, 10, {255, 0, 0, 255}), {0.0f, 0.0f, 0.0f});
  EXPECT_EQ(Texture::LiveCount(), live + 1);
  EXPECT_EQ(Texture::OnDeviceCount(), onDevice);  // uploaded when first drawn
  Frame();
  EXPECT_EQ(Texture::OnDeviceCount(), onDevice + 1);
  s->GetNode()->Destroy();
  Frame();
  EXPECT_EQ(Texture::LiveCount(), live);
  EXPECT_EQ(Texture::OnDeviceCount(), onDevice);
}
