// The intro through the real app binary, headless, against the shared local server: "Borrar
// todo" asks first; a no keeps what the child made, a yes wipes it and goes on to the splash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "app_journey.h"
#include "engine/image.h"
#include "platform/settings_store.h"
#include "ui/theme.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBorrarTodo = "tap 1150 668\n";
constexpr const char* kNo = "tap 490 460\n";
constexpr const char* kSi = "tap 790 460\n";
constexpr int kPanelMargin[] = {330, 400};  // the question's paper, clear of its text and answers

bool Near(engine::Rgba8 p, engine::Color c, int tolerance = 14) {
  return std::abs(p.r - int(c.r * 255)) <= tolerance && std::abs(p.g - int(c.g * 255)) <= tolerance &&
         std::abs(p.b - int(c.b * 255)) <= tolerance;
}

// Share of pixels that differ between two screenshots of the same size.
double ShareChanged(const engine::Image& a, const engine::Image& b) {
  int changed = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const engine::Rgba8 p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30;
    }
  return static_cast<double>(changed) / (a.Width() * a.Height());
}

class IntroJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    env = backend_test::LoadBackendEnv(&error);
    ASSERT_TRUE(env.has_value()) << error;
    journey = std::make_unique<backend_test::AppJourney>(*env);
    platform::SettingsStore store(journey->Data() / "settings.db");
    ASSERT_TRUE(store.SetInt("score", 123));
    ASSERT_TRUE(store.SetString("Films_ids", "1#0#El gato#1|"));
    ASSERT_TRUE(store.SetString("FilmId_1_0", "0#"));
  }

  // The intro, "Borrar todo", the question and `answer`.
  void Answer(const std::string& name, const char* answer) {
    const std::string steps = "wait 1\nscreenshot " + Shot(name + "_before") + "\n" + kBorrarTodo +
                              "wait 0.3\nscreenshot " + Shot(name + "_asked") + "\n" + answer +
                              "wait 1\nscreenshot " + Shot(name + "_after") + "\n";
    ASSERT_EQ(journey->Run(APP_BINARY, name, steps), 0) << journey->Log(name);
  }
  std::string Shot(const std::string& name) const { return journey->File(name + ".png"); }
  engine::Image Load(const std::string& name) const {
    auto image = engine::Image::DecodeFile(Shot(name));
    EXPECT_TRUE(image) << "no screenshot " << name;
    return image ? std::move(*image) : engine::Image(1280, 720);
  }

  std::optional<backend_test::BackendEnv> env;
  std::unique_ptr<backend_test::AppJourney> journey;
};

}  // namespace

TEST_F(IntroJourney, BorrarTodoAsksAndANoKeepsTheStoriesAndCoins) {
  Answer("no", kNo);
  if (HasFatalFailure()) return;
  platform::SettingsStore store(journey->Data() / "settings.db");
  EXPECT_EQ(store.GetInt("score", -1), 123);
  EXPECT_EQ(store.GetString("Films_ids"), "1#0#El gato#1|");
  EXPECT_EQ(store.GetString("FilmId_1_0"), "0#");

  // Drawn: the question on its paper, then the intro as it was, with no question left over.
  const engine::Color paper = ui::Theme::Default().paper.face;
  const engine::Image before = Load("no_before"), asked = Load("no_asked"), after = Load("no_after");
  EXPECT_FALSE(Near(before.GetPixel(kPanelMargin[0], kPanelMargin[1]), paper));
  EXPECT_TRUE(Near(asked.GetPixel(kPanelMargin[0], kPanelMargin[1]), paper));
  EXPECT_LT(ShareChanged(before, after), 0.01);
}

TEST_F(IntroJourney, BorrarTodoAnsweredYesWipesTheStoreAndGoesOnToTheSplash) {
  Answer("yes", kSi);
  if (HasFatalFailure()) return;
  platform::SettingsStore store(journey->Data() / "settings.db");
  EXPECT_FALSE(store.HasKey("Films_ids"));
  EXPECT_FALSE(store.HasKey("FilmId_1_0"));
  EXPECT_NE(store.GetInt("score", -1), 123);
  EXPECT_GT(ShareChanged(Load("yes_before"), Load("yes_after")), 0.3);  // the splash's beach
}
