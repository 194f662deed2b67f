// Journeys of the real app in a real X window around the challenges: an administrator naming a
// challenge's winners from the challenge list (a child's app then starts on them, and the server
// refuses a child the same), and a story shared to one challenge edited while another is
// selected.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <string>

#include "platform/settings_store.h"

#include "window_journey.h"
#include "window_journey_fixture.h"

namespace {

namespace fs = std::filesystem;
using journey::Box;
using journey::WindowJourney;

// --------------------------------------------------------------- naming a challenge's winners

namespace winners {
constexpr const char* kChallenge = "-NiB2wCastillo00000D";  // the newest: its best stories win
constexpr const char* kSideChallenges = "tap 235 280\n";     // the side menu's "Desafíos"
constexpr const char* kEditNewest = "tap 1097 401\n";        // the pencil of the list's second entry
constexpr const char* kSaveChallenge = "tap 500 495\n";      // the editor's "Guardar"
const Box kNamed{240, 40, 800, 190};                         // "Hay 3 ganadores" and their ids
const Box kWinnersTitle{1078, 114, 156, 50};                 // "GANADORES!"
const Box kWinnerCards[] = {{1066, 172, 170, 76}, {1066, 282, 170, 76}, {1066, 392, 170, 76}};  // first place on top
const Box kListHeader{120, 140, 420, 50};                    // "Desafíos (admin)" or "Desafíos"
struct Seeded {
  int likes;
  engine::Rgba8 colour;
};
// In key order; the most liked three, most liked first, win.
constexpr Seeded kSeeded[] = {{5, {230, 30, 160, 255}}, {9, {250, 120, 20, 255}}, {1, {40, 90, 230, 255}}, {7, {20, 200, 230, 255}}};
std::string Author(int i) { return "AutorDelCastillo00000" + std::to_string(i); }
std::string Film(int i) { return "-NjCastillo00000000" + std::to_string(i); }
}  // namespace winners

// The project's seed with four stories of four children in the newest challenge.
nlohmann::json SeedWithFourStoriesInTheNewest() {
  nlohmann::json seed = journey::ProjectSeed();
  nlohmann::json& db = seed["database"];
  for (int i = 0; i < 4; ++i) {
    db["usuarios"][winners::Author(i)] = {{"username", "Autor" + std::to_string(i)}, {"score", 10}};
    db["historias"]["mdata"][winners::kChallenge][winners::Film(i)] = {{"name", "Castillo " + std::to_string(i)},
                                                                       {"userID", winners::Author(i)},
                                                                       {"likes", winners::kSeeded[i].likes},
                                                                       {"speed", 1},
                                                                       {"timestamp", 1712000000000 + i},
                                                                       {"thumb", journey::ThumbOf(winners::kSeeded[i].colour)}};
  }
  return seed;
}

TEST_F(WindowJourney, TheAdministratorNamesTheWinnersTheMenuShowsThemAndAChildIsRefusedTheSame) {
  UsePrivateServer(SeedWithFourStoriesInTheNewest());
  if (HasFatalFailure()) return;
  const nlohmann::json passwords = journey::ReadJson(dir / "server" / "seed-passwords.json");
  const std::string adminEmail = "admin@historias.local";
  ASSERT_TRUE(passwords.contains(adminEmail)) << passwords.dump();
  using namespace winners;
  // The list selects the newest challenge and lists its most liked stories; saving its editor
  // names the first three.
  const std::string adminScript = std::string(journey::kIntroToMenu) +
                                  journey::steps::SignIn(adminEmail, passwords[adminEmail].get<std::string>()) +
                                  journey::steps::kSideMenu + "wait 0.5\n" + kSideChallenges + "wait 2\n" + kEditNewest +
                                  "wait 1\n" + kSaveChallenge + "wait 1\n"
                                  "screenshot " + Shot("named") + "\n";
  ASSERT_EQ(Run("admin", adminScript), 0) << Log("admin");
  EXPECT_TRUE(journey::MatchesReference(Load("named"), "winners_named", kNamed, dir));

  // Stored: the three most liked, in order, as the challenge's winners.
  httplib::Client client(backend.host, backend.port);
  const std::string winnersPath = "/temas/" + std::string(kChallenge) + "/winners.json";
  const auto named = client.Get(winnersPath.c_str());
  ASSERT_TRUE(named);
  const nlohmann::json list = nlohmann::json::parse(named->body, nullptr, false);
  ASSERT_TRUE(list.is_array() && list.size() == 3) << named->body;
  const int order[] = {1, 3, 0};
  for (int place = 0; place < 3; ++place) {
    EXPECT_EQ(list[place].value("userID", ""), Author(order[place])) << place;
    EXPECT_EQ(list[place].value("filmID", ""), Film(order[place])) << place;
  }

  // A child's app starts on them: "GANADORES!" with the three in their places.
  fs::remove_all(dir / "data");
  const std::string childScript = std::string(journey::kIntroToMenu) + "screenshot " + Shot("menu") + "\n" +
                                  journey::steps::kSideMenu + "wait 0.5\n" + kSideChallenges + "wait 2\n"
                                  "screenshot " + Shot("child_list") + "\n";
  ASSERT_EQ(Run("child", childScript), 0) << Log("child");
  const engine::Image menu = Load("menu");
  EXPECT_TRUE(journey::MatchesReference(menu, "menu_winners_title_current", kWinnersTitle, dir));
  for (int place = 0; place < 3; ++place)
    EXPECT_GT(journey::ShareNear(menu, kWinnerCards[place], kSeeded[order[place]].colour, 12), 0.8) << place;
  // The child's list has no administration, and the server refuses the child's own naming.
  EXPECT_TRUE(journey::MatchesReference(Load("child_list"), "challenges_header", kListHeader, dir));
  const auto signUp = client.Post(("/www.googleapis.com/identitytoolkit/v3/relyingparty/signupNewUser?key=" + backend.apiKey).c_str(),
                                  R"({"email":"nena@historias.test","password":"clave-de-la-nena-1","returnSecureToken":true})",
                                  "application/json");
  ASSERT_TRUE(signUp);
  ASSERT_EQ(signUp->status, 200) << signUp->body;
  const std::string token = nlohmann::json::parse(signUp->body, nullptr, false).value("idToken", "");
  ASSERT_FALSE(token.empty());
  const nlohmann::json own = {{"winners", {{{"userID", Author(2)}, {"filmID", Film(2)}}}}};
  const auto refused = client.Patch(("/temas/" + std::string(kChallenge) + ".json?auth=" + token).c_str(), own.dump(),
                                    "application/json");
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->status == 401 || refused->status == 403) << refused->status << " " << refused->body;
  const auto after = client.Get(winnersPath.c_str());
  ASSERT_TRUE(after);
  EXPECT_EQ(nlohmann::json::parse(after->body, nullptr, false), list);
}

