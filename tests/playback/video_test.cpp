// The challenge video: the stream lookup against the local server's stand-in of the player
// endpoint, and the video manager playing what it found on a headless engine.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/data.h"
#include "app/events.h"
#include "backend_env.h"
#include "community/themes_manager.h"
#include "engine/engine.h"
#include "engine/ui_image.h"
#include "playback/media_services.h"
#include "playback/video_manager.h"
#include "playback/video_screen.h"
#include "playback/youtube_parser.h"

namespace {

// Looks up challenge videos on the local server and plays them on an engine stepped by hand.
// VideoManager takes the selected id, YoutubeParser turns it into an mp4 address, and VideoScreen
// decodes that into a texture; events report the loading overlay, errors and the move to the
// stories at the end. The Video fixture needs the server's environment and a key from its settings
// file, while the tests of address choice and request body need neither. Engine time comes from a
// manual clock, but network and decoder need real time, so waits go through RunUntil.
std::string VideoKey() {
  std::ifstream in(std::string(HISTORIAS_ROOT) + "/server/settings.json");
  // Exceptions are off: a missing or broken file gives a discarded value, which is no object, so
  // the result is an empty key instead of a throw.
  auto settings = nlohmann::json::parse(in, nullptr, false);
  return settings.is_object() ? settings.value("videoApiKey", "") : "";
}

// Collects what the video events carried.
struct Heard {
  std::vector<bool> videoErrors, loading;
  std::vector<Data::MainMenuStates> mainStates;
  // Registers its own address, so it must stay in place while it lives, and the destructor removes
  // the same three handlers. Events raised before it was built aren't recorded, which is why tests
  // that check the first frame's events create it before that frame.
  Heard() {
    Events::OnVideoError.Add(this, "test", [this](bool show) { videoErrors.push_back(show); });
    Events::OnLoading.Add(this, "test", [this](bool on) { loading.push_back(on); });
    Events::ChangeMainState.Add(this, "test", [this](Data::MainMenuStates s) { mainStates.push_back(s); });
  }
  ~Heard() {
    Events::OnVideoError.Remove(this, "test");
    Events::OnLoading.Remove(this, "test");
    Events::ChangeMainState.Remove(this, "test");
  }
};

class Video : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto env = backend_test::LoadBackendEnv(&error);
    ASSERT_TRUE(env) << error;
    base = env->baseUrl;
    key = VideoKey();
    // Stops here when the settings file gave no usable key; otherwise the missing key would show
    // up later as a failed lookup.
    ASSERT_EQ(key.size(), 39u);
    data = engine.CreateNode("AppState")->AddComponent<Data>(Data::Config{});
    menu = engine.CreateNode("MainMenu");
    container = engine.CreateNode("VideoContainer", menu);
    screen = container->AddComponent<VideoScreen>();
    screen->clip = std::string(HISTORIAS_ROOT) + "/assets/video/intro.mp4";
    screen->display = container->AddComponent<engine::RawImage>();
    parser = menu->AddComponent<YoutubeParser>();
    parser->url = base + "/youtubei/v1/player?key=";
    parser->key = key;
    // The local server speaks plain http, which the parser refuses unless loopback addresses are
    // allowed.
    parser->allowLoopbackHttp = true;
  }
  void TearDown() override { engine.DestroyAll(); }

  // Kept out of SetUp so that a test can first switch off the parser or the videos. The links are
  // set before the next Step, in time for the manager's start.
  VideoManager* AddManager() {
    manager = menu->AddComponent<VideoManager>();
    manager->videoPlayer = screen;
    manager->videoContainer = container;
    // Reads `videoId` when asked, not when the manager is added.
    manager->selectedVideoId = [this] { return videoId; };
    manager->loadThemeStories = [this] { ++storiesAsked; };
    return manager;
  }

  // Frames on the engine's clock while real time passes for the network and the decoder.
  template <class Done>
  bool RunUntil(Done done, double seconds = 15) {
    // The limit is real time, while each pass moves the engine 1/60 s and sleeps at least 4 ms.
    // Engine time may therefore run ahead of real time, and `seconds` is no count of frames.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested first, so one that already holds costs no frame.
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine.Step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return true;
  }
  // Looks `id` up and waits for the parser's answer or error.
  std::optional<std::string> Lookup(const std::string& id, Heard& heard) {
    std::optional<std::string> got;
    // Only an error beyond those already heard ends the wait, so one Heard can serve several
    // lookups.
    size_t errors = heard.videoErrors.size();
    parser->GetMp4Url(id, [&](const std::string& url) { got = url; });
    EXPECT_TRUE(RunUntil([&] { return got || heard.videoErrors.size() > errors; }));
    return got;
  }

  engine::Engine engine{std::make_unique<engine::ManualClock>(1.0 / 60)};
  std::string base, key, videoId = "q3VfLk2Z8aE";
  Data* data = nullptr;
  engine::Node* menu = nullptr;
  engine::Node* container = nullptr;
  VideoScreen* screen = nullptr;
  YoutubeParser* parser = nullptr;
  VideoManager* manager = nullptr;
  int storiesAsked = 0;
};

