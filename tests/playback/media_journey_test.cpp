// Journeys through the real app binary, headless, against the shared local server: a scene photo
// taken in the film maker lands in the Pictures folder and its share sheet opens behind the
// parental gate only for the right answer; a story opened from "Mis historias" is exported from
// the player as a video file of its own length.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "../film/device_stories.h"
#include "../platform/shell_quote.h"
#include "../platform/temp_dir.h"
#include "backend_env.h"
#include "engine/image.h"
#include "platform/process.h"
#include "ui/theme.h"

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& s) { return platform_test::ShellQuote(s); }

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Near(engine::Rgba8 p, engine::Color c, int tolerance = 14) {
  return std::abs(p.r - int(c.r * 255)) <= tolerance && std::abs(p.g - int(c.g * 255)) <= tolerance &&
         std::abs(p.b - int(c.b * 255)) <= tolerance;
}

// One app run on `script` with its own data folder and home (so its Pictures folder is ours).
class MediaJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    const auto env = backend_test::LoadBackendEnv(&error);
    ASSERT_TRUE(env.has_value()) << error;
    backend_test::WriteAppBackendConfig(*env, (dir.path() / "backend.json").string());
  }

  fs::path Data(const std::string& run) const { return dir.path() / run / "data"; }
  fs::path Pictures(const std::string& run) const { return dir.path() / run / "home" / "Pictures"; }
  std::string Shot(const std::string& name) const { return (fs::path(JOURNEY_SHOTS) / (name + ".png")).string(); }

  // `extra` goes before the app: another scene to start on.
  void Run(const std::string& run, const std::string& script, const std::string& extra = "") {
    const fs::path home = dir.path() / run / "home";
    fs::create_directories(home);
    fs::create_directories(Data(run));
    std::ofstream(dir.path() / run / "script.txt") << script;
    const std::string cmd = "HOME=" + Quote(home.string()) + " XDG_CONFIG_HOME=" + Quote((home / ".config").string()) +
                            " " + Quote(APP_BINARY) + " --headless --data-dir " + Quote(Data(run).string()) +
                            " --config " + Quote((dir.path() / "backend.json").string()) + extra + " --script " +
                            Quote((dir.path() / run / "script.txt").string()) + " >" +
                            Quote((dir.path() / run / "out.txt").string()) + " 2>&1";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd << "\n" << ReadText(dir.path() / run / "out.txt");
  }

  engine::Image Load(const std::string& name) {
    auto image = engine::Image::DecodeFile(Shot(name));
    EXPECT_TRUE(image) << "no screenshot " << name;
    return image ? std::move(*image) : engine::Image(1280, 720);
  }

  platform_test::TempDir dir;
};

// The film maker's camera, the gate's answer field is focused when it opens; its "Listo".
constexpr const char* kCamera = "tap 1183 187\n";
constexpr const char* kListo = "tap 640 529\n";

}  // namespace

TEST_F(MediaJourney, APhotoGoesToThePicturesAndItsShareSheetOpensOnlyForTheRightAnswer) {
  // Up to the second gate: a photo, a wrong answer, the popup's 6 s, a second photo.
  const std::string untilSecondGate = std::string("wait 2\n") + kCamera +
                                      "wait 2.5\n"  // the flash, the file, the gate 2 s later
                                      "screenshot " + Shot("photo_gate") + "\n"
                                      "type 1\n" + kListo +  // no product of the gate is 1
                                      "wait 0.5\n"
                                      "screenshot " + Shot("photo_wrong") + "\n"
                                      "wait 6.5\n" + kCamera + "wait 2.5\n";
  // Scripted runs draw the same questions every time: a first run reads the second one from
  // the log (the question is on the screen; the log spares the test reading it off a picture).
  Run("probe", untilSecondGate, " --scene Game");
  if (HasFatalFailure()) return;
  const std::string log = ReadText(Data("probe") / "debug.log");
  std::smatch asked;
  std::string question = log, last;
  while (std::regex_search(question, asked, std::regex("ParentalGate: asked (\\d+) x (\\d+)"))) {
    last = std::to_string(std::stoi(asked[1]) * std::stoi(asked[2]));
    question = asked.suffix();
  }
  ASSERT_FALSE(last.empty()) << log;

  Run("photo", untilSecondGate + "type " + last + "\n" + kListo + "wait 0.5\nscreenshot " + Shot("photo_shared") + "\n",
      " --scene Game");
  if (HasFatalFailure()) return;

  // Written: the photos in the Pictures folder under the photo's name (two, or one when both
  // fell in the same second), each a picture of the stage.
  std::vector<fs::path> photos;
  for (const auto& entry : fs::directory_iterator(Pictures("photo"))) photos.push_back(entry.path());
  ASSERT_FALSE(photos.empty());
  EXPECT_LE(photos.size(), 2u);
  for (const auto& photo : photos) {
    EXPECT_TRUE(std::regex_match(photo.filename().string(),
                                 std::regex("Screenshot\\d\\d-\\d\\d-\\d{4}-\\d\\d-\\d\\d-\\d\\d\\.png")))
        << photo;
    auto picture = engine::Image::DecodeFile(photo.string());
    ASSERT_TRUE(picture) << photo;
    EXPECT_GT(picture->Width(), 100);
  }

  // Drawn: the gate's paper panel; after the wrong answer no share sheet (its three buttons'
  // row shows the stage); after the right one the share sheet over the stage.
  const engine::Color paper = ui::Theme::Default().paper.face;
  const engine::Image gate = Load("photo_gate"), wrong = Load("photo_wrong"), shared = Load("photo_shared");
  EXPECT_TRUE(Near(gate.GetPixel(400, 180), paper));
  // The camera stands under the gate's backdrop (dimmed, and its taps go to the backdrop).
  EXPECT_LT(gate.GetPixel(1160, 205).r + 60, wrong.GetPixel(1160, 205).r);
  EXPECT_FALSE(Near(wrong.GetPixel(330, 560), paper));
  EXPECT_TRUE(Near(shared.GetPixel(330, 560), paper) || Near(shared.GetPixel(330, 240), paper));
  // The gate's "Muy Bien!" over the sheet, not dimmed under its backdrop.
  EXPECT_TRUE(Near(shared.GetPixel(300, 60), paper));
}


