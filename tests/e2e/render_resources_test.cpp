// Resources by path: extension lookup, SVG rasterized per size and cached, missing and hostile paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "engine/resources.h"

namespace fs = std::filesystem;
using engine::Resources;

namespace {

// The 20x10 size makes the aspect ratio 2:1, which the size checks rely on: a load without a size
// gives 20x10, and a request for 40 wide with no height has to give 20.
constexpr const char* kSquareSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10' viewBox='0 0 20 10'>"
    "<rect x='0' y='0' width='20' height='10' fill='#ff0000'/></svg>";

// Builds a small resource tree on disk for each test and collects what the engine logs, so a test
// can check both what was loaded and how often a problem was reported.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's
    // directories, which TearDown deletes whole.
    root = fs::temp_directory_path() / ("historias_res_" + std::to_string(::getpid()));
    fs::create_directories(root / "objects");
    // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
    // closed before a test reads it.
    std::ofstream(root / "objects" / "box.svg") << kSquareSvg;
    engine::Image(3, 4, {0, 0, 255, 255}).SavePng((root / "objects" / "box.png").string());
    // The box has both an SVG and a PNG, while the leaf has only a PNG, so the two names exercise
    // the preference and the fallback.
    engine::Image(3, 4, {0, 255, 0, 255}).SavePng((root / "objects" / "leaf.png").string());
    res.SetRoot(root.string());
    engine::SetLogSink([this](engine::LogLevel, std::string_view m) { logs.emplace_back(m); });
  }
  void TearDown() override {
    // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
    engine::SetLogSink(nullptr);
    fs::remove_all(root);
  }
  fs::path root;
  Resources res;
  std::vector<std::string> logs;
};

}  // namespace

TEST_F(ResourcesTest, PathWithoutExtensionPrefersSvgThenPng) {
  EXPECT_EQ(res.Resolve("objects/box"), (root / "objects" / "box.svg").string());
  EXPECT_EQ(res.Resolve("objects/leaf"), (root / "objects" / "leaf.png").string());
  auto leaf = res.LoadTexture("objects/leaf");
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf->Width(), 3);
  EXPECT_EQ(leaf->GetImage().GetPixel(1, 1), (engine::Rgba8{0, 255, 0, 255}));
  EXPECT_EQ(leaf->Name(), "objects/leaf");
}

TEST_F(ResourcesTest, SvgIsRasterizedOncePerSize) {
  EXPECT_FALSE(res.Holds("objects/box"));
  auto natural = res.LoadTexture("objects/box");
  EXPECT_TRUE(res.Holds("objects/box"));
  EXPECT_FALSE(res.Holds("objects/bo"));  // a path, not a prefix
  ASSERT_TRUE(natural);
  EXPECT_EQ(natural->Width(), 20);
  EXPECT_EQ(natural->Height(), 10);
  auto big = res.LoadTexture("objects/box", 80, 40);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->Width(), 80);
  EXPECT_EQ(big->Height(), 40);
  EXPECT_EQ(big->GetImage().GetPixel(40, 20).r, 255);
  // Taken after both sizes were drawn. The repeated loads below must return the same textures and
  // leave the counter as it is.
  const int count = res.RasterizeCount();
  EXPECT_EQ(res.LoadTexture("objects/box", 80, 40), big);
  EXPECT_EQ(res.LoadTexture("objects/box"), natural);
  EXPECT_EQ(res.RasterizeCount(), count);
  // A height of 0 is worked out from the width: 40 * 10 / 20 = 20.
  auto byWidth = res.LoadTexture("objects/box", 40, 0);  // keeps the aspect ratio
  ASSERT_TRUE(byWidth);
  EXPECT_EQ(byWidth->Height(), 20);
}

TEST_F(ResourcesTest, MissingPictureIsEmptyWithOneLogLine) {
  EXPECT_EQ(res.LoadTexture("objects/unicorn"), nullptr);
  EXPECT_EQ(res.LoadTexture("objects/unicorn"), nullptr);
  EXPECT_EQ(logs.size(), 1u);
  EXPECT_FALSE(res.Holds("objects/unicorn"));  // the miss is remembered, no picture held
  EXPECT_FALSE(res.LoadImage("objects/unicorn"));
}

TEST_F(ResourcesTest, HostilePathsAreRefused) {
  // The root moves down to inner while secret.png stays one level above it, so "../secret.png"
  // names a file that exists and the refusal cannot be mistaken for a plain miss.
  fs::create_directories(root / "inner");
  engine::Image(1, 1, {1, 1, 1, 255}).SavePng((root / "secret.png").string());
  res.SetRoot((root / "inner").string());
  // The length 16 keeps the bytes after the embedded NUL: 11 for "objects/box", 1 for the NUL and
  // 4 for "../x". Without it the string would end at "objects/box".
  const std::string hostile[] = {"../secret", "../secret.png", "a/../../secret", "/etc/passwd", (root / "secret").string(),
                                 std::string("objects/box\0../x", 16), "..\\secret", "C:/secret", ".."};
  for (const std::string& p : hostile) {
    EXPECT_FALSE(Resources::IsSafePath(p)) << p;
    EXPECT_FALSE(res.Resolve(p)) << p;
    EXPECT_EQ(res.LoadTexture(p), nullptr) << p;
    EXPECT_FALSE(res.ReadFile(p)) << p;
  }
  EXPECT_TRUE(Resources::IsSafePath("Backgrounds/park"));
  // Two dots inside a name are allowed; the refused entries use ".." as a whole path component.
  EXPECT_TRUE(Resources::IsSafePath("a..b/c"));
}
