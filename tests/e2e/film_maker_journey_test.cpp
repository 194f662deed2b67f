// A child's first story through the real app binary, headless: a character placed and moved, a
// second keyframe where it stands elsewhere, played (it walks), saved; after a restart the
// story is opened again and is the same story.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/image.h"
#include "../platform/shell_quote.h"
#include "platform/settings_store.h"

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) { return platform_test::ShellQuote(s); }

class FilmMakerJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("historias_journey_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override {
    if (HasFailure())
      std::fprintf(stderr, "journey files kept in %s\n", dir.c_str());
    else
      fs::remove_all(dir);
  }

  // Runs the app on the film maker with a script; the exit code.
  int Run(const std::string& name, const std::string& script) {
    const fs::path file = dir / (name + ".txt");
    std::ofstream(file) << script;
    const std::string cmd = Quote(APP_BINARY) + " --headless --scene Game --data-dir " + Quote((dir / "data").string()) +
                            " --config /nonexistent.json --script " + Quote(file.string()) + " >" +
                            Quote((dir / (name + ".log")).string()) + " 2>&1";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string Shot(const std::string& name) { return (dir / (name + ".png")).string(); }
  engine::Image Load(const std::string& name) {
    auto img = engine::Image::DecodeFile(Shot(name));
    EXPECT_TRUE(img) << name;
    return img ? std::move(*img) : engine::Image();
  }

  // The middle of what was drawn over the empty stage, along x, in the band where a standing
  // character's body is (below the toolbar, above the film panel); nullopt when nothing is.
  static std::optional<float> FigureX(const engine::Image& empty, const engine::Image& shot) {
    double sum = 0;
    long n = 0;
    for (int y = 200; y < 480; y += 2)
      for (int x = 0; x < std::min(1150, shot.Width()); x += 2) {
        const engine::Rgba8 a = empty.GetPixel(x, y), b = shot.GetPixel(x, y);
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 90) {
          sum += x;
          ++n;
        }
      }
    if (n < 200) return std::nullopt;
    return static_cast<float>(sum / n);
  }

  fs::path dir;
};

TEST_F(FilmMakerJourney, AFirstStoryWithAWalkIsSavedAndOpensTheSameAfterARestart) {
  const std::string first =
      "wait 0.3\n"
      "screenshot " + Shot("empty") + "\n"
      "tap 581 646\n"           // the bottom menu's "+"
      "wait 0.2\n"
      "tap 756 646\n"           // characters
      "wait 0.2\n"
      "tap 384 318\n"           // the second character
      "wait 0.3\n"
      "drag 640 380 300 400 0.5\n"
      "wait 2.2\n"              // the edit group hides again
      "screenshot " + Shot("keyframe1") + "\n"
      "tap 697 646\n"           // the film button: the film panel
      "wait 0.2\n"
      "tap 862 633\n"           // a new keyframe
      "wait 0.2\n"
      "drag 300 380 900 380 0.6\n"
      "wait 2.2\n"
      "tap 302 633\n"           // play
      "wait 0.2\n"
      "screenshot " + Shot("playing_start") + "\n"
      "wait 1.5\n"              // 1.7 s into keyframe 1: walking since 1.33 s
      "screenshot " + Shot("walking") + "\n"
      "wait 2.6\n"
      "tap 1120 60\n"           // Guardar
      "wait 0.5\n"
      "screenshot " + Shot("saved") + "\n";
  ASSERT_EQ(Run("first", first), 0);

  // What was stored: one film of two keyframes, the character elsewhere in the second.
  std::string index, k0, k1;
  {
    platform::SettingsStore store(dir / "data" / "settings.db");
    index = store.GetString("Films_ids", "");
    ASSERT_FALSE(index.empty());
    const std::string id = index.substr(0, index.find('#'));
    EXPECT_EQ(index, id + "#0#Mi historia#2|");
    k0 = store.GetString("FilmId_" + id + "_0", "");
    k1 = store.GetString("FilmId_" + id + "_1", "");
    EXPECT_TRUE(fs::exists(dir / "data" / "Thumbs" / ("movie_thumb_" + id + ".png")));
  }
  auto avatarX = [](const std::string& keyframe) {
    const size_t line = keyframe.find('#') + 1;
    const size_t a = keyframe.find('|', line) + 1;
    return std::stof(keyframe.substr(a, keyframe.find('|', a) - a));
  };
  ASSERT_NE(k0.find("|a|1*"), std::string::npos) << k0;
  ASSERT_NE(k1.find("|a|1*"), std::string::npos) << k1;
  EXPECT_GT(avatarX(k1) - avatarX(k0), 5.0f);

  // What was drawn: the character stands left, is on its way while playing, and so on.
  const engine::Image empty = Load("empty");
  const auto before = FigureX(empty, Load("keyframe1"));
  const auto start = FigureX(empty, Load("playing_start"));
  const auto walking = FigureX(empty, Load("walking"));
  ASSERT_TRUE(before && start && walking);
  EXPECT_LT(*before, 400.0f);
  EXPECT_NEAR(*start, *before, 12.0f);
  EXPECT_GT(*walking, *start + 150.0f);  // well on its way to the right
  EXPECT_LT(*walking, 900.0f);

  // A restart: the story opens from the child's stories, shows as it was, saves the same.
  const std::string second =
      "wait 0.3\n"
      "tap 64 164\n"     // the in-game menu
      "wait 0.3\n"
      "tap 300 281\n"    // "Abrir"
      "wait 0.3\n"
      "tap 258 300\n"    // the story
      "wait 0.6\n"
      "screenshot " + Shot("reopened") + "\n"
      "tap 1120 60\n"    // Guardar again
      "wait 0.5\n";
  ASSERT_EQ(Run("second", second), 0);
  const auto reopened = FigureX(empty, Load("reopened"));
  ASSERT_TRUE(reopened);
  EXPECT_NEAR(*reopened, *before, 12.0f);
  platform::SettingsStore store(dir / "data" / "settings.db");
  EXPECT_EQ(store.GetString("Films_ids", ""), index);
  const std::string id = index.substr(0, index.find('#'));
  EXPECT_EQ(store.GetString("FilmId_" + id + "_0", ""), k0);
  EXPECT_EQ(store.GetString("FilmId_" + id + "_1", ""), k1);
}

}  // namespace
