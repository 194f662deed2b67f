// Music and interface sounds on a headless engine, heard through OpenAL's loopback device.
#include <gtest/gtest.h>

#include <cmath>

#include "app/events.h"
#include "engine/engine.h"
#include "playback/media_services.h"
#include "playback/music_manager.h"
#include "playback/ui_sfx_manager.h"
#include "ui/kit_core.h"

namespace {

// Sends interface, scene and playback events to the sound managers and measures the mix that comes
// out at kRate samples a second. An event makes a manager choose clip, volume and pitch; Listen
// then renders the result from the loopback device as numbers. A loopback device advances only
// when samples are rendered, so Listen moves the sound on and engine.Step does not. Sounds started
// with no Listen between them therefore overlap.
constexpr int kRate = 48000;

class SoundManagers : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    device = platform::AudioDevice::OpenLoopback(kRate, &error);
    ASSERT_TRUE(device) << error;
    media = std::make_unique<MediaServices>(std::filesystem::path(HISTORIAS_ROOT) / "assets", device.get());
    appState = engine.CreateNode("AppState");
    media->InstallManagers(*appState);
    // One frame for the installed managers to start before they are looked up and their sources
    // checked.
    engine.Step(1.0 / 60);
    music = engine.FindComponent<MusicManager>();
    sfx = engine.FindComponent<UiSfxManager>();
    ASSERT_TRUE(music && music->asource);
    ASSERT_TRUE(sfx && sfx->audioSource);
  }
  void TearDown() override {
    // Components go first, then the media services, then the device: each was given a pointer to
    // something destroyed after it.
    engine.DestroyAll();
    media.reset();
    device.reset();
  }

  // Left channel of the next `seconds` of the mix.
  std::vector<float> Listen(double seconds) {
    auto mix = device->Render(int(seconds * kRate));
    std::vector<float> left;
    // The mix interleaves left and right, so every second value is kept: 0.06 s renders 2880
    // frames, 5760 values, of which 2880 remain.
    for (size_t i = 0; i < mix.size(); i += 2) left.push_back(mix[i]);
    return left;
  }
  static float Peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
  }
  // Counts passes from below zero to zero or above, one per cycle of a plain tone. The start is
  // raised to at least 1 because each sample is compared with the one before it, and the end is
  // cut to the samples there are.
  static int Crossings(const std::vector<float>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, s.size()); ++i)
      if (s[i - 1] < 0 && s[i] >= 0) ++n;
    return n;
  }

  engine::Engine engine{std::make_unique<engine::ManualClock>(1.0 / 60)};
  std::unique_ptr<platform::AudioDevice> device;
  std::unique_ptr<MediaServices> media;
  engine::Node* appState = nullptr;
  MusicManager* music = nullptr;
  UiSfxManager* sfx = nullptr;
};

TEST_F(SoundManagers, IntroKeepsPlayingAcrossScenesAndTheFilmMakerRestartsItsTrack) {
  ASSERT_TRUE(music->musicIntro && music->musicInGame);
  Events::OnSceneChange.Invoke("MainMenu");
  EXPECT_EQ(music->asource->clip, music->musicIntro);
  EXPECT_GT(Peak(Listen(1.0)), 0.05f);
  EXPECT_NEAR(music->asource->Position(), 1.0, 0.05);

  // To the player: the intro goes on where it was.
  Events::OnSceneChange.Invoke("Player");
  EXPECT_EQ(music->asource->clip, music->musicIntro);
  // Nothing was rendered since the last check, so a position still near 1.0 means the scene change
  // didn't restart the track.
  EXPECT_NEAR(music->asource->Position(), 1.0, 0.05);

  Events::OnSceneChange.Invoke("Game");
  EXPECT_EQ(music->asource->clip, music->musicInGame);
  EXPECT_NEAR(music->asource->volume, music->musicInGame_gain, 1e-6);
  EXPECT_LT(music->asource->Position(), 0.01);
  // Moves the track half a second on; without it a restart couldn't be told from a track left
  // alone.
  Listen(0.5);
  // Entering the film maker again restarts it.
  Events::OnSceneChange.Invoke("Game");
  EXPECT_LT(music->asource->Position(), 0.01);

  Listen(0.5);
  Events::OnSceneChange.Invoke("MainMenu");
  EXPECT_EQ(music->asource->clip, music->musicIntro);
  EXPECT_NEAR(music->asource->volume, music->musicIntro_gain, 1e-6);
  EXPECT_LT(music->asource->Position(), 0.01);

  // The loop outlasts its clip.
  Listen(music->musicIntro->Duration() + 1.0);
  EXPECT_TRUE(music->asource->IsPlaying());
  EXPECT_GT(Peak(Listen(0.5)), 0.05f);
}