TEST_F(Video, LookupPicksTheWidestPlayableMp4UnderTheLimit) {
  Heard heard;
  engine.Step(1.0 / 60);
  // The stand-in lists 256, two of 640 (the first wins), 426, 1280, a WebM, and entries with no
  // address, a text width, an ftp address and a plain-http remote one.
  auto url = Lookup(videoId, heard);
  ASSERT_TRUE(url);
  // With the default limit 640 fits and 1280 doesn't. The id is part of the address, which also
  // shows that the answer belongs to this request.
  EXPECT_EQ(*url, base + "/videoplayback/challenge_640.mp4?id=" + videoId);

  // Leaves 426 and 256 under the limit, and the wider one wins.
  parser->maxWidth = 500;
  EXPECT_EQ(Lookup(videoId, heard).value_or(""), base + "/videoplayback/challenge_426.mp4?id=" + videoId);
  parser->maxWidth = 100;  // nothing fits: the narrowest
  EXPECT_EQ(Lookup(videoId, heard).value_or(""), base + "/videoplayback/challenge_256.mp4?id=" + videoId);
  EXPECT_TRUE(heard.videoErrors.empty());
}

TEST_F(Video, LookupFailuresRaiseTheVideoError) {
  engine.Step(1.0 / 60);
  struct Case {
    const char* what;
    // The one change that makes this case fail, applied on top of working parser settings.
    std::function<void()> set;
    std::string id;
  } cases[] = {
      {"the video is unavailable (no streams)", [] {}, "Unavailable"},
      {"a malformed video id", [] {}, "../../etc"},
      {"a wrong key (an error page)", [this] { parser->key = std::string(39, 'x'); }, videoId},
      {"plain http not allowed", [this] { parser->allowLoopbackHttp = false; }, videoId},
      {"nobody listening", [this] { parser->url = "http://127.0.0.1:1/youtubei/v1/player?key="; }, videoId},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes what the previous case changed, so each failure comes from its own change alone.
    parser->url = base + "/youtubei/v1/player?key=";
    parser->key = key;
    parser->allowLoopbackHttp = true;
    c.set();
    // New for every case, so the list must hold exactly one error: a lookup that reported twice
    // would fail as well.
    Heard heard;
    EXPECT_FALSE(Lookup(c.id, heard));
    EXPECT_EQ(heard.videoErrors, std::vector<bool>{true});
  }
}

TEST_F(Video, AStaleAnswerNeverReachesPlay) {
  engine.Step(1.0 / 60);
  std::vector<std::string> done;
  parser->GetMp4Url("AAAAAAAAAAA", [&](const std::string& url) { done.push_back("first " + url); });
  // Asked before any frame has run, so the first lookup can't have been answered yet. The newer
  // request takes its place, and only the second callback may run.
  parser->GetMp4Url("BBBBBBBBBBB", [&](const std::string& url) { done.push_back("second " + url); });
  ASSERT_TRUE(RunUntil([&] { return !done.empty(); }));
  // A condition that never holds turns RunUntil into a plain wait of half a second.
  RunUntil([] { return false; }, 0.5);  // room for a late first answer
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0], "second " + base + "/videoplayback/challenge_640.mp4?id=BBBBBBBBBBB");
  // Both requests count, including the one whose answer was dropped.
  EXPECT_EQ(parser->LookupNumber(), 2u);
}

