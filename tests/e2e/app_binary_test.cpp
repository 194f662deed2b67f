// The real app binary, headless: frames and screenshots, scripts, and bad command lines.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "../platform/shell_quote.h"
#include "engine/image.h"

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) { return platform_test::ShellQuote(s); }

// The exit code; what the app wrote on stderr goes to `errors` when given, stdout to `output`.
int RunApp(const std::string& args, const fs::path& errors = "/dev/null", const fs::path& output = "/dev/null") {
  const std::string cmd = Quote(APP_BINARY) + " " + args + " >" + Quote(output.string()) + " 2>" + Quote(errors.string());
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below `folder`, with its size.
std::map<std::string, uintmax_t> Tree(const fs::path& folder) {
  std::map<std::string, uintmax_t> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    files[e.path().string()] = e.is_regular_file() ? e.file_size() : 0;
  return files;
}

class AppBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("historias_app_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    // The app keeps its settings store and log in the data folder: never the user's own here.
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// Pixels that are not the sky colour: something was drawn on top of the background.
int DrawnPixels(const engine::Image& img) {
  int n = 0;
  for (int y = 0; y < img.Height(); y += 2)
    for (int x = 0; x < img.Width(); x += 2) {
      const engine::Rgba8 p = img.GetPixel(x, y);
      n += std::abs(p.r - 143) + std::abs(p.g - 204) + std::abs(p.b - 242) > 60;
    }
  return n;
}

}  // namespace

TEST_F(AppBinary, HeadlessFramesWriteAScreenshot) {
  const fs::path shot = dir / "shot.png";
  ASSERT_EQ(RunApp("--headless --frames 3 --size 640x360 --screenshot " + Quote(shot.string())), 0);
  ASSERT_TRUE(fs::exists(shot));
  EXPECT_GT(fs::file_size(shot), 100u);
  auto img = engine::Image::DecodeFile(shot.string());
  ASSERT_TRUE(img);
  EXPECT_EQ(img->Width(), 640);
  EXPECT_EQ(img->Height(), 360);
  EXPECT_GT(DrawnPixels(*img), 500);
}

TEST_F(AppBinary, GlAndSoftwareRenderersDrawTheSameIntro) {
  const fs::path gl = dir / "gl.png", sw = dir / "software.png";
  ASSERT_EQ(RunApp("--headless --renderer gl --frames 3 --size 640x360 --screenshot " + Quote(gl.string())), 0);
  ASSERT_EQ(RunApp("--headless --renderer software --frames 3 --size 640x360 --screenshot " + Quote(sw.string())), 0);
  auto a = engine::Image::DecodeFile(gl.string()), b = engine::Image::DecodeFile(sw.string());
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->Width(), b->Width());
  ASSERT_EQ(a->Height(), b->Height());
  // Rasterizers round edges differently; anything beyond a thin seam would be a real difference.
  int differ = 0;
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x) {
      const engine::Rgba8 p = a->GetPixel(x, y), q = b->GetPixel(x, y);
      differ += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 48;
    }
  EXPECT_LT(differ, a->Width() * a->Height() / 100);
}

TEST_F(AppBinary, ScriptTypesTapsAndTakesScreenshots) {
  const fs::path before = dir / "before.png", after = dir / "after.png", script = dir / "steps.txt";
  std::ofstream(script) << "# fill in the name and press the button\n"
                        << "wait 0.1\n"
                        << "screenshot " << before.string() << "\n"
                        << "tap 640 165\n"
                        << "type Sofía\n"
                        << "key Backspace\n"
                        << "type a\n"
                        << "tap 640 256\n"
                        << "wait 0.2\n"
                        << "screenshot " << after.string() << "\n";
  ASSERT_EQ(RunApp("--headless --scene Demo --script " + Quote(script.string())), 0);
  auto a = engine::Image::DecodeFile(before.string());
  auto b = engine::Image::DecodeFile(after.string());
  ASSERT_TRUE(a && b);
  // The title and the field changed after typing and pressing "Listo".
  int changed = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 1280; ++x) changed += !(a->GetPixel(x, y) == b->GetPixel(x, y));
  EXPECT_GT(changed, 200);
}

