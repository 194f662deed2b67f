// Sound through OpenAL's loopback device, video decoding through libmpv, and video files written
// with libav* and read back by ffprobe.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/audio.h"
#include "platform/video_export.h"
#include "platform/video_player.h"
#include "temp_dir.h"

using platform::AudioClip;
using platform::AudioClipPtr;
using platform::AudioDevice;

namespace {

// Used both for the loopback device and as the default rate of Sine, so measured frequencies refer
// to one rate.
constexpr int kRate = 48000;

// Makes a mono 16-bit tone. At the default amplitude of 0.5 the peak is about 16384, half of full
// scale, which leaves room for two voices to add up.
AudioClipPtr Sine(double hz, double seconds, int rate = kRate, float amplitude = 0.5f) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "sine";
  clip->sampleRate = rate;
  clip->channels = 1;
  clip->samples.resize(size_t(seconds * rate));
  for (size_t i = 0; i < clip->samples.size(); ++i)
    clip->samples[i] = int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hz * double(i) / rate)));
  return clip;
}

// Left channel of an interleaved stereo buffer.
struct Heard {
  std::vector<float> left;
  double Rms() const {
    double sum = 0;
    for (float s : left) sum += double(s) * s;
    // An empty buffer counts as silence instead of dividing by zero. A full-length sine gives its
    // peak over the square root of 2, so 0.5 is heard as about 0.35.
    return left.empty() ? 0 : std::sqrt(sum / double(left.size()));
  }
  float Peak() const {
    float peak = 0;
    for (float s : left) peak = std::max(peak, std::fabs(s));
    return peak;
  }
  // Upward zero crossings per second.
  double Frequency(int rate) const {
    // Half a second of 440 Hz holds about 220 crossings in 24000 samples, and 220 x 48000 / 24000
    // is 440. One crossing more or less shifts the result by 1 / duration, so short listens need
    // wider tolerances. The buffer must not be empty.
    int crossings = 0;
    for (size_t i = 1; i < left.size(); ++i)
      if (left[i - 1] < 0 && left[i] >= 0) ++crossings;
    return crossings * double(rate) / double(left.size());
  }
};

// The loopback device plays only as far as it is rendered, so each call also moves every sound on
// by that many seconds. Tests use it to let time pass as well as to measure.
Heard Listen(AudioDevice& device, double seconds) {
  auto mix = device.Render(int(seconds * device.SampleRate()));
  Heard heard;
  for (size_t i = 0; i < mix.size(); i += 2) heard.left.push_back(mix[i]);
  return heard;
}

std::unique_ptr<AudioDevice> Loopback() {
  std::string error;
  auto device = AudioDevice::OpenLoopback(kRate, &error);
  // An ASSERT cannot be used in a function that returns a value, so each caller asserts the device
  // again before using it.
  EXPECT_TRUE(device) << error;
  return device;
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(AudioClipTest, WavFilesRoundTripAndBadOnesAreRefused) {
  // A rate other than kRate shows that the rate is read from the header and not assumed.
  auto sine = Sine(440, 0.1, 22050);
  auto wav = sine->EncodeWav();
  std::string error;
  auto back = AudioClip::ParseWav(wav, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->sampleRate, 22050);
  EXPECT_EQ(back->channels, 1);
  EXPECT_EQ(back->samples, sine->samples);

  // 8-bit unsigned PCM becomes 16-bit signed around zero.
  std::vector<uint8_t> eight = wav;
  // Patches the header in place and leaves the data alone: each old two-byte sample is now read as
  // two one-byte samples, hence twice the count below.
  eight[34] = 8;                                   // bits per sample
  eight[32] = 1;                                   // block align
  EXPECT_EQ(AudioClip::ParseWav(eight, &error)->samples.size(), sine->samples.size() * 2);

  std::vector<uint8_t> floatFormat = wav;
  floatFormat[20] = 3;  // IEEE float
  // Fifty bytes keep the header but only a few of the sample bytes its data size promises.
  std::vector<uint8_t> truncated(wav.begin(), wav.begin() + 50);
  std::vector<uint8_t> noFormat = Bytes("RIFF\x10\0\0\0WAVEdata\x04\0\0\0abcd");
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"not RIFF", Bytes("this is no sound at all")},
      {"float samples", floatFormat},
      {"truncated data", truncated},
      {"data before format", noFormat},
  };
  for (const auto& c : cases) {
    // Cleared each round, so a message left by the case before cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(AudioClip::ParseWav(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  EXPECT_FALSE(AudioClip::LoadWav("/nonexistent/sound.wav", &error));
}