TEST(YoutubeParserChoice, AnswersOfEveryShape) {
  // Used without engine or node: choosing from an answer needs only the parser's own settings,
  // here the default width limit and no plain http.
  YoutubeParser parser;
  parser.allowLoopbackHttp = false;
  auto answer = [](platform::Json formats) {
    return platform::Json{{"streamingData", {{"formats", std::move(formats)}}}};
  };
  // The width is a Json value and not an int, so that cases can pass text, fractions or negative
  // numbers as a server might send them.
  auto mp4 = [](platform::Json width, std::string url) {
    platform::Json f = {{"mimeType", "video/mp4"}, {"width", std::move(width)}};
    // An empty address leaves the member out altogether, which is the "no address" case.
    if (!url.empty()) f["url"] = url;
    return f;
  };
  struct Case {
    const char* what;
    platform::Json answer;
    std::optional<std::string> chosen;
  } cases[] = {
      {"1280 and 640: the 640 fits the panel",
       answer({mp4(1280, "https://v/1280"), mp4(640, "https://v/640")}), "https://v/640"},
      {"equal widths keep the first", answer({mp4(426, "https://v/a"), mp4(426, "https://v/b")}), "https://v/a"},
      {"no mp4 at all", answer({{{"mimeType", "video/webm"}, {"width", 320}, {"url", "https://v/w"}}}),
       std::nullopt},
      {"no streamingData", platform::Json{{"playabilityStatus", {{"status", "ERROR"}}}}, std::nullopt},
      {"formats is no list", platform::Json{{"streamingData", {{"formats", "none"}}}}, std::nullopt},
      {"not an object at all", platform::Json::array({1, 2}), std::nullopt},
      {"text width and no address are skipped",
       answer({mp4("640", "https://v/text"), mp4(600, ""), mp4(256, "https://v/256")}), "https://v/256"},
      {"fractional or negative widths are skipped",
       answer({mp4(600.5, "https://v/f"), mp4(-5, "https://v/n"), mp4(300, "https://v/300")}), "https://v/300"},
      {"plain http is refused", answer({mp4(640, "http://127.0.0.1/640")}), std::nullopt},
      {"other schemes are refused", answer({mp4(640, "file:///etc/passwd"), mp4(320, "javascript:x")}),
       std::nullopt},
      {"all too wide: the narrowest", answer({mp4(1920, "https://v/1920"), mp4(1280, "https://v/1280")}),
       "https://v/1280"},
  };
  for (const auto& c : cases) {
    // Entries that can't be used are skipped one by one without spoiling the rest: with widths
    // "640", 600 without address and 256, the 256 is chosen.
    EXPECT_EQ(parser.ChooseMp4(c.answer), c.chosen) << c.what;
  }
}

