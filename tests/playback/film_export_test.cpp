// Exporting a story as a video file: played headless through the stage at 30 frames a second,
// then read back by ffprobe; and the app binary's export mode with its progress and cancel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "../platform/temp_dir.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/ui_canvas.h"
#include "engine/ui_text.h"
#include "platform/process.h"
#include "playback/film_export.h"
#include "playback/ui_export_video.h"

namespace {

// Checks film export at three levels: ExportFilm called in this process, the app binary started as
// a child with a film file, and the player's panel with its buttons and progress. They share the
// same keyframes, and finished videos are judged from outside by Read, which turns ffprobe's JSON
// into a Streams. The panel tests depend on RunUntil, which steps the engine while the export
// works in real time. Each level also has a cancelled run that must leave neither a video nor a
// partial file behind.
const std::string kAssets = std::string(HISTORIAS_ROOT) + "/assets";
const std::string kSofi =
    "|0|0|0|1|False|a|0*0*g*hair:1:3*dress:1:0*pants:3:1*shoe:1:0*eyes:1:4*skinbasic:1:1*ex_0*";
// Sofi walks from the left to the right with a cat beside her, over three keyframes.
const std::vector<std::string> kThreeKeyframes = {
    "1#0|-6" + kSofi + "&1|1|0|0|0|1|False|o|objects/cat",
    "1#0|2" + kSofi + "&1|1|0|0|0|1|False|o|objects/cat",
    "2#0|-2" + kSofi,
};

nlohmann::json Probe(const std::filesystem::path& file) {
  std::string out;
  platform::RunAndRead({"ffprobe", "-v", "error", "-show_format", "-show_streams", "-of", "json", file.string()}, &out);
  // With exceptions off, output that is not JSON becomes a discarded value, which Read catches
  // with is_object().
  return nlohmann::json::parse(out, nullptr, false);
}

// The zeros and empty strings stand for "not found", so a missing stream fails the caller's
// comparison.
struct Streams {
  double duration = 0;
  int width = 0, height = 0;
  std::string video, audio;
};

Streams Read(const std::filesystem::path& file) {
  Streams s;
  auto probe = Probe(file);
  if (!probe.is_object()) return s;
  // ffprobe writes the duration as a JSON string, hence the default of "0" in quotes and the
  // conversion.
  s.duration = std::stod(probe["format"].value("duration", "0"));
  for (const auto& stream : probe["streams"]) {
    if (stream["codec_type"] == "video") {
      s.video = stream["codec_name"];
      s.width = stream["width"];
      s.height = stream["height"];
    } else if (stream["codec_type"] == "audio") {
      s.audio = stream["codec_name"];
    }
  }
  return s;
}

TEST(FilmExport, AThreeKeyframeStoryReadsBackWithItsLengthSizeAndSound) {
  platform_test::TempDir dir;
  FilmExportOptions o;
  o.keyframes = kThreeKeyframes;
  o.assets = kAssets;
  o.width = 640;
  o.height = 360;
  o.out = dir.path() / "story.mp4";
  int calls = 0, lastTotal = 0;
  o.progress = [&](int frame, int total) {
    // Frames are reported from 1 with no gap or repeat: the first call must say 1, the second 2,
    // and so on.
    EXPECT_EQ(frame, ++calls);
    lastTotal = total;
  };
  FilmExportResult r = ExportFilm(o);
  ASSERT_TRUE(r.ok) << r.error;
  // Three keyframes at the film's keyframe length, 30 frames each second.
  const double length = 3 * 2.0;
  EXPECT_NEAR(r.seconds, length, 0.1);
  // The total announced to the callback has to match the calls made, give or take one; 6 s at 30
  // frames a second is about 180.
  EXPECT_NEAR(calls, lastTotal, 1);
  Streams s = Read(o.out);
  EXPECT_NEAR(s.duration, length, 0.15);
  EXPECT_EQ(s.video, "h264");
  EXPECT_EQ(s.width, 640);
  EXPECT_EQ(s.height, 360);
  EXPECT_EQ(s.audio, "aac");

  // What is drawn half a second in: the beach of the first keyframe (its sand, not the empty
  // stage's pale blue) and the orange cat on it.
  const auto frame = dir.path() / "frame.png";
  // Seeks to 0.5 s and writes a single frame. The result is not checked here, because a failed run
  // leaves no picture and the decode below then stops the test.
  platform::RunAndRead({"ffmpeg", "-v", "error", "-y", "-ss", "0.5", "-i", o.out.string(), "-frames:v", "1",
                        frame.string()}, nullptr);
  auto picture = engine::Image::DecodeFile(frame.string());
  ASSERT_TRUE(picture);
  // Positions are in the 640 by 360 frame. The checks are bounds rather than exact colours because
  // H.264 is lossy; blue separates the two, under 190 for sand and under 120 for the cat.
  const engine::Rgba8 sand = picture->GetPixel(470, 330), cat = picture->GetPixel(338, 215);
  EXPECT_TRUE(sand.r > 200 && sand.b < 190) << int(sand.r) << "," << int(sand.g) << "," << int(sand.b);
  EXPECT_TRUE(cat.r > 200 && cat.b < 120) << int(cat.r) << "," << int(cat.g) << "," << int(cat.b);
}

TEST(FilmExport, WebmAndACancelThatLeavesNoFile) {
  platform_test::TempDir dir;
  FilmExportOptions o;
  o.keyframes = {kThreeKeyframes[0]};
  o.assets = kAssets;
  o.width = 320;
  o.height = 180;
  o.format = platform::VideoExporter::Format::WEBM_VP9;
  o.out = dir.path() / "story.webm";
  FilmExportResult r = ExportFilm(o);
  ASSERT_TRUE(r.ok) << r.error;
  Streams s = Read(o.out);
  EXPECT_EQ(s.video, "vp9");
  EXPECT_EQ(s.audio, "opus");
  // One keyframe lasts 2 s.
  EXPECT_NEAR(s.duration, 2.0, 0.15);

  o.out = dir.path() / "cancelled.mp4";
  o.format = platform::VideoExporter::Format::MP4_H264;
  int frames = 0;
  o.progress = [&](int, int) { ++frames; };
  // Turns true once ten frames have been reported, well short of the roughly 60 in this 2 s film,
  // so the cancel lands mid-export.
  o.cancelled = [&] { return frames >= 10; };
  r = ExportFilm(o);
  EXPECT_TRUE(r.cancelled);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(std::filesystem::exists(o.out));
  EXPECT_FALSE(std::filesystem::exists(o.out.string() + ".part"));

  // The old callback would still answer true, as frames stays at 10 or more; without it the
  // failure below can only come from the empty film.
  o.cancelled = nullptr;
  o.keyframes.clear();
  EXPECT_FALSE(ExportFilm(o).ok);
}

TEST(FilmExport, TheFileHandedToTheExportProcessRoundTrips) {
  platform_test::TempDir dir;
  ASSERT_TRUE(WriteFilmForExport(dir.path() / "film.json", kThreeKeyframes, 2));
  FilmExportOptions o;
  ASSERT_TRUE(ReadFilmForExport(dir.path() / "film.json", &o));
  EXPECT_EQ(o.keyframes, kThreeKeyframes);
  EXPECT_EQ(o.speed, 2);
  // Valid JSON of the wrong shape: a number where the list of keyframes belongs.
  std::ofstream(dir.path() / "bad.json") << "{\"keyframes\": 3}";
  std::string error;
  EXPECT_FALSE(ReadFilmForExport(dir.path() / "bad.json", &o, &error));
  EXPECT_FALSE(ReadFilmForExport(dir.path() / "missing.json", &o, &error));
}

TEST(FilmExportProcess, ReportsProgressAndStopsCleanlyWhenAsked) {
  platform_test::TempDir dir;
  ASSERT_TRUE(WriteFilmForExport(dir.path() / "film.json", kThreeKeyframes, 0));
  auto out = dir.path() / "story.mp4";
  std::vector<std::string> argv = {HISTORIAS_APP_BIN, "--export-film", (dir.path() / "film.json").string(), "--out",
                                   out.string(), "--assets", kAssets, "--size", "320x180"};
  {
    platform::ChildProcess child;
    ASSERT_TRUE(child.Start(argv));
    std::string said;
    while (child.Running()) said += child.ReadAvailable();
    // Output written between the last read and the exit is still waiting, and the "done" line is
    // likely to be in it.
    said += child.ReadAvailable();
    EXPECT_EQ(child.ExitCode(), 0) << said;
    // The trailing space keeps "progress 10" from matching.
    EXPECT_NE(said.find("progress 1 "), std::string::npos);
    EXPECT_NE(said.find("done " + out.string()), std::string::npos);
    EXPECT_EQ(Read(out).width, 320);
  }
  // Removes the first run's video, so that its absence at the end says something about the stopped
  // run.
  std::filesystem::remove(out);
  platform::ChildProcess child;
  ASSERT_TRUE(child.Start(argv));
  std::string said;
  while (child.Running() && said.find("progress 5 ") == std::string::npos) said += child.ReadAvailable();
  child.Terminate();
  // A stopped export exits with 3, which tells it from the 0 of a finished one; a child that had
  // ended before Terminate would show up here.
  EXPECT_EQ(child.Wait(), 3);
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_FALSE(std::filesystem::exists(out.string() + ".part"));
}

}  // namespace

