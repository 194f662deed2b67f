// Anchored layout follows the window: a table of anchors over several screen sizes.
#include "render_fixture.h"

#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"

using engine::Canvas;
using engine::Rect;
using engine::RectTransform;
using engine::Vec2;

namespace {

// Gives each test a canvas laid out for 1280x720 that weighs width and height equally. Tests that
// check single pixels set the reference to the screen size instead, so that one unit is one pixel.
class LayoutTest : public HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    canvasNode = engine->CreateNode("canvas");
    canvas = canvasNode->AddComponent<Canvas>();
    canvas->referenceResolution = {1280, 720};
    canvas->matchWidthOrHeight = 0.5f;
  }
  // The transform is returned with its default anchors; each test places it itself.
  RectTransform* Add(engine::Node* parent) {
    engine::Node* n = parent->CreateChild("item");
    return n->AddComponent<RectTransform>();
  }
  engine::Node* canvasNode = nullptr;
  Canvas* canvas = nullptr;
};

// Allows half a pixel for rounding. The label names the control and the screen size, since the
// calls sit in a loop.
void ExpectRect(Rect got, Rect want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 0.5f) << what;
  EXPECT_NEAR(got.y, want.y, 0.5f) << what;
  EXPECT_NEAR(got.w, want.w, 0.5f) << what;
  EXPECT_NEAR(got.h, want.h, 0.5f) << what;
}

}  // namespace

TEST_F(LayoutTest, AnchorsFollowAResize) {
  RectTransform* topRight = Add(canvasNode);
  // Anchored and pivoted at the top-right corner, so it keeps its scaled size and follows that
  // corner: x is W - 100 * s.
  topRight->Pin({1, 1}, {100, 50});
  RectTransform* fill = Add(canvasNode);
  fill->Stretch();
  // The offsets are insets from the lower-left and upper-right corners. They take 20 units off the
  // width and 40 off the height, whatever the window size.
  fill->SetOffsets({10, 20}, {-10, -20});
  RectTransform* centre = Add(canvasNode);
  // The offset of 60 points up, so on screen it is subtracted: at 1280x720 the top is 360 - 60 -
  // 50 = 250.
  centre->Pin({0.5f, 0.5f}, {200, 100}, {0, 60});
  RectTransform* bottomBar = Add(canvasNode);
  // The anchors span the full width, so a sizeDelta of 0 in x means exactly as wide as the parent,
  // while the 80 in y is a real height.
  bottomBar->anchorMin = {0, 0};
  bottomBar->anchorMax = {1, 0};
  bottomBar->pivot = {0.5f, 0};
  bottomBar->sizeDelta = {0, 80};
  // Anchored to the bar and not to the canvas, so its expected rectangle also shows that a
  // parent's resize reaches its children.
  RectTransform* child = Add(bottomBar->GetNode());  // right half of the bar
  child->anchorMin = {0.5f, 0};
  child->anchorMax = {1, 1};
  child->SetOffsets({0, 0}, {0, 0});

  struct Case {
    int w, h;
    float scale;
  };
  // Matching halfway between width and height: 640x360 halves, 2560x720 gives sqrt(2).
  const Case cases[] = {{1280, 720, 1.0f}, {640, 360, 0.5f}, {1920, 1080, 1.5f}, {2560, 720, 1.41421f}};
  for (const Case& c : cases) {
    // The loop steps no frame: the scale and the rectangles are read straight after the resize and
    // must already be up to date.
    backend->Resize(c.w, c.h);
    const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
    const float s = c.scale, W = static_cast<float>(c.w), H = static_cast<float>(c.h);
    // At 2560x720 the width ratio is 2 and the height ratio 1. The scale is their geometric mean,
    // sqrt(2 * 1) = 1.414, where a plain average would give 1.5.
    EXPECT_NEAR(canvas->Scale(), s, 1e-3f) << at;
    ExpectRect(topRight->ScreenRect(), {W - 100 * s, 0, 100 * s, 50 * s}, "top right " + at);
    ExpectRect(fill->ScreenRect(), {10 * s, 20 * s, W - 20 * s, H - 40 * s}, "fill " + at);
    ExpectRect(centre->ScreenRect(), {W / 2 - 100 * s, H / 2 - 60 * s - 50 * s, 200 * s, 100 * s}, "centre " + at);
    ExpectRect(bottomBar->ScreenRect(), {0, H - 80 * s, W, 80 * s}, "bar " + at);
    ExpectRect(child->ScreenRect(), {W / 2, H - 80 * s, W / 2, 80 * s}, "bar half " + at);
  }
}

