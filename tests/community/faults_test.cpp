// Faults of the backend client and the app side, each shown against the shared local server.
#include <fstream>

#include "community/stories_ui.h"
#include "community_app.h"
#include "engine/ui_text.h"
#include "platform/log.h"
#include "engine/node.h"
#include "playback/player_screen.h"
#include "ui/scroll_list.h"

namespace community_test {
namespace {

// Runs the app headless through backend failures, late answers and reopened stories, and checks
// what the user and the server are left with. The fixture fills the server's environment and
// configuration before each test, which then builds its own app state from them. A test that needs
// a broken backend copies the configuration and changes a single address, so the other services
// still answer. Where the outcome shows only in the debug log, the action runs inside the log
// helper and its text is searched.
class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_test::RequireBackend(&env, &config);
    if (HasFatalFailure()) return;
  }
  // The debug log written while `fn` runs.
  template <class F>
  std::string Logged(F fn) {
    const auto file = std::filesystem::temp_directory_path() / ("community_log_" + std::to_string(::getpid()) + ".txt");
    // Removed first, so text left under the same process id cannot be taken for this run's.
    std::filesystem::remove(file);
    platform::Log::Open(file);
    fn();
    // Closed before reading, so that everything logged is in the file.
    platform::Log::Close();
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(file);
    return text;
  }
  backend_test::BackendEnv env;
  BackendConfig config;
};

TEST_F(Faults, ARequestWaitingForARenewalWithNoRefreshTokenIsAnsweredAndThePrizeCheckStops) {
  CommunityApp app(config);
  ASSERT_TRUE(app.SignUp("norefresh"));
  // A token the server cannot read, and nothing to renew it with.
  app.user->token = "no-es-un-token";
  app.user->SaveRefreshToken("");
  // Cleared by hand, or a value left from the sign-up could satisfy the wait at the end.
  app.user->tokenUpdateDone = false;
  // A count rather than a flag: it fails on a request left unanswered (0) and on one answered
  // twice (2).
  int answers = 0;
  bool gotNull = false;
  app.client->GetWinnerFilmsId([&](const FirebaseAuthManager::Keys* keys) {
    ++answers;
    gotNull = keys == nullptr;
  });
  app.Settle(1.0);
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(gotNull);
  // The profile's own read is answered the same way, so the prize check ends.
  app.user->OnTokenUpdated();
  ASSERT_TRUE(app.Until([&] { return app.user->tokenUpdateDone; }, 10.0));
}

TEST_F(Faults, ARefreshAnsweredWithAnotherStatusIsLoggedAsAnHttpError) {
  BackendConfig wrong = config;
  // A path on the reachable database server: the refresh gets an HTTP status back, not a
  // connection failure. Signing up must still work with this address, as the test needs an account
  // first.
  wrong.tokenBase = config.databaseURL + "/no-hay-nada-aca/";
  CommunityApp app(wrong);
  ASSERT_TRUE(app.SignUp("wrongtoken"));
  // Only the refresh is logged; messages from the start or the sign-up would blur the two searches
  // below.
  const std::string log = Logged([&] {
    app.client->VerifyToken();
    app.Settle(0.5);
  });
  EXPECT_NE(log.find("HTTP ERROR"), std::string::npos) << log;
  EXPECT_EQ(log.find("NETWORK ERROR"), std::string::npos) << log;
}

TEST_F(Faults, ASignUpWhoseRecordCannotBeStoredFailsAndTheNextSignInWritesIt) {
  const std::string email = UniqueEmail("norecord");
  const std::string password = "clave-de-prueba-1";
  std::string uid;
  {
    // The inner scope destroys the first app before the second starts, so the sign-in below begins
    // from a new app state.
    BackendConfig noDatabase = config;
    noDatabase.databaseURL = "http://127.0.0.1:9";  // the identity service answers, the database does not
    CommunityApp app(noDatabase);
    std::vector<bool> answers;
    Listen<bool> up(Events::OnSignUp, [&](bool ok) { answers.push_back(ok); });
    app.client->SignUpUserEmail("Sin registro", email, password);
    ASSERT_TRUE(app.Until([&] { return !answers.empty(); }, 30.0));
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    // The account exists in the identity service although the sign-up was reported as failed, so
    // its uid is known.
    uid = app.user->userDataInDatabase.uid;
  }
  ASSERT_FALSE(uid.empty());
  CommunityApp app(config);
  ASSERT_TRUE(app.SignIn(email, password));
  // Polled, because the record may be written after the sign-in has returned.
  ASSERT_TRUE(app.Until([&] { return platform::GetString(Get(env, "/usuarios/" + uid, app.user->token), "uid") == uid; },
                        30.0));
  EXPECT_EQ(platform::GetString(Get(env, "/usuarios/" + uid, app.user->token), "email"), email);
  EXPECT_EQ(app.user->userDataInDatabase.username, email.substr(0, email.find('@')));
}