TEST(YoutubeParserChoice, LoopbackHttpOnlyWhenAllowed) {
  struct Case {
    const char* address;
    bool allowed;  // with loopback http allowed
  } cases[] = {
      {"https://example.org/v.mp4", true},     {"HTTPS://Example.org/v.mp4", true},
      {"http://127.0.0.1:9400/v.mp4", true},   {"http://127.4.5.6/v.mp4", true},
      {"http://localhost:8/v", true},          {"http://[::1]:9400/v", true},
      {"http://10.0.0.1/v.mp4", false},        {"http://127.0.0.1.example.org/v", false},
      {"http://127.0.0.1@evil.example/v", false}, {"http://1270.0.0.1/v", false},
      {"http://127.0.0/v", false},             {"ftp://127.0.0.1/v", false},
      {"https://", false},                     {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(YoutubeParser::PlayableAddress(c.address, true), c.allowed) << c.address;
    // The two spellings in the table; the scheme has to be recognised whatever its letter case.
    bool https = std::string_view(c.address).substr(0, 8) == "https://" ||
                 std::string_view(c.address).substr(0, 8) == "HTTPS://";
    EXPECT_EQ(YoutubeParser::PlayableAddress(c.address, false), c.allowed && https) << c.address;
  }
}

TEST(YoutubeiDataBody, MembersInTheServiceOrder) {
  YoutubeiData body;
  body.videoId = "q3VfLk2Z8aE";
  body.context.request.internalExperimentFlags = {"a"};
  std::string text = platform::ToJsonText(body.ToJson());
  // Position 0 means the text begins with the context, so that member is written first.
  EXPECT_EQ(text.find("{\"context\":{\"client\":{\"hl\":"), 0u) << text;
  for (const char* ordered :
       {"\"mainAppWebInfo\":{\"graftUrl\":", "\"user\":{\"lockedSafetyMode\":true}",
        "\"request\":{\"useSsl\":true,\"internalExperimentFlags\":[\"a\"],\"consistencyTokenJars\":[]}",
        "},\"videoId\":\"q3VfLk2Z8aE\",\"playbackContext\":{\"contentPlaybackContext\":{\"vis\":0,",
        "\"lactMilliseconds\":\"-1\"}},\"racyCheckOk\":false,\"contentCheckOk\":false}"}) {
    // The fragments span the joins between neighbouring members, so finding them proves the order
    // and not just that the members exist.
    EXPECT_NE(text.find(ordered), std::string::npos) << ordered << " in " << text;
  }
}

TEST_F(Video, TheChallengeVideoPlaysWithTheOverlayAndEndsOnTheStories) {
  AddManager();
  Heard heard;
  engine.Step(1.0 / 60);
  // The first frame reports "no error" once, before any video is asked for.
  EXPECT_EQ(heard.videoErrors, std::vector<bool>{false});
  manager->LoadAndPlay();
  // loadingVideo turns true once the address has been found and handed to the screen, and false
  // again when the video is ready. The overlay events follow the same two moments.
  ASSERT_TRUE(RunUntil([&] { return manager->loadingVideo; }));
  EXPECT_EQ(heard.loading, std::vector<bool>{true});
  EXPECT_EQ(screen->url, base + "/videoplayback/challenge_640.mp4?id=" + videoId);
  ASSERT_TRUE(RunUntil([&] { return !manager->loadingVideo; }));
  EXPECT_EQ(heard.loading, (std::vector<bool>{true, false}));
  // The frames reach the engine texture the main panel shows.
  ASSERT_TRUE(screen->Texture());
  EXPECT_EQ(screen->Texture()->Width(), 640);
  // The display must hold the very texture the decoder fills; a copy would stay on one frame.
  EXPECT_EQ(screen->display->texture, screen->Texture());
  // At its end the challenge's first page of stories is asked for and the stories panel opens.
  ASSERT_TRUE(RunUntil([&] { return !heard.mainStates.empty(); }));
  EXPECT_EQ(storiesAsked, 1);
  EXPECT_EQ(heard.mainStates, std::vector<Data::MainMenuStates>{Data::MainMenuStates::ALL_STORIES});
}

// The main menu's Start asks for the video before the manager's own Start has run.
TEST_F(Video, AskedBeforeItStartedTheChallengesVideoIsStillLookedUp) {
  AddManager();
  manager->LoadAndPlay();
  // Counted before any frame has run, so the request went out at once and wasn't put off until the
  // manager started.
  EXPECT_EQ(parser->LookupNumber(), 1u);
  // The configured clip must not start in the meantime, since the challenge's own video is on its
  // way.
  EXPECT_FALSE(screen->IsPlaying());
  ASSERT_TRUE(RunUntil([&] { return manager->loadingVideo; }));
  EXPECT_EQ(screen->url, base + "/videoplayback/challenge_640.mp4?id=" + videoId);
}

TEST_F(Video, AnAddressArrivingAfterTheMainPanelWasLeftRaisesNoOverlay) {
  AddManager();
  Heard heard;
  engine.Step(1.0 / 60);
  manager->LoadAndPlay();
  // Set before another frame runs, so the manager sees the panel already left when the answer
  // comes in.
  data->mainMenuState = Data::MainMenuStates::THEMES;
  RunUntil([] { return false; }, 1.5);  // the answer arrives meanwhile
  EXPECT_TRUE(heard.loading.empty());
  EXPECT_FALSE(manager->loadingVideo);
  // An empty address shows that the answer was dropped before it reached the screen, and not just
  // that the overlay was held back.
  EXPECT_TRUE(screen->url.empty());
}

TEST_F(Video, WithTheParserOffTheConfiguredClipPlaysOnTheMainPanel) {
  // Done before the manager's first frame, where it decides to play the configured clip instead of
  // waiting for a lookup.
  parser->SetEnabled(false);
  AddManager();
  engine.Step(1.0 / 60);
  EXPECT_TRUE(screen->IsPlaying());
  // Playing is reported at once, but the size is known only after the decoder has opened the file.
  ASSERT_TRUE(RunUntil([&] { return screen->IsPrepared(); }));
  EXPECT_EQ(screen->Texture()->Width(), 640);
  EXPECT_EQ(screen->Texture()->Height(), 360);
}

TEST_F(Video, VideosSwitchedOffLookNothingUp) {
  // Set before the manager starts, so neither its start nor the explicit request below may begin a
  // lookup or the clip.
  data->VIDEO_ENABLE = false;
  AddManager();
  engine.Step(1.0 / 60);
  manager->LoadAndPlay();
  EXPECT_EQ(parser->LookupNumber(), 0u);
  EXPECT_FALSE(screen->IsPlaying());
}

TEST_F(Video, AnUnplayableAddressHidesTheVideoAndTheOverlay) {
  AddManager();
  Heard heard;
  engine.Step(1.0 / 60);
  // Goes straight to playback without a lookup, so the error can only come from opening the
  // address.
  manager->Play(base + "/videoplayback/missing_clip.mp4");
  EXPECT_TRUE(manager->loadingVideo);
  // back() needs at least one entry; the first frame has already reported false, and the wait ends
  // when a true follows it.
  ASSERT_TRUE(RunUntil([&] { return heard.videoErrors.back(); }));
  EXPECT_FALSE(container->ActiveSelf());
  EXPECT_FALSE(manager->loadingVideo);
  EXPECT_EQ(heard.loading, (std::vector<bool>{true, false}));
  // The next lookup shows it again.
  manager->LoadAndPlay();
  // Checked right after the call: the container is shown again when the lookup begins, not when
  // its answer arrives.
  EXPECT_TRUE(container->ActiveSelf());
}

}  // namespace