TEST(AudioLoopbackTest, NothingPlayedIsSilence) {
  auto device = Loopback();
  ASSERT_TRUE(device);
  EXPECT_TRUE(device->IsLoopback());
  auto source = device->CreateSource();
  source->Play();  // no clip: nothing
  EXPECT_EQ(Listen(*device, 0.1).Peak(), 0.0f);
}

TEST(AudioLoopbackTest, PitchAndGainAreHeard) {
  auto device = Loopback();
  ASSERT_TRUE(device);
  // Two seconds outlast the half second listened to, even at pitch 1.12, which uses up 0.56 s of
  // the clip.
  auto clip = Sine(440, 2.0);
  struct Case {
    float pitch, gain;
  } cases[] = {{1.0f, 1.0f}, {1.12f, 1.0f}, {0.89f, 1.0f}, {1.0f, 0.25f}};
  // Set by the first case, at full gain and normal pitch, and used as the divisor for the quiet
  // one; that case must stay ahead of it.
  double fullRms = 0;
  for (const auto& c : cases) {
    auto source = device->CreateSource();
    source->SetPitch(c.pitch);
    source->SetGain(c.gain);
    source->PlayOneShot(clip);
    Heard heard = Listen(*device, 0.5);
    // The tolerance is 2 percent of the expected pitch: at 1.12 that is 492.8 Hz, give or take
    // about 10.
    EXPECT_NEAR(heard.Frequency(kRate), 440.0 * c.pitch, 440.0 * c.pitch * 0.02) << c.pitch;
    if (c.gain == 1.0f && c.pitch == 1.0f) fullRms = heard.Rms();
    if (c.gain < 1.0f) {
      EXPECT_NEAR(heard.Rms() / fullRms, c.gain, 0.03);
    }
  }
}

TEST(AudioLoopbackTest, OneShotsOverlapAndFollowTheSourceSettings) {
  auto device = Loopback();
  ASSERT_TRUE(device);
  auto source = device->CreateSource();
  auto clip = Sine(440, 0.3);
  source->PlayOneShot(clip);
  // 0.05 s of 440 Hz is exactly 22 cycles, so the second voice starts in step with the first and
  // their peaks add up instead of cancelling.
  float single = Listen(*device, 0.05).Peak();
  source->PlayOneShot(clip);
  EXPECT_EQ(source->OneShotsPlaying(), 2);
  // The second voice adds to the first rather than cutting it off.
  EXPECT_GT(Listen(*device, 0.05).Peak(), single * 1.2f);
  // A sound still playing takes the pitch asked for next.
  source->SetPitch(2.0f);
  // In 0.05 s one crossing is worth 20 Hz, so the 40 allows for two.
  EXPECT_NEAR(Listen(*device, 0.05).Frequency(kRate), 880, 40);
  // Longer than the whole 0.3 s clip, so both voices have run out by the end whatever their pitch.
  Listen(*device, 0.5);
  EXPECT_EQ(source->OneShotsPlaying(), 0);
  EXPECT_EQ(Listen(*device, 0.05).Peak(), 0.0f);

  // Voices beyond the limit take the place of the oldest.
  for (int i = 0; i < AudioDevice::kMaxOneShots + 5; ++i) source->PlayOneShot(clip);
  EXPECT_EQ(source->OneShotsPlaying(), AudioDevice::kMaxOneShots);
}

TEST(AudioLoopbackTest, OwnClipLoopsOrEndsAndSwaps) {
  auto device = Loopback();
  ASSERT_TRUE(device);
  auto source = device->CreateSource();
  source->SetClip(Sine(440, 0.2));
  source->Play();
  // Plays past the end of the 0.2 s clip; without looping the source must then have stopped by
  // itself.
  Listen(*device, 0.3);
  EXPECT_FALSE(source->IsPlaying());

  source->SetLoop(true);
  source->Play();
  // Two and a half times the clip's length, so it is still playing only if it went round.
  Listen(*device, 0.5);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_GT(Listen(*device, 0.1).Rms(), 0.1);

  // A new clip replaces the old one; Play starts it from its beginning.
  source->SetClip(Sine(660, 0.2));
  // Swapping the clip stops the source even though looping is on; nothing sounds until Play is
  // called again.
  EXPECT_FALSE(source->IsPlaying());
  source->Play();
  EXPECT_NEAR(Listen(*device, 0.15).Frequency(kRate), 660, 15);
  source->Stop();
  EXPECT_EQ(Listen(*device, 0.05).Peak(), 0.0f);
}