// A mark is a line on stdout with its text and what is alive at that moment.
TEST_F(AppBinary, AScriptMarkPrintsItsTextWithTheLiveCounts) {
  const fs::path script = dir / "steps.txt", out = dir / "out.txt";
  std::ofstream(script) << "wait 0.1\nmark demo shown\n";
  ASSERT_EQ(RunApp("--headless --scene Demo --script " + Quote(script.string()), "/dev/null", out), 0);
  const std::string text = ReadText(out);
  long textures = 0, device = 0, texts = 0, nodes = 0, resident = 0;
  ASSERT_EQ(std::sscanf(text.c_str(), "mark demo shown textures=%ld device_textures=%ld text_strings=%ld nodes=%ld resident_kib=%ld",
                        &textures, &device, &texts, &nodes, &resident), 5)
      << text;
  // The demo's props and labels are pictures on the device, in nodes of the scene.
  EXPECT_GE(textures, 5);
  EXPECT_GE(device, 5);
  EXPECT_LE(device, textures);
  EXPECT_GE(texts, 2);  // the title and the button's text
  EXPECT_LE(texts, textures);
  EXPECT_GE(nodes, 10);
  EXPECT_GT(resident, 1024);  // a process with a renderer holds more than a megabyte
}

TEST_F(AppBinary, BadCommandLinesAndScriptsExitWithUsage) {
  const fs::path bad = dir / "bad.txt";
  std::ofstream(bad) << "tap 10\n";
  const std::string cases[] = {"--bogus", "--frames", "--frames -1", "--size 12", "--screenshot x.png",
                               "--frames 2 --seconds 1", "--renderer vulkan", "--headless --script " + Quote(bad.string()),
                               "--headless --script " + Quote((dir / "missing.txt").string()),
                               "--headless --frames 1 --scene Nowhere"};
  for (const std::string& c : cases) EXPECT_EQ(RunApp(c), 2) << c;
}

// A script waiting for a click from outside stops with a clear failure when none comes (headless,
// nothing can click); a waitclick without its limit is a bad script.
TEST_F(AppBinary, AWaitForAClickThatNeverComesFailsTheScript) {
  const fs::path script = dir / "click.txt", errors = dir / "click.err";
  std::ofstream(script) << "wait 0.1\nwaitclick 0.3\nscreenshot " << (dir / "never.png").string() << "\n";
  EXPECT_EQ(RunApp("--headless --data-dir " + Quote((dir / "data").string()) + " --script " + Quote(script.string()), errors), 1);
  EXPECT_NE(ReadText(errors).find("no click came through the window"), std::string::npos) << ReadText(errors);
  EXPECT_FALSE(fs::exists(dir / "never.png"));
  std::ofstream(script) << "waitclick\n";
  EXPECT_EQ(RunApp("--headless --script " + Quote(script.string())), 2);
}

// A parent looking for the app's files finds them named in --help, which opens nothing.
TEST_F(AppBinary, HelpNamesTheDataAndLogFolders) {
  const fs::path out = dir / "help.txt";
  const std::string cmd = Quote(APP_BINARY) + " --help >" + Quote(out.string()) + " 2>/dev/null";
  const int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 0);
  const std::string text = ReadText(out);
  const std::string data = (dir / "data" / "historias").string();
  EXPECT_NE(text.find("usage: app"), std::string::npos);
  EXPECT_NE(text.find("data folder: " + data), std::string::npos) << text;
  EXPECT_NE(text.find(data + "/debug.log"), std::string::npos) << text;
  EXPECT_NE(text.find(data + "/server/server.log"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(dir / "data")) << "--help created the data folder";
  const fs::path chosen = dir / "elsewhere";
  EXPECT_EQ(RunApp("--data-dir " + Quote(chosen.string()) + " --help"), 0);
  EXPECT_FALSE(fs::exists(chosen));
}

TEST_F(AppBinary, AnUnusableDataFolderStopsTheAppAndTouchesNothing) {
  const fs::path file = dir / "plain-file";
  std::ofstream(file) << "not a folder";
  const fs::path shot = dir / "shot.png", errors = dir / "errors.txt";
  const auto before = Tree(dir);
  const int rc = RunApp("--headless --frames 2 --screenshot " + Quote(shot.string()) + " --data-dir " +
                            Quote((file / "historias").string()),
                        errors);
  const std::string said = ReadText(errors);
  fs::remove(errors);
  EXPECT_NE(rc, 0);
  EXPECT_NE(said.find("data folder"), std::string::npos) << said;
  EXPECT_NE(said.find((file / "historias").string()), std::string::npos) << said;
  EXPECT_EQ(Tree(dir), before);  // no screenshot, no settings store, no log, the file as it was
  EXPECT_EQ(ReadText(file), "not a folder");
}

TEST_F(AppBinary, EngineWarningsReachTheDebugLog) {
  const fs::path noArt = dir / "no-art";
  fs::create_directories(noArt);
  // Without pictures every sprite of the start scene is reported missing by the engine.
  ASSERT_EQ(RunApp("--headless --frames 2 --assets " + Quote(noArt.string()) + " --data-dir " +
                   Quote((dir / "data").string())),
            0);
  const std::string log = ReadText(dir / "data" / "debug.log");
  EXPECT_NE(log.find("engine: "), std::string::npos) << log.substr(0, 2000);
}
