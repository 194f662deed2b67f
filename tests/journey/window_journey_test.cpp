// The whole app in a real X window, the way a child and a parent use it: each journey runs the
// app binary under an Xvfb of its own, on the window back end (GL on Mesa, or the software
// renderer), against a local server, with a --script and clicks through X; it checks what was
// drawn against small reference pictures and what was stored on the device and on the server.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>

#include "backend_env.h"
#include "engine/image.h"
#include "platform/base64.h"
#include "platform/settings_store.h"
#include "server_process.h"
#include "window_journey.h"
#include "window_journey_fixture.h"

namespace {

namespace fs = std::filesystem;
using journey::Box;
using journey::BothRenderers;
using journey::ReadJson;
using journey::ThumbOf;
using journey::WindowJourney;

constexpr engine::Rgba8 kWinnerColours[] = {{250, 120, 20, 255}, {20, 200, 230, 255}, {230, 30, 160, 255}};

// ------------------------------------------------------------------------------- first start

// Where things stand on a 1280x720 window.
namespace first {
constexpr int kStartX = 640, kStartY = 486;       // the intro's "¡Empezar!"
const Box kIntroTitle{470, 165, 340, 95};         // "Historias"
const Box kStartButton{480, 442, 320, 88};        // "¡Empezar!"
const Box kSplashHint{370, 468, 540, 48};         // "Tocá la pantalla para empezar"
constexpr int kSplashX = 640, kSplashY = 600;     // a tap on the sand
const Box kCoins{1080, 30, 86, 44};               // "499" in the coin pill
const Box kVideo{262, 152, 756, 396};             // the challenge's video
const Box kWinnersTitle{1078, 114, 156, 50};      // "ÚLTIMOS GANADORES!"
const Box kWinnerCards[] = {{1066, 172, 170, 76}, {1066, 282, 170, 76}, {1066, 392, 170, 76}};  // first place on top
}  // namespace first

// The project's seed with winners named for an older challenge, each story with a thumbnail of
// its own colour, so the main menu shows "ÚLTIMOS GANADORES!" beside the video.
nlohmann::json SeedWithWinners() {
  nlohmann::json seed = ReadJson(std::string(HISTORIAS_ROOT) + "/server/seed.json");
  const std::string theme = "-Ni4kEspacio0000000C";
  nlohmann::json& db = seed["database"];
  for (int i = 0; i < 3; ++i) {
    const std::string film = "-NjGanadora000000" + std::to_string(i);
    const std::string user = "GanadoraDelViaje" + std::to_string(i);
    db["temas"][theme]["winners"][i] = {{"userID", user}, {"filmID", film}};  // the place is the index
    db["historias"]["mdata"][theme][film] = {{"name", "Ganadora " + std::to_string(i + 1)},
                                             {"userID", user},
                                             {"username", "Ganadora" + std::to_string(i + 1)},
                                             {"likes", 10 - i},
                                             {"speed", 1},
                                             {"timestamp", 1709900000000 + i},
                                             {"thumb", ThumbOf(kWinnerColours[i])}};
  }
  return seed;
}

TEST_P(BothRenderers, FirstStartShowsTheIntroTheSplashAndTheMainMenuWithTheChallengeWinnersAndCoins) {
  UsePrivateServer(SeedWithWinners());
  UseServerVideos();
  if (HasFatalFailure()) return;
  videos = true;
  journey::Child app;
  Start(app, "first",
        "wait 1\n"
        "screenshot " + Shot("intro") + "\n"
        "waitclick 120\n"                       // "¡Empezar!", clicked through X
        "wait 3\n"
        "screenshot " + Shot("splash") + "\n"
        "tap 640 600\n"                         // anywhere on the splash
        "wait 0.6\n"                            // the coins have popped in; the challenge's 2 s clip plays
        "screenshot " + Shot("menu") + "\n"
        "wait 0.5\n"                            // on the app's clock, however slow the machine
        "screenshot " + Shot("menu_later") + "\n");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(journey::WaitForFile(Shot("intro"), app)) << Log("first");
  // What the X server shows, not only what the app read back: the intro is on the screen.
  const auto screen = x.Screen();
  ASSERT_TRUE(screen.has_value());
  EXPECT_TRUE(journey::MatchesReference(*screen, "intro_title", first::kIntroTitle, dir));
  ASSERT_TRUE(Click(first::kStartX, first::kStartY));
  ASSERT_EQ(app.Wait(), 0) << Log("first");

  const engine::Image intro = Load("intro"), splash = Load("splash"), menu = Load("menu");
  EXPECT_TRUE(journey::MatchesReference(intro, "intro_title", first::kIntroTitle, dir));
  EXPECT_TRUE(journey::MatchesReference(intro, "intro_start", first::kStartButton, dir));
  EXPECT_TRUE(journey::MatchesReference(splash, "splash_hint", first::kSplashHint, dir, true));
  EXPECT_TRUE(journey::MatchesReference(menu, "menu_coins_499", first::kCoins, dir));
  // The challenge's video plays in its frame: its test picture, not the sky behind, moving on
  // between two moments of the app's clock.
  EXPECT_GT(journey::ShareChanged(intro, menu, first::kVideo), 0.6);
  EXPECT_GT(journey::ShareChanged(menu, Load("menu_later"), first::kVideo), 0.02);
  // The winners' cards in their places, each with its story's picture.
  for (int i = 0; i < 3; ++i) EXPECT_GT(journey::ShareNear(menu, first::kWinnerCards[i], kWinnerColours[i], 12), 0.8) << i;
  EXPECT_TRUE(journey::MatchesReference(menu, "menu_winners_title", first::kWinnersTitle, dir));

  // Stored: nobody signed in, and no coin spent or earned yet (the 499 are the starting ones).
  platform::SettingsStore store(dir / "data" / "settings.db");
  EXPECT_EQ(store.GetString("uid", ""), "");
  EXPECT_EQ(store.GetInt("score", -1), -1);
}

// ------------------------------------------------------------------ a story on the device

namespace story {
using journey::kIntroToMenu;
constexpr const char* kMyStories = "tap 750 600\n";      // "Mis historias" in the bottom bar
constexpr const char* kNewStory = "tap 1195 628\n";      // the yellow "+"
constexpr const char* kYes = "tap 790 460\n";            // "Sí" of "¿Querés crear tu primer historia?"
constexpr const char* kNameField = "tap 640 326\n";      // "Nombre de la historia"
constexpr const char* kNameDone = "tap 790 480\n";       // "Listo"
const Box kFirstCard{90, 215, 230, 150};                  // the first story of "Mis historias"
const Box kFirstCardName{110, 338, 180, 22};              // "El paseo" under its picture
constexpr const char* kFirstCardTap = "tap 200 290\n";    // opens it in the player
const Box kPlayerTitle{450, 30, 380, 60};
const Box kPlayerFigure{150, 220, 250, 270};              // clear of the player's side buttons
// The film maker.
constexpr const char* kAdd = "tap 581 646\n";            // the bottom menu's "+"
constexpr const char* kCharacters = "tap 756 646\n";
constexpr const char* kSecondCharacter = "tap 384 318\n";
constexpr const char* kFilmButton = "tap 697 646\n";     // the film panel
constexpr const char* kNewKeyframe = "tap 862 633\n";
constexpr const char* kPlay = "tap 302 633\n";
constexpr const char* kSave = "tap 1120 60\n";           // "Guardar"
const Box kSavedText{440, 150, 400, 44};                  // "Tu historia quedó guardada."
const Box kLeft{0, 200, 460, 280}, kMiddle{460, 200, 360, 280}, kRight{820, 200, 330, 280};  // where a figure stands
}  // namespace story

TEST_F(WindowJourney, ADeviceStoryWithTwoKeyframesAndAWalkIsSavedAndFoundInMisHistoriasAfterARestart) {
  UseSharedServer();
  if (HasFatalFailure()) return;
  using namespace story;
  const std::string first = std::string(kIntroToMenu) + kMyStories + "wait 1\n"
                            "screenshot " + Shot("mine_empty") + "\n" + kNewStory + "wait 1\n" + kYes +
                            "wait 1\n" + kNameField + "type El paseo\n" + kNameDone + "wait 2\n"
                            "screenshot " + Shot("empty") + "\n" +
                            kAdd + "wait 0.2\n" + kCharacters + "wait 0.2\n" + kSecondCharacter + "wait 0.3\n"
                            "drag 640 380 300 400 0.5\n"
                            "wait 2.2\n"
                            "screenshot " + Shot("keyframe1") + "\n" +
                            kFilmButton + "wait 0.2\n" + kNewKeyframe + "wait 0.2\n"
                            "drag 300 380 900 380 0.6\n"
                            "wait 2.2\n" +
                            kPlay + "wait 1.7\n"   // walking since 1.33 s into the first keyframe
                            "screenshot " + Shot("walking") + "\n"
                            "wait 2.6\n" +
                            kSave + "wait 1\n"
                            "screenshot " + Shot("saved") + "\n";
  ASSERT_EQ(Run("first", first), 0) << Log("first");

  // Stored on the device: one story of two keyframes under its name, with its thumbnail.
  std::string index, k0, k1;
  {
    platform::SettingsStore store(dir / "data" / "settings.db");
    index = store.GetString("Films_ids", "");
    const std::string id = index.substr(0, index.find('#'));
    EXPECT_EQ(index, id + "#0#El paseo#2|");
    k0 = store.GetString("FilmId_" + id + "_0", "");
    k1 = store.GetString("FilmId_" + id + "_1", "");
    EXPECT_NE(k0.find("|a|"), std::string::npos) << k0;
    EXPECT_NE(k1.find("|a|"), std::string::npos) << k1;
    EXPECT_NE(k0, k1);
    EXPECT_TRUE(fs::exists(dir / "data" / "Thumbs" / ("movie_thumb_" + id + ".png")));
  }
  // Drawn: the character stands on the left, then walks through the middle; the save is told.
  const engine::Image empty = Load("empty"), keyframe1 = Load("keyframe1"), walking = Load("walking"), saved = Load("saved");
  EXPECT_GT(journey::ShareChanged(empty, keyframe1, kLeft), 0.05);
  EXPECT_LT(journey::ShareChanged(empty, keyframe1, kRight), 0.01);
  EXPECT_GT(journey::ShareChanged(empty, walking, kMiddle), 0.05);
  EXPECT_TRUE(journey::MatchesReference(saved, "story_saved", kSavedText, dir));

  // A restart: the story is in "Mis historias" with its picture, and opens as it was.
  const std::string second = std::string(kIntroToMenu) + kMyStories + "wait 1\n"
                             "screenshot " + Shot("mine") + "\n" +
                             kFirstCardTap + "wait 2\n"
                             "screenshot " + Shot("reopened") + "\n";
  ASSERT_EQ(Run("second", second), 0) << Log("second");
  const engine::Image mine = Load("mine"), reopened = Load("reopened");
  EXPECT_TRUE(journey::MatchesReference(mine, "mine_title", Box{95, 140, 260, 50}, dir));
  EXPECT_GT(journey::ShareChanged(mine, Load("mine_empty"), kFirstCard), 0.2);
  EXPECT_TRUE(journey::MatchesReference(mine, "mine_card_name", kFirstCardName, dir));
  // The player: the story's name, the character where the first keyframe has it.
  EXPECT_TRUE(journey::MatchesReference(reopened, "player_title_el_paseo", kPlayerTitle, dir));
  EXPECT_GT(journey::ShareChanged(empty, reopened, kPlayerFigure), 0.05);
  EXPECT_LT(journey::ShareChanged(empty, reopened, kRight), 0.01);
  platform::SettingsStore store(dir / "data" / "settings.db");
  EXPECT_EQ(store.GetString("Films_ids", ""), index);
}

// ------------------------------------------------------------ registering with device stories

namespace accounts {
constexpr const char* kSideMenu = "tap 64 64\n";           // the hamburger, on the main menu and in the film maker
constexpr const char* kLater = "tap 735 435\n";            // "Más tarde"
constexpr const char* kSideRegister = "tap 210 500\n";     // its "REGISTRATE!"
constexpr const char* kUserName = "tap 680 160\n";
constexpr const char* kEmail = "tap 680 248\n";
constexpr const char* kPassword = "tap 680 336\n";
constexpr const char* kRegister = "tap 640 436\n";         // "¡Registrarme!"
const Box kCardPictures[] = {{104, 232, 188, 104}, {324, 232, 188, 104}, {544, 232, 188, 104}, {764, 232, 188, 104}};
constexpr engine::Rgba8 kSky{160, 218, 255, 255};          // the top of the stage's picture
}  // namespace accounts

// A story made in the film maker and left through the side menu: "Querés guardar tu historia?"
// yes, "¿Querés mandar tu historia al desafío?" later; the app saves it and shows "Mis historias".
std::string MakeStory(const std::string& name, bool first) {
  using namespace story;
  return std::string(kNewStory) + "wait 1\n" + (first ? std::string(kYes) + "wait 1\n" : std::string()) + kNameField +
         "type " + name + "\n" + kNameDone + "wait 2\n" + kAdd + "wait 0.2\n" + kCharacters + "wait 0.2\n" +
         kSecondCharacter + "wait 0.5\n" + accounts::kSideMenu + "wait 0.5\n" + kYes + "wait 0.5\n" +
         accounts::kLater + "wait 2\n";
}

TEST_F(WindowJourney, RegisteringWithThreeDeviceStoriesMovesThemToTheAccount) {
  UseSharedServer();
  if (HasFatalFailure()) return;
  using namespace accounts;
  const std::string email = "ventana-" + std::to_string(::getpid()) + "@historias.test";
  const std::string script = std::string(story::kIntroToMenu) + story::kMyStories + "wait 1\n" + MakeStory("Uno", true) +
                             MakeStory("Dos", false) + MakeStory("Tres", false) +
                             "screenshot " + Shot("device") + "\n" + kSideMenu + "wait 0.5\n" + kSideRegister +
                             "wait 1\n" + kUserName + "type Ventanera\n" + kEmail + "type " + email + "\n" + kPassword +
                             "type clave-de-ventana-1\n" + kRegister +
                             "wait 12\n" +  // the answer, the move of the stories, the popups gone
                             story::kMyStories + "wait 3\n"
                             "screenshot " + Shot("account") + "\n";
  ASSERT_EQ(Run("register", script), 0) << Log("register");

  // Stored: the account on the device, and the three stories under it on the server.
  platform::SettingsStore store(dir / "data" / "settings.db");
  EXPECT_EQ(store.GetString("email"), email);
  const std::string uid = store.GetString("uid"), token = store.GetString("token");
  ASSERT_FALSE(uid.empty());
  httplib::Client client(backend.host, backend.port);
  const std::string query = "/historias/mdata/-NhHistoriasPrivadas.json?orderBy=%22userID%22&equalTo=%22" + uid +
                            "%22&auth=" + token;
  const auto answer = client.Get(query.c_str());
  ASSERT_TRUE(answer);
  const nlohmann::json films = nlohmann::json::parse(answer->body, nullptr, false);
  ASSERT_TRUE(films.is_object()) << answer->body;
  std::set<std::string> names;
  for (const auto& [id, film] : films.items()) names.insert(film.value("name", ""));
  EXPECT_EQ(names, (std::set<std::string>{"Uno", "Dos", "Tres"})) << answer->body;

  // Drawn: three cards with their stories' pictures before and after (none left blank by the
  // move), and no fourth.
  const engine::Image device = Load("device"), account = Load("account");
  for (const engine::Image* shot : {&device, &account})
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(journey::ShareNear(*shot, kCardPictures[i], kSky, 40) > 0.2, i < 3) << (shot == &device ? "device " : "account ") << i;
}

// -------------------------------------------------------------------- browsing a challenge

namespace browse {
// A new account starts on the newest challenge, as every start does; its stories, by likes and
// by date.
constexpr const char* kChallenge = "-NiB2wCastillo00000D";
constexpr const char* kStories = "tap 530 600\n";         // "Historias" in the bottom bar
constexpr const char* kLatest = "tap 805 169\n";          // "Ver Últimas"
constexpr const char* kFirstStory = "tap 198 320\n";
constexpr const char* kLike = "tap 1130 190\n";           // "¡Me gusta!" in the player
const Box kCardPictures[] = {{112, 262, 172, 80}, {332, 262, 172, 80}, {552, 262, 172, 80}};
const Box kLikes{1010, 30, 240, 90};                      // the player's heart and count
const Box kListTitle{96, 140, 510, 80};                   // "Historias destacadas de:" and the challenge
struct Seeded {
  const char* id;
  const char* name;
  int likes;
  engine::Rgba8 colour;
};
// Keys in the order the stories came (the latest last); likes in another order. With pages of
// three, the oldest (the most liked) is among the best but not among the latest.
constexpr Seeded kSeeded[] = {{"-NjPlaya00000000000", "La más vieja", 9, {30, 160, 60, 255}},
                              {"-NjPlaya00000000001", "Castillos de arena", 5, {240, 70, 40, 255}},
                              {"-NjPlaya00000000002", "El cangrejo", 1, {40, 90, 230, 255}},
                              {"-NjPlaya00000000003", "Olas grandes", 3, {250, 200, 20, 255}}};
}  // namespace browse

// The project's seed with four stories of another child in the newest challenge.
nlohmann::json SeedWithStories() {
  nlohmann::json seed = ReadJson(std::string(HISTORIAS_ROOT) + "/server/seed.json");
  nlohmann::json& db = seed["database"];
  const std::string author = "AutoraDeLaPlaya0000001";
  db["usuarios"][author] = {{"username", "Autora"}, {"score", 10}};
  for (const auto& story : browse::kSeeded) {
    db["historias"]["mdata"][browse::kChallenge][story.id] = {
        {"name", story.name}, {"userID", author}, {"likes", story.likes}, {"speed", 1}, {"thumb", ThumbOf(story.colour)}};
    db["historias"][author][story.id] = nlohmann::json::array(
        {{{"bgID", 1}, {"all", {"0|0.5|1|0|0|1|False|o|objects/cat"}}}, {{"bgID", 2}, {"all", {"0|3|1|0|0|1|False|o|objects/cat"}}}});
  }
  return seed;
}

TEST_F(WindowJourney, BrowsingAChallengeByLikesAndByDateThenOpeningAndLikingAStory) {
  UsePrivateServer(SeedWithStories());
  if (HasFatalFailure()) return;
  nlohmann::json config = ReadJson(dir / "backend.json");
  config["paginationLimit"] = 3;
  std::ofstream(dir / "backend.json") << config.dump();
  using namespace accounts;
  using namespace browse;
  const std::string script = std::string(story::kIntroToMenu) + kSideMenu + "wait 0.5\n" + kSideRegister + "wait 1\n" +
                             kUserName + "type Lectora\n" + kEmail + "type lectora@historias.test\n" + kPassword +
                             "type clave-de-lectora-1\n" + kRegister + "wait 12\n" + kStories + "wait 3\n"
                             "screenshot " + Shot("by_likes") + "\n" + kLatest + "wait 3\n"
                             "screenshot " + Shot("by_date") + "\n" + kFirstStory + "wait 3\n"
                             "screenshot " + Shot("player") + "\n" + kLike + "wait 3\n"
                             "screenshot " + Shot("liked") + "\n";
  ASSERT_EQ(Run("browse", script), 0) << Log("browse");

  // Drawn: the three most liked, most liked first; the three latest, fewest likes first; the
  // player shows the story opened, and its count goes up by the like.
  const engine::Image byLikes = Load("by_likes"), byDate = Load("by_date"), player = Load("player"), liked = Load("liked");
  const int likesOrder[] = {0, 1, 3}, dateOrder[] = {2, 3, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(journey::ShareNear(byLikes, browse::kCardPictures[i], kSeeded[likesOrder[i]].colour, 12), 0.8) << "by likes, card " << i;
    EXPECT_GT(journey::ShareNear(byDate, browse::kCardPictures[i], kSeeded[dateOrder[i]].colour, 12), 0.8) << "by date, card " << i;
  }
  EXPECT_TRUE(journey::MatchesReference(byLikes, "list_title_best", kListTitle, dir));
  EXPECT_TRUE(journey::MatchesReference(byDate, "list_title_latest", kListTitle, dir));
  EXPECT_TRUE(journey::MatchesReference(player, "player_title_el_cangrejo", story::kPlayerTitle, dir));
  EXPECT_GT(journey::ShareChanged(player, liked, kLikes), 0.01);

  // Stored: the like on the story's count and in the reader's record.
  httplib::Client client(backend.host, backend.port);
  const auto likes = client.Get(("/historias/mdata/" + std::string(kChallenge) + "/" + kSeeded[2].id + "/likes.json").c_str());
  ASSERT_TRUE(likes);
  EXPECT_EQ(likes->body, "2");
  platform::SettingsStore store(dir / "data" / "settings.db");
  const std::string uid = store.GetString("uid");
  ASSERT_FALSE(uid.empty());
  const auto mine = client.Get(("/usuarios/" + uid + "/likes.json?auth=" + store.GetString("token")).c_str());
  ASSERT_TRUE(mine);
  EXPECT_NE(mine->body.find(kSeeded[2].id), std::string::npos) << mine->body;
}

// ------------------------------------------------------------------- favourites, twice

TEST_F(WindowJourney, FavouritesTwiceInARowShowTheOfficialLikesWithNoStuckOverlayAndNoFalseOps) {
  nlohmann::json seed = SeedWithStories();
  seed["database"]["usuarios"]["MirelOficialHistoriasCuenta1"]["likes"] = {{browse::kSeeded[1].id, true}, {browse::kSeeded[3].id, true}};  // a set
  UsePrivateServer(seed);
  if (HasFatalFailure()) return;
  constexpr const char* kFavourites = "tap 970 600\n";  // "Favoritas" in the bottom bar
  constexpr const char* kChallenge = "tap 310 600\n";   // "Desafío"
  const std::string script = std::string(story::kIntroToMenu) + kFavourites + "wait 3\n"
                             "screenshot " + Shot("first") + "\n" + kChallenge + "wait 1\n" + kFavourites + "wait 3\n"
                             "screenshot " + Shot("second") + "\n"
                             "wait 12\n"  // past the loading overlay's 10 s watchdog
                             "screenshot " + Shot("later") + "\n";
  ASSERT_EQ(Run("favourites", script), 0) << Log("favourites");
  const engine::Image first = Load("first"), second = Load("second"), later = Load("later");
  const Box panel{80, 200, 1120, 300};
  for (const engine::Image* shot : {&first, &second}) {
    EXPECT_GT(journey::ShareNear(*shot, panel, browse::kSeeded[1].colour, 12), 0.03);
    EXPECT_GT(journey::ShareNear(*shot, panel, browse::kSeeded[3].colour, 12), 0.03);
    EXPECT_LT(journey::ShareNear(*shot, panel, browse::kSeeded[0].colour, 12), 0.001);  // not liked by the official account
  }
  EXPECT_TRUE(journey::MatchesReference(second, "favourites_title", Box{92, 134, 510, 56}, dir));
  // The second visit lists the same stories once each, not twice.
  EXPECT_LT(journey::ShareChanged(first, second, panel), 0.005);
  // Nothing comes over the list later: no overlay left up, no "Ops!".
  EXPECT_LT(journey::ShareChanged(second, later, Box{0, 0, 1280, 720}), 0.005);
  EXPECT_EQ(Log("favourites").find("Ops!"), std::string::npos);
}

// ------------------------------------------------------------ the server gone during a save

// The film maker of a signed-in child whose server goes away with a story open, and comes back.
TEST_F(WindowJourney, TheServerGoneDuringASaveIsReportedTheStoryKeptAndSavedOnceItIsBack) {
  UsePrivateServer(ReadJson(std::string(HISTORIAS_ROOT) + "/server/seed.json"));
  if (HasFatalFailure()) return;
  using namespace accounts;
  using namespace story;
  journey::Child app;
  Start(app, "outage",
        std::string(kIntroToMenu) + kSideMenu + "wait 0.5\n" + kSideRegister + "wait 1\n" + kUserName +
            "type Sinred\n" + kEmail + "type sin-red@historias.test\n" + kPassword + "type clave-sin-red-1\n" +
            kRegister + "wait 12\n" + kMyStories + "wait 1\n" + kNewStory + "wait 1\n" + kYes + "wait 1\n" + kNameField +
            "type Sin red\n" + kNameDone + "wait 2\n" + kAdd + "wait 0.2\n" + kCharacters + "wait 0.2\n" +
            kSecondCharacter + "wait 2.5\n"
            "screenshot " + Shot("ready") + "\n"
            "waitclick 300\n" +  // the server goes
            kSave + "wait 3\n"
            "screenshot " + Shot("failed") + "\n"
            "wait 7\n"
            "screenshot " + Shot("kept") + "\n"
            "waitclick 300\n" +  // the server is back
            kSave + "wait 2\n"
            "screenshot " + Shot("saved") + "\n"
            "wait 3\n");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(journey::WaitForFile(Shot("ready"), app)) << Log("outage");
  server.Kill();
  ASSERT_TRUE(Click(640, 150));
  ASSERT_TRUE(journey::WaitForFile(Shot("kept"), app)) << Log("outage");
  RestartPrivateServer();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Click(640, 150));
  ASSERT_EQ(app.Wait(), 0) << Log("outage");