// ------------------------------------------------- a shared story edited under another challenge

namespace shared {
constexpr const char* kNewest = "-NiB2wCastillo00000D";    // where a new account starts
constexpr const char* kOther = "-Ni4kEspacio0000000C";
constexpr const char* kMyStories = "tap 750 600\n";         // "Mis historias" in the bottom bar
constexpr const char* kNewStory = "tap 1195 628\n";         // the yellow "+"
constexpr const char* kYes = "tap 790 460\n";               // "Sí" of a question
constexpr const char* kNameField = "tap 640 326\n";
constexpr const char* kNameDone = "tap 790 480\n";
constexpr const char* kAdd = "tap 581 646\n";               // the film maker's "+", its characters, one of them
constexpr const char* kCharacters = "tap 756 646\n";
constexpr const char* kCharacter = "tap 384 318\n";       // the story's first character
constexpr const char* kOtherCharacter = "tap 232 318\n";  // and the one the edit adds
constexpr const char* kShare = "tap 490 440\n";             // "¡Sí!" to "¿Querés mandar tu historia al desafío?"
constexpr const char* kSecondEntry = "tap 570 401\n";       // the challenge list's second entry: "Viaje al espacio"
constexpr const char* kCloseList = "tap 1128 176\n";
constexpr const char* kFirstCard = "tap 200 290\n";         // the first story of "Mis historias"
constexpr const char* kEdit = "tap 65 422\n";               // the player's way into the film maker
constexpr const char* kSave = "tap 1120 60\n";              // "Guardar"
const Box kSelected{128, 184, 340, 38};                     // the list's "Viaje al espacio" under its title
const Box kSavedText{440, 150, 400, 44};                    // "Tu historia quedó guardada."
}  // namespace shared