// --- the player's export panel, driving the real app binary ---

namespace {

class ExportPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Node* overlays = engine.CreateNode("Overlays");
    overlays->AddComponent<engine::Canvas>();
    panel = UIExportVideo::Build(overlays);
    panel->program = HISTORIAS_APP_BIN;
    panel->assets = kAssets;
    panel->folder = dir.path() / "Pictures";
    panel->width = 320;
    panel->height = 180;
    // A fixed moment makes file names predictable. tm counts months from 0 and years from 1900, so
    // 11 and 126 give 12-2026 in "Historia24-12-2026-18-30-00".
    panel->now = [] {
      std::tm t{};
      t.tm_mday = 24;
      t.tm_mon = 11;
      t.tm_year = 126;
      t.tm_hour = 18;
      t.tm_min = 30;
      return t;
    };
    panel->keyframes = [] { return kThreeKeyframes; };
    panel->speed = [] { return 0; };
    engine.Step(1.0 / 60);
    panel->Open();
  }
  void TearDown() override { engine.DestroyAll(); }
  template <class Done>
  bool RunUntil(Done done, double seconds = 60) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Each round advances the engine by a 60th of a second, then sleeps 5 ms to give the export
    // real time to work. The limit is in wall-clock seconds, and running past it returns false
    // instead of hanging the test.
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine.Step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Declared before the engine and so destroyed after it: the folder is still there while the
  // engine goes.
  platform_test::TempDir dir;
  engine::Engine engine{std::make_unique<engine::ManualClock>(1.0 / 60)};
  UIExportVideo* panel = nullptr;
};