TEST_F(MediaJourney, AStoryFromMisHistoriasExportsAsAVideoOfItsLength) {
  fs::create_directories(Data("export"));
  film_test::SeedDeviceStories(Data("export"), {"La playa"});
  if (HasFatalFailure()) return;
  Run("export", "wait 1\n"
                "tap 640 504\n"   // the intro's "¡Empezar!"
                "wait 5\n"
                "tap 640 400\n"   // the splash, once the challenges are in
                "wait 0.5\n"
                "tap 750 640\n"   // "Mis historias"
                "wait 1\n"
                "tap 200 280\n"   // the story
                "wait 2\n"
                "screenshot " + Shot("export_player") + "\n"
                "tap 1136 644\n"  // "Exportar video"
                "wait 0.5\n"
                "screenshot " + Shot("export_panel") + "\n"
                "tap 414 465\n"   // "MP4"
                "wait 1\n"        // lets the export process finish
                "screenshot " + Shot("export_done") + "\n");
  if (HasFatalFailure()) return;

  // Written: one MP4 beside the photos, named for the moment, as long as the story's two
  // keyframes, with its sound, and every frame decodes.
  std::vector<fs::path> videos;
  if (fs::exists(Pictures("export")))
    for (const auto& entry : fs::directory_iterator(Pictures("export"))) videos.push_back(entry.path());
  ASSERT_EQ(videos.size(), 1u) << ReadText(dir.path() / "export" / "out.txt");
  const fs::path video = videos[0];
  EXPECT_TRUE(std::regex_match(video.filename().string(),
                               std::regex("Historia\\d\\d-\\d\\d-\\d{4}-\\d\\d-\\d\\d-\\d\\d\\.mp4")))
      << video;
  std::string probe;
  ASSERT_TRUE(platform::RunAndRead({"ffprobe", "-v", "error", "-show_format", "-show_streams", "-of", "json",
                                    video.string()}, &probe));
  const auto info = nlohmann::json::parse(probe, nullptr, false);
  ASSERT_TRUE(info.is_object()) << probe;
  EXPECT_NEAR(std::stod(info["format"].value("duration", "0")), 4.0, 0.2);
  std::set<std::string> kinds;
  for (const auto& stream : info["streams"]) kinds.insert(stream.value("codec_type", ""));
  EXPECT_EQ(kinds, (std::set<std::string>{"video", "audio"}));
  std::string decodeErrors;
  EXPECT_TRUE(platform::RunAndRead({"ffmpeg", "-v", "error", "-i", video.string(), "-f", "null", "-"}, &decodeErrors));

  // Drawn: the export panel's paper face over the player, and once done its full progress bar.
  const engine::Color paper = ui::Theme::Default().paper.face;
  EXPECT_FALSE(Near(Load("export_player").GetPixel(640, 200), paper));
  EXPECT_TRUE(Near(Load("export_panel").GetPixel(640, 200), paper));
  EXPECT_TRUE(Near(Load("export_done").GetPixel(925, 377), ui::Theme::Default().confirm.face));
}