TEST_F(LayoutTest, ScaledAndTurnedControlsHitWhereTheyAreDrawn) {
  RectTransform* r = Add(canvasNode);
  backend->Resize(1280, 720);
  // The centre is (640, 360) and the half size 100x10, so a point 90 px to the right is inside.
  r->Pin({0.5f, 0.5f}, {200, 20});
  EXPECT_TRUE(r->ContainsScreenPoint({730, 360}));
  r->GetNode()->SetLocalRotation(90.0f);  // now 20 wide, 200 tall
  EXPECT_FALSE(r->ContainsScreenPoint({730, 360}));
  // After the quarter turn the long side runs vertically, so the point 90 px below the centre is
  // inside.
  EXPECT_TRUE(r->ContainsScreenPoint({640, 450}));
  // The scale acts along the control's own x axis, which now points up and down. The long half
  // shrinks from 100 to 50, and the point 90 px away falls outside.
  r->GetNode()->SetLocalScale({0.5f, 1});
  EXPECT_FALSE(r->ContainsScreenPoint({640, 450}));
}

TEST_F(LayoutTest, ImagesAndTextDrawOnTheCanvas) {
  backend->Resize(200, 100);
  // Reference and screen sizes are equal, so the panel covers pixels 0..50 in both directions and
  // the label x 100..200, y 60..100.
  canvas->referenceResolution = {200, 100};
  RectTransform* panel = Add(canvasNode);
  panel->Pin({0, 1}, {50, 50});
  auto* img = panel->GetNode()->AddComponent<engine::UIImage>();
  img->color = {0, 0, 1, 1};
  RectTransform* label = Add(canvasNode);
  label->Pin({1, 0}, {100, 40});
  auto* text = label->GetNode()->AddComponent<engine::Text>();
  text->text = "¡Hola!";
  text->fontSize = 20;
  text->color = {1, 1, 0, 1};
  const engine::Image f = Frame();
  EXPECT_TRUE(All(f, 2, 2, 48, 48, [](engine::Rgba8 p) { return p.b == 255 && p.r == 0; }));
  EXPECT_TRUE(IsBlack(f.GetPixel(60, 30)));
  // Only a minimum number of yellow pixels is required, since the exact glyph shapes depend on the
  // font.
  int yellow = 0;
  for (int y = 60; y < 100; ++y)
    for (int x = 100; x < 200; ++x) yellow += f.GetPixel(x, y).r > 128 && f.GetPixel(x, y).g > 128;
  EXPECT_GT(yellow, 20);
}