TEST_F(ExportPanel, ExportsBesideThePhotosWithItsProgress) {
  EXPECT_EQ(UIExportVideo::VideoName(panel->now(), platform::VideoExporter::Format::WEBM_VP9),
            "Historia24-12-2026-18-30-00.webm");
  panel->Export(platform::VideoExporter::Format::MP4_H264);
  ASSERT_TRUE(panel->Exporting());
  EXPECT_TRUE(panel->cancelButton->ActiveSelf());
  EXPECT_FALSE(panel->startButtons->ActiveSelf());
  std::vector<float> seen;
  ASSERT_TRUE(RunUntil([&] {
    // Keeps a value only when it differs from the last, so the size counts changes of the bar
    // rather than engine steps. The final value is recorded too, as this runs before the
    // Exporting() check.
    if (seen.empty() || seen.back() != panel->Progress()) seen.push_back(panel->Progress());
    return !panel->Exporting();
  }));
  const auto out = dir.path() / "Pictures" / "Historia24-12-2026-18-30-00.mp4";
  EXPECT_EQ(panel->Output(), out);
  EXPECT_EQ(panel->status->text, UIExportVideo::kDone + out.string());
  EXPECT_EQ(panel->Progress(), 1.0f);
  EXPECT_GT(seen.size(), 3u) << "the bar moves while it works";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(Read(out).video, "h264");
  EXPECT_FALSE(panel->cancelButton->ActiveSelf());
}

TEST_F(ExportPanel, CancelStopsTheExportAndLeavesNoFile) {
  panel->Export(platform::VideoExporter::Format::MP4_H264);
  // Also ends when the export stops by itself, so a failure is caught by the next line at once
  // rather than after the 60 s limit.
  ASSERT_TRUE(RunUntil([&] { return panel->Progress() > 0.1f || !panel->Exporting(); }));
  ASSERT_TRUE(panel->Exporting());
  panel->Close();  // not while it works
  EXPECT_TRUE(panel->panel->ActiveSelf());
  panel->Cancel();
  ASSERT_TRUE(RunUntil([&] { return !panel->Exporting(); }));
  EXPECT_EQ(panel->status->text, UIExportVideo::kCancelled);
  EXPECT_EQ(panel->Progress(), 0.0f);
  // is_empty throws for a folder that does not exist, so this also needs the export to have made
  // it; a leftover partial file would fail it as well.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "Pictures"));
  panel->Close();
  EXPECT_FALSE(panel->panel->ActiveSelf());
}

TEST_F(ExportPanel, NothingToExportOrNoProgramIsSaid) {
  // Swapped after SetUp has opened the panel, so the test needs Export to ask for the keyframes
  // when it is called.
  panel->keyframes = [] { return std::vector<std::string>{}; };
  panel->Export(platform::VideoExporter::Format::MP4_H264);
  EXPECT_FALSE(panel->Exporting());
  EXPECT_EQ(panel->status->text, UIExportVideo::kNothing);
  panel->keyframes = [] { return kThreeKeyframes; };
  panel->program = "/nonexistent/app";
  panel->Export(platform::VideoExporter::Format::MP4_H264);
  // No engine step lies between Export and this check: a program that cannot start has to be
  // reported straight away.
  EXPECT_FALSE(panel->Exporting());
  EXPECT_EQ(panel->status->text, UIExportVideo::kFailed);
}

}  // namespace