TEST_F(Faults, BackAfterALongAbsenceTheChallengePagesAreDroppedAndTheChallengesReadAgain) {
  CommunityApp app(config);
  // As the app state's wiring does it.
  app.data->onFocusTimeout.push_back([&] {
    app.cache->ClearThemesCache();
    app.themes->UpdateThemesFromServer();
  });
  // An empty list still counts as a cached page, so no films are needed to see it dropped.
  app.cache->AddToThemeFilmsDataToCache("-T", std::make_shared<ScenesData::FilmList>(), ShowType::BEST, 0);
  const int loads = app.themes->loadsCompleted;
  app.data->OnApplicationFocus(false);
  // One long engine step stands for the absence, one second past the limit, without really
  // waiting.
  app.engine.Step(app.data->Timeout() + 1.0);
  app.data->OnApplicationFocus(true);
  // Checked with no wait: the callbacks run inside the focus call, while the challenges arrive
  // later.
  EXPECT_FALSE(app.cache->ThemeContainsPageId("-T", ShowType::BEST, 0));
  ASSERT_TRUE(app.Until([&] { return app.themes->loadsCompleted > loads; }, 30.0));
}

TEST_F(Faults, TheAuthorShownIsTheOpenFilmsEvenWhenAnotherNameArrivesLate) {
  CommunityApp app(config);
  app.Screen();
  // With the name already cached, one frame is enough to show it.
  app.cache->users.push_back({"AutorDeEsta00000000000000001", "Clara"});
  ScenesData::ServerFilmData record;
  record.userID = "AutorDeEsta00000000000000001";
  app.films->currentFilmData = ScenesData::FilmFromRecord("-open", record, "-T");
  PlayerScreen* screen = BuildPlayerScreen(app.engine);
  app.engine.Step(1.0 / 60.0);
  EXPECT_EQ(screen->username->text, "Clara");
  // A lookup made for another story answers now.
  app.cache->OnGetUserNameFromServer("OtroAutor0000000000000000002", "Nico");
  EXPECT_EQ(screen->username->text, "Clara");
}

TEST_F(Faults, AStoryKeptOnTheDeviceOpensWithoutAskingTheServerForItsLikes) {
  CommunityApp app(config);
  app.Screen();
  app.films->currentFilmData = std::make_shared<ScenesData::FilmData>();
  app.films->currentFilmData->id = "7";
  app.films->currentFilmData->name = "Mi historia";
  app.films->currentFDataID = "7";
  // Taken before the screen is built, so a request made while building it would count.
  const size_t sent = app.client->RequestCount();
  PlayerScreen* screen = nullptr;
  const std::string log = Logged([&] {
    screen = BuildPlayerScreen(app.engine);
    app.Settle();
  });
  EXPECT_TRUE(screen->isMine);
  EXPECT_EQ(screen->likesField->text, "0");
  EXPECT_EQ(app.client->RequestCount(), sent);
  EXPECT_EQ(log.find("invalid path"), std::string::npos) << log;
}

TEST_F(Faults, AnotherStoryOpenedFromTheFilmMakerStartsOnAFreshStage) {
  CommunityApp app(config);
  app.MakeFilm("Primera", 2);
  ASSERT_TRUE(app.films->SaveFilm());
  // Kept now, since making the second film replaces the current id.
  const std::string first = app.films->currentFDataID;
  app.MakeFilm("Segunda", 1);
  ASSERT_TRUE(app.films->SaveFilm());
  UIMovies* movies = BuildMoviesPanel(app.Screen());
  movies->SetActive(true);
  app.engine.Step(1.0 / 60.0);
  ASSERT_EQ(movies->container->RowCount(), 2u);
  std::vector<std::string> scenes;
  // Listens only from here, so scene changes made while preparing the panel are not recorded.
  Listen<const std::string&> scene(Events::OnSceneChange, [&](const std::string& s) { scenes.push_back(s); });
  for (auto* row : movies->container->Rows())
    if (auto* story = row->GetComponent<StoryButton>(); story->filmData->id == first) story->Clicked();
  EXPECT_EQ(app.films->currentFDataID, first);
  // The first film has 2 keyframes and the second 1, so 2 proves the stage's content was replaced
  // too.
  EXPECT_EQ(app.films->GetTotalScenes(), 2);
  EXPECT_FALSE(movies->panel->ActiveSelf());
  // The film maker is loaded again, so its stage shows the opened film's first keyframe alone.
  EXPECT_EQ(scenes, (std::vector<std::string>{"Game"}));
}

}  // namespace
}  // namespace community_test
