// The film player's scene on the headless engine and the manual clock: its stage, overlay and
// film panel as the app builds them; the framing while a story plays and when it stops, and the
// official account's badge with its sound.
#include "../editor/stage_fixture.h"
#include "backend/admin_data.h"
#include "editor/film_maker_ui.h"
#include "editor/player_zoom.h"
#include "engine/camera.h"
#include "engine/ui_button.h"
#include "playback/player_screen.h"

namespace stage_test {
namespace {

const std::string kKeyframe1 = "1#0|1|0|0|0|1|False|o|objects/cat";
const std::string kKeyframe2 = "2#0|-4|0|0|0|1|False|o|objects/cat";

struct Case {
  const char* what;
  bool mine;           // the viewer's own story (a device film)
  bool likedByMirel;   // the official account liked it
};

class PlayerTest : public StageTest, public ::testing::WithParamInterface<Case> {
 protected:
  Scenario* BuildScene() override {
    const Case c = GetParam();
    auto* admin = data->GetNode()->AddComponent<AdminData>(std::vector<std::string>{}, "mirel");
    data->adminData = admin;
    Step();  // the app state stands long before a story is opened
    auto film = std::make_shared<ScenesData::FilmData>();
    film->id = c.mine ? "3" : "-Nfilm0000000000001";
    film->name = "La del gato";
    if (!c.mine) film->userID = "OtraNena00000000000000000001";
    if (c.likedByMirel) admin->mirelLikes = {film->id};
    store->currentFilmData = film;
    store->currentFDataID = film->id;
    SetFilm({kKeyframe1, kKeyframe2});
    store->loadedDone = true;
    Scenario* stage = StageScenes::BuildPlayer(Eng());
    screen = BuildPlayerScreen(Eng());
    zoom = Eng().FindComponent<PlayerZoom>(true);
    toggle = Eng().FindComponent<PlayButton>(true);
    return stage;
  }
  void SetUp() override {
    Events::OnUiSfx.Add(this, "badge", [this](UiSfxType t) { badgeSounds += t == UiSfxType::MIRELLIKE; });
    StageTest::SetUp();
    ASSERT_TRUE(zoom && toggle && zoom->cam && zoom->likedByMirel);
    cam = zoom->cam;
  }

  void TearDown() override {
    StageTest::TearDown();
    Events::OnUiSfx.Remove(this, "badge");
  }

  // Frames of 1/60 s for `seconds`.
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) Step();
  }
  void Tap() {
    toggle->GetNode()->GetComponent<engine::Button>()->onClick.Invoke();
    Step();
  }
  bool Badge() const { return zoom->likedByMirel->ActiveInHierarchy(); }

  // The full view: the stage's whole frame, the controls of this kind of story.
  void ExpectFullView() {
    EXPECT_FLOAT_EQ(cam->orthographicSize, 13.4f);
    EXPECT_FLOAT_EQ(cam->GetNode()->LocalPosition().y, 3.9f);
    EXPECT_TRUE(screen->controls->ActiveSelf());
    EXPECT_EQ(screen->myStory->ActiveInHierarchy(), GetParam().mine);
    EXPECT_EQ(screen->othersStory->ActiveInHierarchy(), !GetParam().mine);
  }
  void ExpectCloseUp() {
    EXPECT_FLOAT_EQ(cam->orthographicSize, 8.0f);
    EXPECT_FLOAT_EQ(cam->GetNode()->LocalPosition().y, 4.2f);
    EXPECT_FLOAT_EQ(cam->GetNode()->LocalPosition().z, -10.0f);
    EXPECT_FALSE(screen->controls->ActiveInHierarchy());
    EXPECT_FALSE(screen->myStory->ActiveInHierarchy());
    EXPECT_FALSE(screen->othersStory->ActiveInHierarchy());
    EXPECT_FALSE(Badge());
  }

  PlayerScreen* screen = nullptr;
  PlayerZoom* zoom = nullptr;
  PlayButton* toggle = nullptr;
  engine::Camera* cam = nullptr;
  int badgeSounds = 0;
};

TEST_P(PlayerTest, PlayingFramesTheStageCloseAndStoppingBringsBackTheControlsAndTheBadgeOnce) {
  const bool badge = GetParam().likedByMirel;
  // At start: the full view; the badge comes 0.8 s later, once, with its sound.
  ExpectFullView();
  EXPECT_FALSE(Badge());
  Run(0.75);
  EXPECT_FALSE(Badge());
  Run(0.1);
  EXPECT_EQ(Badge(), badge);
  Run(2.0);
  EXPECT_EQ(badgeSounds, badge ? 1 : 0);

  // Play: close-up, every control and the badge gone; stop: the full view again.
  Tap();
  ExpectCloseUp();
  Run(1.0);
  ExpectCloseUp();
  Tap();
  ExpectFullView();
  EXPECT_FALSE(Badge());
  Run(0.85);
  EXPECT_EQ(Badge(), badge);
  EXPECT_EQ(badgeSounds, badge ? 2 : 0);

  // Played before the badge's 0.8 s are up: neither the badge nor its sound in the close-up.
  Tap();
  Tap();
  Run(0.5);
  Tap();
  ExpectCloseUp();
  Run(2.0);
  ExpectCloseUp();
  EXPECT_EQ(badgeSounds, badge ? 2 : 0);

  // The film playing to its end (2 keyframes of 2 s) stops by itself: the full view, the badge.
  Run(2.5);
  EXPECT_EQ(screen->controls->ActiveSelf(), true);
  ExpectFullView();
  Run(0.85);
  EXPECT_EQ(Badge(), badge);
  EXPECT_EQ(badgeSounds, badge ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(Stories, PlayerTest,
                         ::testing::Values(Case{"AnotherChildsStoryTheOfficialAccountLiked", false, true},
                                           Case{"AnotherChildsStory", false, false},
                                           Case{"AnOwnStory", true, false}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace stage_test
