// The characters' palette shows the preset characters live: each filmed off screen by its own
// stand, drawn again only at the picture's own rate or when its look changed, never while closed.
#include <gtest/gtest.h>

#include "customization/avatar_button.h"
#include "editor/avatars_in_inventory.h"
#include "engine/scene_renderer.h"
#include "engine/ui_image.h"
#include "film_maker_screen_fixture.h"

namespace {

class AvatarPalette : public stage_test::FilmMakerScreenTest {
 protected:
  void SetUp() override {
    FilmMakerScreenTest::SetUp();
    ui = UIManager::Instance();
    stands = Eng().FindComponent<AvatarsInInventory>(true);
    ASSERT_NE(stands, nullptr);
    Step();
  }
  // The figure's pixels in a picture: how many are not clear, and a sum of all of them.
  struct Figure {
    int opaque = 0;
    int pixels = 0;  // of the cell
    long sum = 0;
  };
  Figure Read(const std::shared_ptr<SOAvatarData>& record) {
    auto image = engine::SceneRenderer::DeviceFor(Eng()).ReadTexture(*record->renderTexture);
    Figure f;
    if (!image) return f;
    const engine::Rect& r = record->renderRect;
    const int x0 = static_cast<int>(r.x * image->Width()), y0 = static_cast<int>(r.y * image->Height());
    const int x1 = static_cast<int>((r.x + r.w) * image->Width()), y1 = static_cast<int>((r.y + r.h) * image->Height());
    f.pixels = (x1 - x0) * (y1 - y0);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const engine::Rgba8 p = image->GetPixel(x, y);
        if (p.a > 128) ++f.opaque;
        f.sum += (p.r + 3L * p.g + 7L * p.b) * (x + 1) * (y + 1);
      }
    return f;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Step();
  }

  UIManager* ui = nullptr;
  AvatarsInInventory* stands = nullptr;
};

}  // namespace

TEST_F(AvatarPalette, EveryPresetIsFilmedLiveAndOnlyWhileThePaletteIsShown) {
  ASSERT_EQ(stands->all.size(), items->avatars.size());
  Frames(30);
  EXPECT_EQ(stands->Draws(), 0);  // closed: nothing drawn

  ui->avatars->SetActive(true);
  Step();
  EXPECT_EQ(stands->Draws(), static_cast<long>(items->avatars.size()));  // every picture at once
  Step();  // the buttons follow to the texture just drawn
  const auto buttons = Buttons<AvatarButton>(ui->avatars);
  ASSERT_EQ(buttons.size(), items->avatars.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(items->avatars[i]->renderTexture);
    EXPECT_EQ(buttons[i]->live->texture, items->avatars[i]->renderTexture);  // one texture, a cell each
    EXPECT_EQ(buttons[i]->live->uvRect, items->avatars[i]->renderRect);
    EXPECT_EQ(items->avatars[i]->renderTexture, items->avatars[0]->renderTexture);
    EXPECT_TRUE(buttons[i]->live->GetNode()->ActiveSelf());
    EXPECT_FALSE(buttons[i]->image->GetNode()->ActiveSelf());
    const Figure f = Read(items->avatars[i]);
    EXPECT_GT(f.opaque, f.pixels / 10);  // a whole figure, on a clear ground
    EXPECT_LT(f.opaque, f.pixels * 7 / 10);
  }

  // A second at 60 frames: the pictures twelve times, all together (the texture not shown
  // takes them, then replaces the shown one), and nothing in between.
  const long batches = stands->Batches();
  for (int i = 0; i < 60; ++i) {
    const long before = stands->Draws();
    Step();
    const long drawn = stands->Draws() - before;
    EXPECT_TRUE(drawn == 0 || drawn == static_cast<long>(items->avatars.size())) << drawn;
  }
  EXPECT_NEAR(static_cast<double>(stands->Batches() - batches), 12.0, 1.0);
  // The buttons follow a swap in the next frame.
  for (long before = -1; before != stands->Draws();) {
    before = stands->Draws();
    Step();
  }
  for (size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->live->texture, items->avatars[i]->renderTexture);

  // The idle animation moves the figure between pictures.
  const auto first = items->avatars[0];
  const long still = Read(first).sum;
  bool moved = false;
  for (int i = 0; i < 90 && !moved; ++i) {
    Step();
    moved = Read(first).sum != still;
  }
  EXPECT_TRUE(moved);

  ui->avatars->Close();
  Step();
  const long closed = stands->Draws();
  Frames(30);
  EXPECT_EQ(stands->Draws(), closed);

  // Opened again, the pictures keep their rate from the opening on, whatever came before.
  stands->fps = 1.0f;
  ui->avatars->SetActive(true);
  Frames(2);
  ui->avatars->Close();
  Step();
  stands->fps = 12.0f;
  ui->avatars->SetActive(true);
  const long reopened = stands->Batches();
  Frames(12);
  EXPECT_GE(stands->Batches(), reopened + 2);
}

TEST_F(AvatarPalette, ANewLookIsDrawnAtOnceAndTheStandsStayOutOfTheStage) {
  ui->avatars->SetActive(true);
  Step();
  Step();
  // The child dressed character 2 in a story: its preset record takes the new look.
  const auto record = items->avatars[2];
  const Figure before = Read(record);
  const Figure neighbour = Read(items->avatars[3]);
  std::string look = record->customizationSerialized;
  const auto boy = items->avatars[1]->customizationSerialized;
  look = look.substr(0, look.find('*')) + boy.substr(boy.find('*'));  // character 2 in 1's clothes
  record->customizationSerialized = look;
  const long drawn = stands->Draws();
  Step();
  EXPECT_GE(stands->Draws(), drawn + 1);
  EXPECT_NE(Read(record).opaque, before.opaque);
  EXPECT_GT(Read(items->avatars[3]).opaque, neighbour.opaque * 9 / 10);  // the next cell keeps its own

  // No stand is on the stage, none is picked, and the stage camera never sees one.
  EXPECT_EQ(objects->Count(), 0u);
  for (const auto& s : stands->all) EXPECT_FALSE(s->GetNode()->ActiveInHierarchy());
}

// The pictures are drawn at the pixels their buttons take on the screen: a larger window
// gets larger ones from the next opening on.
TEST_F(AvatarPalette, PicturesFollowTheScreensPixels) {
  auto cellSize = [&] {
    const auto& record = items->avatars[0];
    const engine::Rect& r = record->renderRect;
    return engine::Vec2(r.w * static_cast<float>(record->renderTexture->Width()),
                        r.h * static_cast<float>(record->renderTexture->Height()));
  };
  ui->avatars->SetActive(true);
  Step();
  Step();
  const engine::Vec2 small = cellSize();
  ui->avatars->Close();
  Step();
  Eng().SetScreenSize(Eng().ScreenWidth() * 3 / 2, Eng().ScreenHeight() * 3 / 2);
  ui->avatars->SetActive(true);
  Step();
  Step();
  const engine::Vec2 large = cellSize();
  EXPECT_NEAR(large.x, small.x * 1.5f, 1.0f);
  EXPECT_NEAR(large.y, small.y * 1.5f, 1.0f);
  const auto buttons = Buttons<AvatarButton>(ui->avatars);
  ASSERT_FALSE(buttons.empty());
  EXPECT_EQ(buttons[0]->live->texture, items->avatars[0]->renderTexture);
  const Figure f = Read(items->avatars[0]);
  EXPECT_GT(f.opaque, f.pixels / 10);  // the whole figure, drawn at the new size
}