  // Drawn: the failure told (no "¡Listo!"), the story still on the stage, then saved.
  const engine::Image ready = Load("ready"), failed = Load("failed"), kept = Load("kept"), saved = Load("saved");
  EXPECT_TRUE(journey::MatchesReference(failed, "save_failed", Box{240, 150, 800, 44}, dir));
  EXPECT_LT(journey::ShareChanged(ready, kept, Box{0, 200, 1280, 300}), 0.01);
  EXPECT_TRUE(journey::MatchesReference(saved, "story_saved", kSavedText, dir));

  // Stored: the story once on the server, under the child.
  platform::SettingsStore store(dir / "data" / "settings.db");
  const std::string uid = store.GetString("uid"), token = store.GetString("token");
  ASSERT_FALSE(uid.empty());
  httplib::Client client(backend.host, backend.port);
  // A new account's stories go to the challenge it starts on, the oldest.
  const auto answer = client.Get(("/historias/mdata/" + std::string(browse::kChallenge) +
                                  ".json?orderBy=%22userID%22&equalTo=%22" + uid + "%22&auth=" + token).c_str());
  ASSERT_TRUE(answer);
  const nlohmann::json films = nlohmann::json::parse(answer->body, nullptr, false);
  ASSERT_TRUE(films.is_object()) << answer->body;
  ASSERT_EQ(films.size(), 1u) << answer->body;
  EXPECT_EQ(films.begin()->value("name", ""), "Sin red");
  EXPECT_FALSE(films.begin()->value("thumb", "").empty());
}