TEST_F(LayoutTest, APictureFittedToItsImageIsRasterizedAsWideAsDrawnAndAgainOnlyWhenDrawnWider) {
  backend->Resize(640, 360);
  RectTransform* fill = Add(canvasNode);
  fill->Stretch();
  auto* image = fill->GetNode()->AddComponent<engine::UIImage>();
  image->SetSpritePathToFit("Backgrounds/park");  // its art is 1920 wide
  ASSERT_TRUE(image->sprite);
  // The canvas scale is 0.5 here, so the full width of 1280 units is 640 pixels. The picture has
  // to follow the pixels, not the units.
  EXPECT_EQ(image->sprite->Width(), 640);
  Frame();
  EXPECT_EQ(image->sprite->Width(), 640);
  backend->Resize(1280, 720);
  Frame();
  ASSERT_TRUE(image->sprite);
  EXPECT_EQ(image->sprite->Width(), 1280);
  // Kept to compare the texture itself: a picture drawn again at the same width would pass a check
  // on the width alone.
  const engine::TexturePtr wide = image->sprite;
  backend->Resize(640, 360);
  Frame();
  EXPECT_EQ(image->sprite, wide);  // narrower again: the wider picture serves
  // A picture set by hand afterwards stays, whatever the size.
  const engine::TexturePtr mine = engine::Texture::FromImage(engine::Image(4, 4, {0, 255, 0, 255}));
  // Assigning the sprite directly must end the fitting; otherwise this 4 px picture would be
  // replaced at the next frame as too narrow.
  image->sprite = mine;
  backend->Resize(1920, 1080);
  Frame();
  EXPECT_EQ(image->sprite, mine);
  // A missing picture is an empty image, as with SetSpritePath.
  image->SetSpritePathToFit("Backgrounds/nowhere");
  // The frame must leave the sprite empty; neither the picture set by hand nor the earlier
  // background may come back.
  Frame();
  EXPECT_FALSE(image->sprite);
}

TEST_F(LayoutTest, SlicedKeepsItsBorderAndPreserveAspectLetterboxes) {
  backend->Resize(200, 100);
  canvas->referenceResolution = {200, 100};
  // 8x8 picture: a 2 px red frame around white.
  engine::Image frame(8, 8, {255, 0, 0, 255});
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) frame.SetPixel(x, y, {255, 255, 255, 255});
  RectTransform* panel = Add(canvasNode);
  panel->Pin({0, 1}, {80, 40});
  auto* sliced = panel->GetNode()->AddComponent<engine::UIImage>();
  sliced->sprite = engine::Texture::FromImage(frame);
  sliced->type = engine::UIImage::Type::Sliced;
  // Borders are given in pixels of the picture; borderScale turns these 2 into 4 on screen,
  // because one unit is one pixel here.
  sliced->borderLeft = sliced->borderRight = sliced->borderTop = sliced->borderBottom = 2;
  sliced->borderScale = 2;  // 4 canvas units of frame

  RectTransform* square = Add(canvasNode);
  square->Pin({1, 1}, {60, 60});
  auto* fit = square->GetNode()->AddComponent<engine::UIImage>();
  fit->sprite = engine::Texture::FromImage(engine::Image(20, 10, {0, 255, 0, 255}));
  fit->preserveAspect = true;

  const engine::Image f = Frame();
  auto red = [](engine::Rgba8 p) { return p.r > 200 && p.g < 60; };
  auto white = [](engine::Rgba8 p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  // The checked areas stop a pixel short of the frame's inner edge at 4 and start again at 5, so
  // filtering along the seam cannot upset them.
  EXPECT_TRUE(All(f, 0, 0, 80, 3, red));     // top edge stays 4 px thick, however wide
  EXPECT_TRUE(All(f, 0, 0, 3, 40, red));     // left edge
  EXPECT_TRUE(All(f, 5, 5, 75, 35, white));  // the middle stretches
  // 60x60 box, 2:1 picture: 60x30 centred, so rows 15..45 green and the rest untouched.
  EXPECT_TRUE(All(f, 141, 16, 199, 44, [](engine::Rgba8 p) { return p.g > 200 && p.r < 50; }));
  // The bands above and below the fitted picture must show the background. The box covers x
  // 140..200 and y 0..60, and the picture is enlarged by min(60 / 20, 60 / 10) = 3.
  EXPECT_TRUE(All(f, 141, 0, 199, 13, IsBlack));
  EXPECT_TRUE(All(f, 141, 47, 199, 60, IsBlack));
}