TEST_F(WindowJourney, AStorySharedToOneChallengeEditedWhileAnotherIsSelectedChangesOnlyItsOwnCopy) {
  UsePrivateServer(journey::ProjectSeed());
  if (HasFatalFailure()) return;
  using namespace shared;
  const std::string toTheList = std::string(journey::steps::kSideMenu) + "wait 0.5\n" + winners::kSideChallenges + "wait 2\n";
  journey::Child app;
  Start(app, "shared",
        std::string(journey::kIntroToMenu) + journey::steps::Register("Faro", "faro@historias.test", "clave-del-faro-1") +
            kMyStories + "wait 1\n" + kNewStory + "wait 1\n" + kYes + "wait 1\n" + kNameField + "type El faro\n" + kNameDone +
            "wait 2\n" + kAdd + "wait 0.2\n" + kCharacters + "wait 0.2\n" + kCharacter + "wait 0.5\n" +
            journey::steps::kSideMenu + "wait 0.5\n" + kYes + "wait 0.5\n" + kShare + "wait 3\n"
            "screenshot " + Shot("shared") + "\n"
            "waitclick 300\n" +  // the test reads what the challenge holds
            toTheList + kSecondEntry + "wait 2\n" + toTheList +
            "screenshot " + Shot("selected") + "\n" + kCloseList + "wait 1\n" + kMyStories + "wait 2\n" + kFirstCard +
            "wait 2\n" + kEdit + "wait 2\n" + kAdd + "wait 0.2\n" + kCharacters + "wait 0.2\n" + kOtherCharacter +
            "wait 1\n" + kSave + "wait 2\n"
            "screenshot " + Shot("saved") + "\n");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(journey::WaitForFile(Shot("shared"), app)) << Log("shared");
  platform::SettingsStore store(dir / "data" / "settings.db");
  const std::string uid = store.GetString("uid"), token = store.GetString("token");
  ASSERT_FALSE(uid.empty()) << Log("shared");
  httplib::Client client(backend.host, backend.port);
  auto storiesIn = [&](const std::string& challenge) {
    const auto answer = client.Get(("/historias/mdata/" + challenge + ".json?orderBy=%22userID%22&equalTo=%22" + uid +
                                    "%22&auth=" + token).c_str());
    return answer ? nlohmann::json::parse(answer->body, nullptr, false) : nlohmann::json();
  };
  const nlohmann::json before = storiesIn(kNewest);
  ASSERT_TRUE(before.is_object() && before.size() == 1) << before.dump();
  const std::string film = before.begin().key();
  ASSERT_TRUE(Click(640, 150));
  ASSERT_EQ(app.Wait(), 0) << Log("shared");

  // Drawn: the other challenge selected before the edit, and the edit saved.
  EXPECT_TRUE(journey::MatchesReference(Load("selected"), "challenges_selected_espacio", kSelected, dir));
  EXPECT_TRUE(journey::MatchesReference(Load("saved"), "story_saved", kSavedText, dir));

  // Stored: the edit in the shared copy, its picture new; nothing in the challenge selected.
  const nlohmann::json after = storiesIn(kNewest);
  ASSERT_TRUE(after.is_object() && after.size() == 1 && after.contains(film)) << after.dump();
  EXPECT_EQ(after[film].value("name", ""), "El faro");
  EXPECT_NE(after[film].value("thumb", ""), before[film].value("thumb", ""));
  const nlohmann::json other = storiesIn(kOther);
  EXPECT_TRUE(other.is_null() || (other.is_object() && other.empty())) << other.dump();
  // The story's keyframes carry the second character.
  const auto keyframes = client.Get(("/historias/" + uid + "/" + film + ".json?auth=" + token).c_str());
  ASSERT_TRUE(keyframes);
  const nlohmann::json frames = nlohmann::json::parse(keyframes->body, nullptr, false);
  ASSERT_TRUE(frames.is_array() && !frames.empty()) << keyframes->body;
  int avatars = 0;
  for (const auto& object : frames[0].value("all", nlohmann::json::array())) avatars += object.get<std::string>().find("|a|") != std::string::npos;
  EXPECT_EQ(avatars, 2) << keyframes->body;
}

}  // namespace