// ------------------------------------------------------------ challenge administration

namespace admin {
constexpr const char* kHaveAccount = "tap 430 658\n";      // "Ya tengo cuenta" under the form
constexpr const char* kLoginEmail = "tap 680 248\n";
constexpr const char* kLoginPassword = "tap 680 336\n";
constexpr const char* kLogin = "tap 640 436\n";            // "Ingresar"
constexpr const char* kSideChallenges = "tap 235 280\n";   // the side menu's "Desafíos"
constexpr const char* kAddChallenge = "tap 570 290\n";     // the list's first entry, for an administrator
constexpr const char* kEditTitle = "tap 948 290\n";        // the editor's pencils
constexpr const char* kEditVideo = "tap 948 380\n";
constexpr const char* kInputField = "tap 640 326\n";       // the text panel's field and "Listo"
constexpr const char* kInputDone = "tap 790 480\n";
constexpr const char* kSaveChallenge = "tap 500 495\n";    // "Guardar"
const Box kListHeader{120, 140, 420, 50};                  // "Desafíos (admin)" or "Desafíos"
const Box kFirstEntry{330, 266, 480, 48};                   // its words
}  // namespace admin

// Replaces what a text panel's field holds.
std::string Retype(const std::string& text) {
  std::string steps = admin::kInputField;
  for (int i = 0; i < 30; ++i) steps += "key Backspace\nkey Delete\n";
  return steps + "type " + text + "\n" + admin::kInputDone + "wait 0.5\n";
}