TEST(AudioLoopbackTest, SourcesOutlivingTheirDeviceAreHarmless) {
  auto device = Loopback();
  ASSERT_TRUE(device);
  auto source = device->CreateSource();
  source->PlayOneShot(Sine(440, 0.2));
  // The source is now without its device; the calls below must do nothing rather than reach into
  // it.
  device.reset();
  source->SetGain(0.5f);
  source->PlayOneShot(Sine(440, 0.2));
  EXPECT_FALSE(source->IsPlaying());
}

TEST(AudioLoopbackTest, SilentFallbackDrainsWithTime) {
  auto device = Loopback();
  ASSERT_TRUE(device);
  device->SetDrainOnPump(true);
  auto source = device->CreateSource();
  source->PlayOneShot(Sine(440, 0.2));
  // Twenty steps of 1/60 s are 0.33 s, more than the 0.2 s clip. Nothing is rendered here, so only
  // Pump can have moved the sound to its end.
  for (int i = 0; i < 20; ++i) device->Pump(1.0 / 60);
  EXPECT_EQ(source->OneShotsPlaying(), 0);
}

// --- video ---

namespace {

const std::filesystem::path kClips = std::filesystem::path(HISTORIAS_ROOT) / "server" / "video";

// Polls the player until done() holds and returns false once the time is up, so a stuck decoder
// fails the test instead of hanging it. The limit is wall time, by a clock that does not jump.
template <class Done>
bool PollUntil(platform::VideoPlayer& player, Done done, double seconds = 15) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    player.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

TEST(VideoPlayerTest, DecodesFramesHeadlessAndReportsPreparedAndEnd) {
  std::string error;
  auto player = platform::VideoPlayer::Create({}, &error);
  ASSERT_TRUE(player) << error;
  int prepared = 0, ended = 0;
  player->onPrepared = [&] { ++prepared; };
  player->onEndReached = [&] { ++ended; };
  player->Play((kClips / "challenge_256.mp4").string());
  // Without the app clock Play returns before the file is ready; the player gets there during the
  // polls below.
  EXPECT_FALSE(player->IsPrepared());
  ASSERT_TRUE(PollUntil(*player, [&] { return player->IsPrepared(); }));
  EXPECT_EQ(prepared, 1);
  ASSERT_EQ(player->FrameWidth(), 256);
  ASSERT_EQ(player->FrameHeight(), 144);
  // Four bytes a pixel: 256 x 144 x 4 is 147456.
  ASSERT_EQ(player->Frame().size(), size_t(256 * 144 * 4));
  // The test picture is colourful: far from one flat colour, and opaque.
  const auto& f = player->Frame();
  int distinct = 0;
  // Looks at every 97th pixel, about 380 of the 36864, and counts those whose colour differs from
  // the first pixel's. The step is a multiple of 4 so that i always lands on a red byte.
  for (size_t i = 4; i < f.size(); i += 4 * 97)
    if (f[i] != f[0] || f[i + 1] != f[1] || f[i + 2] != f[2]) ++distinct;
  EXPECT_GT(distinct, 50);
  EXPECT_EQ(f[3], 255);
  ASSERT_TRUE(PollUntil(*player, [&] { return ended > 0; }));
  EXPECT_EQ(ended, 1);
  EXPECT_GT(player->FramesDrawn(), 10u);
  EXPECT_TRUE(player->Error().empty());
}

TEST(VideoPlayerTest, AMissingFileIsAnErrorNotAFrame) {
  auto player = platform::VideoPlayer::Create({});
  ASSERT_TRUE(player);
  std::string reported;
  player->onError = [&](const std::string& why) { reported = why; };
  player->Play((kClips / "no_such_clip.mp4").string());
  // The failure comes through onError during polling, not from Play itself.
  ASSERT_TRUE(PollUntil(*player, [&] { return !reported.empty(); }));
  EXPECT_FALSE(player->IsPrepared());
  EXPECT_TRUE(player->Frame().empty());
}

// On the app's clock: the first frame is there when Play returns, one frame of the 30 a second
// clip follows every two 60 Hz steps, the end comes on the step that reaches the clip's 2 s,
// and two players show the same picture at the same step, however fast the machine is.
TEST(VideoPlayerTest, OnTheAppsClockFramesAndTheEndFollowItsSteps) {
  struct Run {
    uint64_t framesAtOneSecond = 0;
    // -1 means the end has not come; the loop below also runs on that condition.
    int endStep = -1;
    std::vector<uint8_t> pictureAtStep45;
  };
  auto play = [](bool sleepy) {
    Run run;
    platform::VideoPlayer::Options options;
    options.appClock = true;
    auto player = platform::VideoPlayer::Create(options);
    // Returns an untouched Run, which the comparisons at the end then report as a failure.
    if (!player) return run;
    int ended = 0;
    player->onEndReached = [&] { ++ended; };
    player->Play((kClips / "challenge_256.mp4").string());
    EXPECT_TRUE(player->IsPrepared());
    EXPECT_EQ(player->FramesDrawn(), 1u);
    // 150 steps are 2.5 s, enough to pass the end of the clip at 2 s and still stop if it never
    // comes.
    for (int step = 1; step <= 150 && run.endStep < 0; ++step) {
      // A slow machine: wall time passing between steps changes nothing.
      if (sleepy && step % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(150));
      player->Advance(1.0 / 60);
      player->Poll();
      // Copied out, because the player goes on to other frames after this step.
      if (step == 45) run.pictureAtStep45 = player->Frame();
      if (step == 60) run.framesAtOneSecond = player->FramesDrawn();
      if (ended) run.endStep = step;
    }
    EXPECT_LE(ended, 1);
    return run;
  };
  const Run quick = play(false), slow = play(true);
  // One frame drawn by Play and 30 more in 60 steps. The end is due at 2 s x 60, step 120.
  EXPECT_EQ(quick.framesAtOneSecond, 31u);
  EXPECT_EQ(quick.endStep, 120);
  EXPECT_EQ(slow.framesAtOneSecond, quick.framesAtOneSecond);
  EXPECT_EQ(slow.endStep, quick.endStep);
  // Two empty pictures would be equal too, so the comparison below needs this first.
  ASSERT_FALSE(quick.pictureAtStep45.empty());
  EXPECT_TRUE(slow.pictureAtStep45 == quick.pictureAtStep45);
}

// --- export ---

namespace {

// Has ffprobe, which must be on the path, describe the file as JSON. If it cannot be started the
// result is null, and unreadable output gives a discarded value instead of an exception; the
// caller's is_object check catches both.
nlohmann::json Probe(const std::filesystem::path& file) {
  std::string command = "ffprobe -v error -show_format -show_streams -of json '" + file.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return nlohmann::json::parse(out, nullptr, false);
}

// A moving bar over a gradient, and a tone.
bool WriteClip(platform::VideoExporter& exporter, double seconds) {
  // The size is asked of the exporter, not taken from the options, because it may have been
  // rounded down and AddFrame gets only a bare pointer.
  int w = exporter.Width(), h = exporter.Height(), fps = exporter.GetOptions().fps;
  int rate = exporter.GetOptions().sampleRate;
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  // Holds the sound of one picture, two floats per sample time: at 48000 Hz and 30 pictures a
  // second that is 1600 pairs.
  std::vector<float> tone(size_t(rate / fps) * 2);
  for (int frame = 0; frame < int(seconds * fps); ++frame) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        // The bar is 15 pixels wide and moves 4 to the right with each picture, starting over at
        // the width. In picture 10 its centre is at 40 and it covers 33 to 47.
        bool bar = std::abs(x - frame * 4 % w) < 8;
        p[0] = bar ? 255 : uint8_t(x * 255 / w);
        p[1] = bar ? 255 : uint8_t(y * 255 / h);
        p[2] = 128;
        p[3] = 255;
      }
    if (!exporter.AddFrame(rgba.data())) return false;
    for (size_t i = 0; i < tone.size() / 2; ++i) {
      // Time is counted from the start of the clip, not of the block, so the tone runs on without
      // a jump between blocks.
      double t = double(frame * (rate / fps) + int(i)) / rate;
      tone[2 * i] = tone[2 * i + 1] = float(0.3 * std::sin(2 * M_PI * 440 * t));
    }
    if (!exporter.AddAudio(tone.data(), int(tone.size() / 2))) return false;
  }
  return true;
}

}  // namespace

