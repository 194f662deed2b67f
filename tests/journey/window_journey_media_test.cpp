// The photo, the share sheet behind the parental gate and a story exported as a video, in a real
// X window: the gate's answers are typed through X, and what was written (the photo in the
// Pictures folder, the video file) is checked as well as what was drawn.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../film/device_stories.h"
#include "engine/image.h"
#include "platform/process.h"
#include "ui/theme.h"
#include "window_journey.h"
#include "window_journey_fixture.h"

namespace {

namespace fs = std::filesystem;
using journey::Box;
using journey::WindowJourney;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

engine::Rgba8 Rgba(engine::Color c) {
  auto byte = [](float v) { return static_cast<uint8_t>(v * 255.0f + 0.5f); };
  return {byte(c.r), byte(c.g), byte(c.b), 255};
}

// The files of `folder` (none when it does not exist).
std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (fs::exists(folder))
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  return files;
}

// The answers to every question the gate asked so far, oldest first, from the app's log (the
// question is on the screen; the log spares the test reading it off a picture).
std::vector<int> GateAnswers(const fs::path& log) {
  const std::string text = ReadText(log);
  std::vector<int> answers;
  const std::regex asked("ParentalGate: asked (\\d+) x (\\d+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), asked); it != std::sregex_iterator(); ++it)
    answers.push_back(std::stoi((*it)[1]) * std::stoi((*it)[2]));
  return answers;
}

namespace media {
constexpr const char* kCamera = "tap 1183 187\n";  // the film maker's camera, top right
constexpr int kListoX = 640, kListoY = 529;        // the gate's "Listo"
const Box kGateQuestion{500, 198, 280, 52};        // "¿Cuánto es..."
const Box kCameraButton{1150, 190, 30, 30};
const Box kWrongTitle{520, 52, 240, 54};           // "Incorrecto"
const Box kSheetTitle{430, 190, 420, 42};          // "Compartí tu escena"
const Box kRightPopupMargin{245, 40, 30, 60};      // the popup's paper left of "Muy Bien!", beside the sheet
const Box kSheetButtons{290, 440, 700, 72};        // "Copiar ruta", "Abrir carpeta", "Cerrar"
}  // namespace media

namespace exporting {
using journey::kIntroToMenu;
constexpr const char* kMyStories = "tap 750 600\n";
constexpr const char* kFirstCard = "tap 200 290\n";
constexpr const char* kExport = "tap 1136 644\n";  // "Exportar video", beside the player's timeline
constexpr const char* kMp4 = "tap 414 465\n";
const Box kPanelFace{560, 180, 160, 40};
const Box kProgressBar{360, 371, 560, 12};
const Box kCatAtSea{450, 300, 400, 180};   // the first keyframe, clear of the player's buttons
const Box kSky{150, 0, 250, 150};          // the beach's sky, the forest's leaves
}  // namespace exporting

}  // namespace

TEST_F(WindowJourney, APhotoLandsInThePicturesAndItsShareSheetOpensOnlyForTheRightAnswer) {
  UseSharedServer();
  if (HasFatalFailure()) return;
  using namespace media;
  ownHome = true;
  appArgs = {"--scene", "Game"};
  journey::Child app;
  // A photo (the flash, the file, the gate 2 s later); the test types the answers through X.
  Start(app, "photo",
        std::string("wait 2\n") + kCamera +
            "screenshot " + Shot("flash") + "\n"
            "wait 2.5\n"
            "screenshot " + Shot("gate") + "\n"
            "waitclick 120\n"   // a wrong answer, "Listo"
            "wait 0.5\n"
            "screenshot " + Shot("wrong") + "\n"
            "wait 6.5\n" +      // the "Incorrecto" popup's time
            kCamera + "wait 2.5\n"
            "screenshot " + Shot("gate2") + "\n"
            "waitclick 120\n"   // the right answer, "Listo"
            "wait 0.5\n"
            "screenshot " + Shot("shared") + "\n"
            "wait 6\n"         // the "Muy Bien!" popup's time over the sheet's title
            "screenshot " + Shot("sheet") + "\n");
  if (HasFatalFailure()) return;
  const fs::path debugLog = dir / "data" / "debug.log";
  ASSERT_TRUE(journey::WaitForFile(Shot("gate"), app)) << Log("photo");
  const std::vector<int> first = GateAnswers(debugLog);
  ASSERT_EQ(first.size(), 1u) << ReadText(debugLog);
  // No product the gate asks for is 1.
  ASSERT_TRUE(Type("1"));
  ASSERT_TRUE(Click(kListoX, kListoY));
  ASSERT_TRUE(journey::WaitForFile(Shot("gate2"), app)) << Log("photo");
  const std::vector<int> second = GateAnswers(debugLog);
  ASSERT_EQ(second.size(), 2u) << ReadText(debugLog);
  ASSERT_TRUE(Type(std::to_string(second[1])));
  ASSERT_TRUE(Click(kListoX, kListoY));
  ASSERT_EQ(app.Wait(), 0) << Log("photo");

  // Written: the photos in the Pictures folder under "Screenshot" and the moment (two, or one
  // when both fell in the same second), each a picture of the stage.
  const std::vector<fs::path> photos = FilesIn(Home() / "Pictures");
  ASSERT_FALSE(photos.empty()) << Log("photo");
  EXPECT_LE(photos.size(), 2u);
  for (const fs::path& photo : photos) {
    EXPECT_TRUE(std::regex_match(photo.filename().string(),
                                 std::regex("Screenshot\\d\\d-\\d\\d-\\d{4}-\\d\\d-\\d\\d-\\d\\d\\.png")))
        << photo;
    const auto picture = engine::Image::DecodeFile(photo.string());
    ASSERT_TRUE(picture) << photo;
    EXPECT_GT(picture->Width(), 100);
  }

  // Drawn: the flash whitens the stage; the gate's paper panel with the camera dimmed under its
  // backdrop; no share sheet after the wrong answer, the sheet after the right one.
  const engine::Image flash = Load("flash"), gate = Load("gate"), wrong = Load("wrong"), shared = Load("shared"),
                      sheet = Load("sheet");
  EXPECT_GT(journey::ShareNear(flash, Box{300, 300, 200, 100}, {255, 255, 255, 255}, 40), 0.9);
  EXPECT_TRUE(journey::MatchesReference(gate, "gate_question", kGateQuestion, dir));
  EXPECT_GT(journey::ShareChanged(gate, wrong, kCameraButton), 0.5);
  EXPECT_TRUE(journey::MatchesReference(wrong, "gate_wrong", kWrongTitle, dir));
  EXPECT_FALSE(journey::LooksLike(wrong, "share_sheet_title", kSheetTitle));
  // The right answer's "Muy Bien!" over the sheet that opened (its paper not dimmed by the
  // sheet's backdrop), then the sheet once it has gone.
  EXPECT_GT(journey::ShareNear(shared, kRightPopupMargin, Rgba(ui::Theme::Default().paper.face), 14), 0.9);
  EXPECT_TRUE(journey::MatchesReference(shared, "share_sheet_buttons", kSheetButtons, dir));
  EXPECT_TRUE(journey::MatchesReference(sheet, "share_sheet_title", kSheetTitle, dir));
}