TEST_F(WindowJourney, TheAdministratorCreatesAChallengeAndAChildIsRefusedTheSame) {
  UsePrivateServer(ReadJson(std::string(HISTORIAS_ROOT) + "/server/seed.json"));
  if (HasFatalFailure()) return;
  const nlohmann::json passwords = ReadJson(dir / "server" / "seed-passwords.json");
  const std::string adminEmail = "admin@historias.local";
  ASSERT_TRUE(passwords.contains(adminEmail)) << passwords.dump();
  using namespace accounts;
  using namespace admin;
  const std::string adminScript =
      std::string(story::kIntroToMenu) + kSideMenu + "wait 0.5\n" + kSideRegister + "wait 1\n" + kHaveAccount +
      "wait 1\n" + kLoginEmail + "type " + adminEmail + "\n" + kLoginPassword + "type " +
      passwords[adminEmail].get<std::string>() + "\n" + kLogin + "wait 8\n" + kSideMenu + "wait 0.5\n" + kSideChallenges +
      "wait 2\n"
      "screenshot " + Shot("admin_list") + "\n" + kAddChallenge + "wait 1\n" + kEditTitle + "wait 0.5\n" +
      Retype("El bosque mágico") + kEditVideo + "wait 0.5\n" + Retype("Bosque12345") + "screenshot " + Shot("editor") +
      "\n" + kSaveChallenge + "wait 4\n"
      "screenshot " + Shot("admin_saved") + "\n";
  ASSERT_EQ(Run("admin", adminScript), 0) << Log("admin");

  // Stored: the new challenge on the server, with its video.
  httplib::Client client(backend.host, backend.port);
  const auto themes = client.Get("/temas.json");
  ASSERT_TRUE(themes);
  const nlohmann::json all = nlohmann::json::parse(themes->body, nullptr, false);
  ASSERT_TRUE(all.is_object()) << themes->body;
  int found = 0;
  for (const auto& [id, theme] : all.items())
    if (theme.value("name", "") == "El bosque mágico") {
      ++found;
      EXPECT_EQ(theme.value("videoId", ""), "Bosque12345");
    }
  EXPECT_EQ(found, 1) << themes->body;
  const engine::Image adminList = Load("admin_list");
  EXPECT_TRUE(journey::MatchesReference(adminList, "challenges_admin_header", kListHeader, dir));
  EXPECT_TRUE(journey::MatchesReference(adminList, "challenges_add_entry", kFirstEntry, dir));

  // A child: no entry to add one, and the server refuses the child's own try.
  fs::remove_all(dir / "data");
  const std::string childScript = std::string(story::kIntroToMenu) + kSideMenu + "wait 0.5\n" + kSideRegister +
                                  "wait 1\n" + kUserName + "type Nene\n" + kEmail + "type nene@historias.test\n" +
                                  kPassword + "type clave-del-nene-1\n" + kRegister + "wait 12\n" + kSideMenu +
                                  "wait 0.5\n" + kSideChallenges + "wait 2\n"
                                  "screenshot " + Shot("child_list") + "\n";
  ASSERT_EQ(Run("child", childScript), 0) << Log("child");
  const engine::Image childList = Load("child_list");
  EXPECT_FALSE(journey::LooksLike(childList, "challenges_admin_header", kListHeader));
  EXPECT_FALSE(journey::LooksLike(childList, "challenges_add_entry", kFirstEntry));
  EXPECT_TRUE(journey::MatchesReference(childList, "challenges_header", kListHeader, dir));
  platform::SettingsStore store(dir / "data" / "settings.db");
  const std::string token = store.GetString("token");
  ASSERT_FALSE(token.empty());
  const auto refused = client.Post(("/temas.json?auth=" + token).c_str(), R"({"name": "El desafío del nene", "videoId": ""})",
                                   "application/json");
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->status == 401 || refused->status == 403) << refused->status << " " << refused->body;
  const auto after = client.Get("/temas.json");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body.find("El desafío del nene"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Window, BothRenderers, ::testing::Values("gl", "software"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
