// Both headless renderers, GL and software, draw and read back the same pixels: screen and
// render-target orientation, blending into opaque and transparent outputs, changed pictures,
// resizing. Each case states its renderer; Auto must find GL on a machine set up by scripts/setup.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render_target.h"
#include "engine/scene_renderer.h"
#include "engine/sprite_renderer.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "render_fixture.h"

using engine::Image;
using engine::RendererKind;
using engine::Rgba8;
using engine::SpriteRenderer;
using engine::Texture;

namespace {

const char* Name(RendererKind k) { return k == RendererKind::Gl ? "Gl" : "Software"; }

class BothRenderers : public HeadlessFixture, public ::testing::WithParamInterface<RendererKind> {
 protected:
  BothRenderers() { renderer = GetParam(); }

  SpriteRenderer* AddSprite(Image img, engine::Vec3 pos) {
    engine::Node* n = engine->CreateNode("sprite");
    n->SetLocalPosition(pos);
    auto* s = n->AddComponent<SpriteRenderer>();
    s->SetSprite(Texture::FromImage(std::move(img)));
    s->pixelsPerUnit = 10.0f;
    return s;
  }

  static bool Near(Rgba8 p, Rgba8 want, int tolerance = 2) {
    return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance && std::abs(p.b - want.b) <= tolerance &&
           std::abs(p.a - want.a) <= tolerance;
  }
};

// Top row green, the rest red: which way up a read-back comes out.
Image TopGreen(int w, int h) {
  Image img(w, h, {255, 0, 0, 255});
  for (int y = 0; y < h / 4; ++y)
    for (int x = 0; x < w; ++x) img.SetPixel(x, y, {0, 255, 0, 255});
  return img;
}

}  // namespace

TEST_P(BothRenderers, UsesTheRendererAskedFor) { EXPECT_EQ(backend->Renderer(), GetParam()); }

TEST_P(BothRenderers, ScreenAndTargetReadBacksAreTheRightWayUp) {
  AddSprite(TopGreen(40, 40), {0, 0, 0});  // spans x 80..120, y 30..70 on screen
  const Image f = Frame();
  ASSERT_EQ(f.Width(), 200);
  ASSERT_EQ(f.Height(), 100);
  EXPECT_TRUE(Near(f.GetPixel(100, 33), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(f.GetPixel(100, 66), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(f.GetPixel(5, 5), {0, 0, 0, 255}));

  // The same view into a thumbnail of half the size, and into a camera's own target.
  auto thumb = engine::SceneRenderer::RenderCameraToImage(*engine, *camera, 100, 50);
  ASSERT_TRUE(thumb);
  EXPECT_TRUE(Near(thumb->GetPixel(50, 16), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(thumb->GetPixel(50, 33), {255, 0, 0, 255}));

  engine::Node* n = engine->CreateNode("portrait");
  auto* cam = n->AddComponent<engine::Camera>();
  cam->orthographicSize = 2.0f;  // sees y -2..2: the top quarter of the sprite is y 1..2
  cam->depth = -1;
  auto* ct = n->AddComponent<engine::CameraTarget>();
  ct->target = Texture::CreateTarget(8, 8);
  Frame();
  auto portrait = backend->Device().ReadTexture(*ct->target);
  ASSERT_TRUE(portrait);
  EXPECT_TRUE(Near(portrait->GetPixel(4, 0), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(portrait->GetPixel(4, 7), {255, 0, 0, 255}));
}

TEST_P(BothRenderers, HalfTransparentPicturesBlendTheSameOnScreenAndInTargets) {
  SpriteRenderer* s = AddSprite(Image(20, 20, {255, 255, 255, 255}), {0, 0, 0});
  s->color = {1, 0, 0, 0.5f};
  camera->backgroundColor = {0, 0, 1, 1};
  EXPECT_TRUE(Near(Frame().GetPixel(100, 50), {128, 0, 127, 255}));

  // Into a cleared, transparent target: straight alpha, so colour at full strength, half alpha.
  camera->backgroundColor = {0, 0, 0, 0};
  auto img = engine::SceneRenderer::RenderCameraToImage(*engine, *camera, 20, 10);
  ASSERT_TRUE(img);
  EXPECT_TRUE(Near(img->GetPixel(10, 5), {128, 0, 0, 128}));
  EXPECT_TRUE(Near(img->GetPixel(1, 1), {0, 0, 0, 0}));
}

TEST_P(BothRenderers, ChangedPicturesAndLiveTargetsReachTheScreen) {
  SpriteRenderer* s = AddSprite(Image(10, 10, {255, 0, 0, 255}), {-3, 0, 0});
  EXPECT_TRUE(Near(Frame().GetPixel(70, 50), {255, 0, 0, 255}));
  s->Sprite()->MutableImage().Fill({0, 255, 0, 255});
  s->Sprite()->MutableImage().Touch();
  EXPECT_TRUE(Near(Frame().GetPixel(70, 50), {0, 255, 0, 255}));

  // A render target shown by the interface follows what is drawn into it.
  const engine::TexturePtr target = Texture::CreateTarget(10, 10);
  engine::Node* canvasNode = engine->CreateNode("canvas");
  auto* canvas = canvasNode->AddComponent<engine::Canvas>();
  canvas->referenceResolution = {200, 100};
  engine::Node* raw = canvasNode->CreateChild("raw");
  raw->AddComponent<engine::RectTransform>()->Pin({0.5f, 0.5f}, {20, 20});
  raw->AddComponent<engine::RawImage>()->texture = target;
  ASSERT_TRUE(backend->Device().SetTarget(target.get()));
  backend->Device().Clear({1, 1, 0, 1});
  backend->Device().SetTarget(nullptr);
  EXPECT_TRUE(Near(Frame().GetPixel(100, 50), {255, 255, 0, 255}));
}

TEST_P(BothRenderers, ResizeKeepsDrawingAndReadingBack) {
  AddSprite(Image(10, 10, {255, 0, 0, 255}), {0, 0, 0});
  backend->Resize(300, 120);
  const Image f = Frame();
  EXPECT_EQ(f.Width(), 300);
  EXPECT_EQ(f.Height(), 120);
  EXPECT_TRUE(Near(f.GetPixel(150, 60), {255, 0, 0, 255}));
}

INSTANTIATE_TEST_SUITE_P(Headless, BothRenderers, ::testing::Values(RendererKind::Gl, RendererKind::Software),
                         [](const auto& info) { return std::string(Name(info.param)); });

TEST(HeadlessRenderer, DefaultIsGlWhereMesaIsInstalled) {
  engine::HeadlessBackend b(64, 32);
  ASSERT_TRUE(b.Ok());
  EXPECT_EQ(b.Renderer(), RendererKind::Gl);
}

TEST(HeadlessRenderer, RendererNamesParse) {
  struct Case {
    const char* text;
    bool ok;
    RendererKind kind;
  };
  const Case cases[] = {{"gl", true, RendererKind::Gl},
                        {"software", true, RendererKind::Software},
                        {"auto", true, RendererKind::Auto},
                        {"GL", false, RendererKind::Auto},
                        {"", false, RendererKind::Auto},
                        {"opengl", false, RendererKind::Auto}};
  for (const Case& c : cases) {
    RendererKind k = RendererKind::Auto;
    EXPECT_EQ(engine::ParseRendererKind(c.text, &k), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(k, c.kind) << c.text;
    }
  }
}