TEST(VideoExporterTest, FilesReadBackWithTheirDurationSizeAndSound) {
  platform_test::TempDir dir;
  struct Case {
    platform::VideoExporter::Format format;
    const char* video;
    const char* audio;
  } cases[] = {
      {platform::VideoExporter::Format::MP4_H264, "h264", "aac"},
      {platform::VideoExporter::Format::WEBM_VP9, "vp9", "opus"},
  };
  for (const auto& c : cases) {
    auto path = dir.path() / (std::string("story") + platform::VideoExporter::Extension(c.format));
    platform::VideoExporter::Options options;
    options.format = c.format;
    options.width = 321;  // odd sizes are rounded down for the encoder
    options.height = 240;
    std::string error;
    auto exporter = platform::VideoExporter::Open(path, options, &error);
    ASSERT_TRUE(exporter) << error;
    EXPECT_EQ(exporter->Width(), 320);
    EXPECT_FALSE(exporter->AddSameFrame()) << "nothing to repeat yet";
    // 1.5 s are 45 pictures at 30 a second; the 15 repeated below bring the file to 60, the 2 s
    // that ffprobe has to report.
    ASSERT_TRUE(WriteClip(*exporter, 1.5));
    // The last half second repeats the last picture.
    std::vector<float> quiet(size_t(options.sampleRate / 30) * 2, 0.0f);
    for (int i = 0; i < 15; ++i)
      ASSERT_TRUE(exporter->AddSameFrame(&error) && exporter->AddAudio(quiet.data(), options.sampleRate / 30, &error))
          << error;
    // Until Finish the data lives under another name, so whoever finds a file at path finds a
    // complete one.
    EXPECT_FALSE(std::filesystem::exists(path)) << "named before it is complete";
    ASSERT_TRUE(exporter->Finish(&error)) << error;
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));

    auto probe = Probe(path);
    ASSERT_TRUE(probe.is_object()) << c.video;
    // ffprobe gives the duration as a string. The tolerance leaves room for sound that does not
    // end exactly with the last picture.
    EXPECT_NEAR(std::stod(probe["format"]["duration"].get<std::string>()), 2.0, 0.1) << c.video;
    bool sawVideo = false, sawAudio = false;
    for (const auto& stream : probe["streams"]) {
      if (stream["codec_type"] == "video") {
        sawVideo = true;
        EXPECT_EQ(stream["codec_name"], c.video);
        EXPECT_EQ(stream["width"], 320);
        EXPECT_EQ(stream["height"], 240);
        EXPECT_EQ(stream["avg_frame_rate"], "30/1");
      } else if (stream["codec_type"] == "audio") {
        sawAudio = true;
        EXPECT_EQ(stream["codec_name"], c.audio);
        EXPECT_EQ(stream["channels"], 2);
      }
    }
    // The loop above checks only the streams it meets, so a file lacking one would pass without
    // these flags.
    EXPECT_TRUE(sawVideo && sawAudio) << c.video;
  }
}