TEST_F(SoundManagers, EveryInterfaceSoundIsHeardWithItsVolumeAndPitch) {
  struct Case {
    UiSfxType type;
    platform::AudioClipPtr clip;
    float volume, pitch;
  } cases[] = {
      {UiSfxType::CLICK, sfx->click, 1, 1},       {UiSfxType::COIN, sfx->coin, 0.1f, 1},
      {UiSfxType::HAMGURGUER, sfx->open, 0.5f, 1}, {UiSfxType::OK, sfx->click, 1, 1.12f},
      {UiSfxType::CANCEL, sfx->click, 1, 0.89f},  {UiSfxType::PLAY, sfx->boton, 0.15f, 1},
      {UiSfxType::STOP, sfx->boton, 0.15f, 0.8f}, {UiSfxType::OPEN, sfx->open, 0.5f, 1},
      {UiSfxType::CLOSE, sfx->close, 0.5f, 1},    {UiSfxType::WRONG, sfx->wrong, 0.5f, 1},
      {UiSfxType::LIKE, sfx->like, 0.25f, 1},     {UiSfxType::MIRELLIKE, sfx->mirelLike, 0.15f, 1.1f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type));
    ASSERT_TRUE(c.clip) << "a shipped clip for every sound";
    Listen(1.0);  // quiet again
    Events::OnUiSfx.Invoke(c.type);
    EXPECT_EQ(sfx->audioSource->volume, c.volume);
    EXPECT_EQ(sfx->audioSource->pitch, c.pitch);
    EXPECT_EQ(sfx->audioSource->Native()->OneShotsPlaying(), 1);
    // The threshold follows the volume: the coin at 0.1 has to pass 0.001, the click at full
    // volume 0.01.
    EXPECT_GT(Peak(Listen(c.clip->Duration())), 0.01f * c.volume);
  }
}

TEST_F(SoundManagers, OkAndCancelAreTheClickAPitchStepUpAndDown) {
  // The click is a decaying 1400 Hz blip: count its cycles over the same window at each pitch.
  auto cycles = [&](UiSfxType type) {
    Listen(0.5);
    Events::OnUiSfx.Invoke(type);
    auto heard = Listen(0.06);
    // Skips the onset and counts from sample 720 to 1920, or 0.025 s. At 1400 Hz that is about 35
    // cycles, at pitch 1.12 about 39 and at 0.89 about 31.
    return Crossings(heard, size_t(0.015 * kRate), size_t(0.04 * kRate));
  };
  double click = cycles(UiSfxType::CLICK);
  // Guards the divisions below and makes sure the count is fine enough: one cycle in 35 shifts the
  // ratio by about 0.03, inside the 0.05 tolerance.
  ASSERT_GT(click, 20);
  EXPECT_NEAR(cycles(UiSfxType::OK) / click, 1.12, 0.05);
  EXPECT_NEAR(cycles(UiSfxType::CANCEL) / click, 0.89, 0.05);

  auto hamburger = sfx->SoundFor(UiSfxType::HAMGURGUER), open = sfx->SoundFor(UiSfxType::OPEN);
  EXPECT_EQ(hamburger->clip, open->clip);
  EXPECT_EQ(hamburger->volume, open->volume);
  EXPECT_EQ(hamburger->pitch, open->pitch);
}

TEST_F(SoundManagers, SoundsOverlapAndUnknownTypesPlayNothing) {
  Events::OnUiSfx.Invoke(UiSfxType::LIKE);
  Events::OnUiSfx.Invoke(UiSfxType::COIN);
  EXPECT_EQ(sfx->audioSource->Native()->OneShotsPlaying(), 2);
  // Lets the like and the coin finish, so the count and the silence below belong to the unknown
  // types alone.
  Listen(1.0);
  Events::OnUiSfx.Invoke(static_cast<UiSfxType>(12));
  Events::OnUiSfx.Invoke(static_cast<UiSfxType>(-1));
  EXPECT_EQ(sfx->audioSource->Native()->OneShotsPlaying(), 0);
  EXPECT_EQ(Peak(Listen(0.2)), 0.0f);
}

TEST_F(SoundManagers, PlaybackStartsAndStopsWithTheButtonSound) {
  Events::OnTimelinePlay.Invoke(true);
  EXPECT_EQ(sfx->audioSource->pitch, 1.0f);
  EXPECT_EQ(sfx->audioSource->volume, 0.15f);
  Events::OnTimelinePlay.Invoke(false);
  EXPECT_EQ(sfx->audioSource->pitch, 0.8f);
  // Start and stop sounds count as two because nothing was rendered in between.
  EXPECT_EQ(sfx->audioSource->Native()->OneShotsPlaying(), 2);
  EXPECT_GT(Peak(Listen(0.2)), 0.0f);
}

TEST_F(SoundManagers, TheUiKitsButtonSoundsPlayThroughTheManager) {
  ui::Kit& kit = ui::Kit::For(engine);
  kit.PlaySound(ui::Sound::Ok);
  EXPECT_EQ(sfx->audioSource->pitch, 1.12f);
  kit.PlaySound(ui::Sound::Wrong);
  EXPECT_EQ(sfx->audioSource->volume, 0.5f);
  kit.PlaySound(ui::Sound::None);
  // Ok and Wrong make two; None adds no third.
  EXPECT_EQ(sfx->audioSource->Native()->OneShotsPlaying(), 2);
  EXPECT_GT(Peak(Listen(0.1)), 0.01f);
  sfx->Destroy();
  engine.Step(1.0 / 60);
  // Plays out what was already sounding, so that the silence after the click shows the missing
  // manager and not a finished sound.
  Listen(1.0);
  kit.PlaySound(ui::Sound::Click);
  EXPECT_EQ(Peak(Listen(0.1)), 0.0f);
}

TEST_F(SoundManagers, DestroyedManagersHearNothing) {
  sfx->Destroy();
  music->Destroy();
  engine.Step(1.0 / 60);
  Events::OnUiSfx.Invoke(UiSfxType::CLICK);
  Events::OnSceneChange.Invoke("Game");
  EXPECT_EQ(Peak(Listen(0.3)), 0.0f);
}

}  // namespace