TEST_F(WindowJourney, AStoryFromMisHistoriasExportsFromThePlayerAsAVideoOfItsLength) {
  UseSharedServer();
  if (HasFatalFailure()) return;
  using namespace exporting;
  ownHome = true;
  fs::create_directories(dir / "data");
  film_test::SeedDeviceStories(dir / "data", {"La playa"});
  if (HasFatalFailure()) return;
  ASSERT_EQ(Run("export", std::string(kIntroToMenu) + kMyStories + "wait 1\n" + kFirstCard +
                              "wait 2\n"
                              "screenshot " + Shot("player") + "\n" +
                              kExport + "wait 0.5\n"
                              "screenshot " + Shot("panel") + "\n" +
                              kMp4 + "wait 1\n"  // the wait also lets the export process finish
                              "screenshot " + Shot("done") + "\n"),
            0)
      << Log("export");

  // Written: one MP4 beside the photos, named for the moment, as long as the story's two
  // keyframes, with its sound; every frame decodes and the pictures are the stage's.
  const std::vector<fs::path> videos = FilesIn(Home() / "Pictures");
  ASSERT_EQ(videos.size(), 1u) << Log("export");
  const fs::path video = videos[0];
  EXPECT_TRUE(std::regex_match(video.filename().string(),
                               std::regex("Historia\\d\\d-\\d\\d-\\d{4}-\\d\\d-\\d\\d-\\d\\d\\.mp4")))
      << video;
  std::string probe;
  ASSERT_TRUE(platform::RunAndRead({"ffprobe", "-v", "error", "-count_frames", "-show_format", "-show_streams", "-of",
                                    "json", video.string()},
                                   &probe));
  const auto info = nlohmann::json::parse(probe, nullptr, false);
  ASSERT_TRUE(info.is_object()) << probe;
  EXPECT_NEAR(std::stod(info["format"].value("duration", "0")), 4.0, 0.2);
  std::set<std::string> kinds;
  for (const auto& stream : info["streams"]) {
    kinds.insert(stream.value("codec_type", ""));
    // Each frame of the story's 4 s at 30 a second, and the end pose.
    if (stream.value("codec_type", "") == "video") {
      const int frames = std::stoi(stream.value("nb_read_frames", "0"));
      EXPECT_GE(frames, 120);
      EXPECT_LE(frames, 122);
    }
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"video", "audio"}));

  // Decoded, the first frame is the first keyframe as the player showed it, and the last one
  // stands in the second keyframe's forest.
  auto decode = [&](const std::string& name, std::vector<std::string> where) {
    const fs::path png = dir / (name + ".png");
    std::vector<std::string> argv = {"ffmpeg", "-v", "error"};
    argv.insert(argv.end(), where.begin(), where.end());
    argv.insert(argv.end(), {"-i", video.string(), "-frames:v", "1", "-s", "1280x720", "-y", png.string()});
    std::string ignored;
    EXPECT_TRUE(platform::RunAndRead(argv, &ignored)) << name;
    return Load(name);
  };
  const engine::Image first = decode("video_first", {}), last = decode("video_last", {"-sseof", "-0.2"});
  const engine::Image player = Load("player");
  EXPECT_LT(journey::ShareChanged(first, player, kCatAtSea), 0.05);
  EXPECT_GT(journey::ShareChanged(first, last, kSky), 0.5);

  // Drawn: the export panel over the player, and once done its full progress bar.
  const engine::Rgba8 paper = Rgba(ui::Theme::Default().paper.face);
  EXPECT_LT(journey::ShareNear(player, kPanelFace, paper, 14), 0.1);
  EXPECT_GT(journey::ShareNear(Load("panel"), kPanelFace, paper, 14), 0.9);
  EXPECT_GT(journey::ShareNear(Load("done"), kProgressBar, Rgba(ui::Theme::Default().confirm.face), 14), 0.9);
}