TEST(VideoExporterTest, CancelledOrImpossibleExportsLeaveNoFile) {
  platform_test::TempDir dir;
  auto path = dir.path() / "story.mp4";
  platform::VideoExporter::Options options;
  options.width = 160;
  options.height = 120;
  auto exporter = platform::VideoExporter::Open(path, options);
  ASSERT_TRUE(exporter);
  ASSERT_TRUE(WriteClip(*exporter, 0.5));
  exporter->Cancel();
  // The buffer has the right size for 160 x 120, so the refusal can only come from the cancelling.
  EXPECT_FALSE(exporter->AddFrame(std::vector<uint8_t>(160 * 120 * 4).data()));
  // The whole directory is checked, which covers a leftover partial file as well as path itself.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  // Dropped half way: the destructor cancels.
  exporter = platform::VideoExporter::Open(path, options);
  ASSERT_TRUE(WriteClip(*exporter, 0.2));
  exporter.reset();
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  std::string error;
  // The parent directory does not exist, and Open must fail without creating it; the last check
  // would see it.
  EXPECT_FALSE(platform::VideoExporter::Open(dir.path() / "missing" / "story.mp4", options, &error));
  EXPECT_FALSE(error.empty());
  // Too narrow to be accepted. This refusal must come with nothing left on disk either.
  options.width = 4;
  EXPECT_FALSE(platform::VideoExporter::Open(path, options, &error));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}
