// The gallery scene driven headless through the real engine; every page is saved as a PNG in
// the build folder (dressing_artifacts/) for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "dev/art_gallery.h"
#include "customization/avatar_customizer.h"
#include "dressing_fixture.h"
#include "economy/items.h"
#include "engine/animator.h"
#include "engine/headless_backend.h"
#include "engine/node.h"

namespace {

// Fixture that gives each test its own engine with the gallery scene loaded and one frame already
// run, so a test can turn pages straight away.
class Gallery : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Resources::Default().SetRoot(dressing_test::kAssets);
    auto b = std::make_unique<engine::HeadlessBackend>(1280, 720);
    // Taken before ownership moves to the engine, because Capture still needs the backend to read
    // frames; the pointer is only good while the engine lives.
    backend = b.get();
    ASSERT_TRUE(backend->Ok());
    engine.SetBackend(std::move(b));
    // Registration has to come first, since LoadScene finds the scene by this name.
    RegisterArtGalleryScene(engine.Scenes());
    engine.Scenes().LoadScene("gallery");
    engine.Step(1.0 / 60.0);
    gallery = engine.FindComponent<ArtGallery>();
    ASSERT_TRUE(gallery);
    std::filesystem::create_directories(DRESSING_ARTIFACTS);
  }
  void TearDown() override { engine.DestroyAll(); }

  // A few large steps: clips advance by time, and every rendered frame costs.
  engine::Image Capture(double seconds) {
    // Capture(0.2), for example, advances three steps of about 0.067 s each.
    for (int i = 0; i < 3; ++i) engine.Step(seconds / 3);
    auto img = backend->CaptureFrame(engine);
    EXPECT_TRUE(img);
    // The ASSERT macros cannot be used in a function that returns a value, so a failed capture is
    // recorded and an empty image handed back.
    return img ? *img : engine::Image();
  }
  // Share of pixels that differ from the top-left corner (the camera's backdrop).
  static double Covered(const engine::Image& img) {
    const engine::Rgba8 bg = img.GetPixel(2, 2);
    long differ = 0;
    for (int y = 0; y < img.Height(); y += 2)
      for (int x = 0; x < img.Width(); x += 2) differ += !(img.GetPixel(x, y) == bg);
    // Every second pixel is sampled both ways, so a 1280x720 frame gives 640 * 360 = 230400
    // samples, and a share of 0.15 means 34560 of them differ.
    return static_cast<double>(differ) / ((img.Width() / 2) * (img.Height() / 2));
  }

  engine::Engine engine{std::make_unique<engine::ManualClock>(1.0 / 60.0)};
  engine::HeadlessBackend* backend = nullptr;
  ArtGallery* gallery = nullptr;
};

}  // namespace

TEST_F(Gallery, EveryPageShowsItsArtAndIsSavedAsAScreenshot) {
  const auto& pages = gallery->Pages();
  ASSERT_GE(pages.size(), 5u);
  for (size_t i = 0; i < pages.size(); ++i) {
    gallery->ShowPage(static_cast<int>(i));
    const engine::Image frame = Capture(0.2);
    char name[64];
    // Zero-padded to two digits (gallery_00.png, gallery_01.png) so the files sort in page order.
    std::snprintf(name, sizeof name, "/gallery_%02zu.png", i);
    EXPECT_TRUE(frame.SavePng(std::string(DRESSING_ARTIFACTS) + name)) << name;
    // Pages of props are held to a lower share of covered pixels than the others.
    EXPECT_GT(Covered(frame), pages[i].kind == ArtGallery::PageKind::PROPS ? 0.08 : 0.15) << pages[i].title;
  }
}

TEST_F(Gallery, OutfitPagesDressEveryFigureDifferently) {
  // Relies on the page order: page 0 must hold the girls and page 1 the boys.
  for (int page : {0, 1}) {
    gallery->ShowPage(page);
    const auto figures = gallery->Figures();
    ASSERT_EQ(figures.size(), static_cast<size_t>(ArtGallery::kOutfitsPerPage));
    std::set<std::string> looks;
    for (AvatarCustomizer* f : figures) {
      EXPECT_EQ(f->data.sex, page == 0 ? sexs::GIRL : sexs::BOY);
      std::string look;
      // Joins cloth, id and colour of each style into one key, such as "dress12:3 ", so two
      // figures match only if every piece and colour does.
      for (const auto& s : f->allStyles) look += s.cloth + std::to_string(s.id) + ":" + std::to_string(s.colorID) + " ";
      looks.insert(look);
      EXPECT_TRUE(f->hairOver && f->hairOver->Sprite());
      EXPECT_TRUE(f->dress && f->dress->Sprite());
    }
    // The set drops duplicates, so equal sizes mean that no two figures on the page share a look.
    EXPECT_EQ(looks.size(), figures.size());
  }
}

TEST_F(Gallery, EveryActionPlaysOnEveryFigure) {
  gallery->actionSeconds = 0.0f;  // one action at a time, by hand
  gallery->ShowPage(0);
  Items* items = engine.FindComponent<Items>();
  ASSERT_TRUE(items && !items->actions.empty());
  for (size_t a = 0; a < items->actions.size(); ++a) {
    gallery->PlayAction(static_cast<int>(a));
    engine.Step(0.1);
    for (AvatarCustomizer* f : gallery->Figures()) {
      auto* body = f->GetNode()->GetComponentInChildren<engine::Animator>();
      ASSERT_TRUE(body);
      EXPECT_EQ(body->CurrentState(), items->actions[a]->clip);
      // A clip shorter than the 0.1 s step may already have ended, so a finished one counts as
      // played too.
      EXPECT_TRUE(body->IsPlaying() || body->IsFinished());
    }
  }
  // The action also moves on by itself.
  gallery->actionSeconds = 2.5f;
  gallery->ShowPage(1);
  const int before = gallery->CurrentAction();
  // Six steps of 2.5 / 5 = 0.5 s make 3 s: past one change of action, but short of a second at 5
  // s.
  for (int i = 0; i < 6; ++i) engine.Step(gallery->actionSeconds / 5);
  EXPECT_NE(gallery->CurrentAction(), before);
}

TEST_F(Gallery, ATapTurnsThePage) {
  EXPECT_EQ(gallery->CurrentPage(), 0);
  // Press and release go into separate frames, at the centre of the 1280x720 view.
  engine.GetInput().InjectMouseDown({640, 360});
  engine.Step(1.0 / 60.0);
  engine.GetInput().InjectMouseUp({640, 360});
  engine.Step(1.0 / 60.0);
  EXPECT_EQ(gallery->CurrentPage(), 1);
  gallery->ShowPage(-1);  // wraps to the last page
  EXPECT_EQ(gallery->CurrentPage(), static_cast<int>(gallery->Pages().size()) - 1);
}