namespace {

TEST_F(Video, TheMainPanelsVideoIsBuiltFromTheSettings) {
  MediaServices media(std::string(HISTORIAS_ROOT) + "/assets", nullptr);
  // The base is passed with a trailing slash on purpose; the lookup address below must not end up
  // with two.
  media.SetVideoService(base + "/", key);
  engine::Node* panel = engine.CreateNode("MainPanel");
  VideoManager* built = media.BuildChallengeVideo(panel, 640, 360, true);
  YoutubeParser* lookup = built->GetNode()->GetComponent<YoutubeParser>();
  ASSERT_TRUE(lookup);
  EXPECT_EQ(lookup->url, base + "/youtubei/v1/player?key=");
  EXPECT_EQ(lookup->key, key);
  // Follows from the base: it is a local http address, so loopback http is allowed without being
  // asked for.
  EXPECT_TRUE(lookup->allowLoopbackHttp);
  EXPECT_TRUE(lookup->IsEnabled());
  built->selectedVideoId = [] { return std::string("q3VfLk2Z8aE"); };
  engine.Step(1.0 / 60);
  built->LoadAndPlay();
  ASSERT_TRUE(RunUntil([&] { return built->loadingVideo; }));
  EXPECT_NE(built->videoPlayer->url.find("/videoplayback/challenge_640.mp4"), std::string::npos);

  // No service configured: the shipped clip plays, and a hosted base never allows plain http.
  MediaServices offline(std::string(HISTORIAS_ROOT) + "/assets", nullptr);
  VideoManager* clipOnly = offline.BuildChallengeVideo(engine.CreateNode("Other"), 640, 360, true);
  // The parser is still added to the node but switched off, which is the state that makes the
  // manager play the shipped clip.
  EXPECT_FALSE(clipOnly->GetNode()->GetComponent<YoutubeParser>()->IsEnabled());
  // The same MediaServices is given a service later on; the setting applies to videos built from
  // then on.
  offline.SetVideoService("https://video.example", "k");
  VideoManager* hosted = offline.BuildChallengeVideo(engine.CreateNode("Hosted"), 640, 360, true);
  EXPECT_FALSE(hosted->GetNode()->GetComponent<YoutubeParser>()->allowLoopbackHttp);
}

}  // namespace

namespace {

TEST_F(Video, TheSelectedChallengesVideoIsLookedUpByDefault) {
  auto* themes = data->GetNode()->AddComponent<ThemesManager>();
  data->themesManager = themes;
  themes->selectedTheme = std::make_shared<ThemesManager::Theme>();
  themes->selectedTheme->videoId = "CCCCCCCCCCC";
  AddManager();
  // With no callback set, the id comes from the selected theme in the app's data. The fixture's
  // own id would otherwise win and hide this path.
  manager->selectedVideoId = nullptr;
  engine.Step(1.0 / 60);
  manager->LoadAndPlay();
  EXPECT_EQ(parser->videoId, "CCCCCCCCCCC");
  ASSERT_TRUE(RunUntil([&] { return manager->loadingVideo; }));
  EXPECT_EQ(screen->url, base + "/videoplayback/challenge_640.mp4?id=CCCCCCCCCCC");
}

}  // namespace
