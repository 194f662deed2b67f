// One journey through the real app binary, headless, against the shared local server: a child
// signs up in the app, makes a story in the film maker (a background, a character) and sends it
// to the challenge; another child signs up, finds it under "Últimas historias de:", opens it,
// likes it and sees the count. Asserted on the screenshots and on what the server stored.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../platform/shell_quote.h"
#include "community_app.h"
#include "engine/image.h"

namespace community_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStoryName = "Castillos de arena";
constexpr int kBeach = 1;  // the beach background's id, free for everyone

// The beach background's sea, which nothing else on the menus has.
bool Sea(engine::Rgba8 p) { return p.r < 140 && p.g > 165 && p.g < 215 && p.b > 205; }

// Where a block of sea is drawn inside the area (its centre): the story's thumbnail, or the
// story itself; none when there is none.
std::optional<engine::Vec2> FindThumbnail(const engine::Image& shot, int x0, int y0, int x1, int y1) {
  const int side = 12;
  for (int y = y0; y + side < std::min(y1, shot.Height()); y += 4)
    for (int x = x0; x + side < std::min(x1, shot.Width()); x += 4) {
      bool all = true;
      for (int dy = 0; all && dy < side; dy += 3)
        for (int dx = 0; all && dx < side; dx += 3) all = Sea(shot.GetPixel(x + dx, y + dy));
      if (all) return engine::Vec2{static_cast<float>(x + side / 2), static_cast<float>(y + side / 2)};
    }
  return std::nullopt;
}

// Where a new account starts: the newest challenge, as at every start (keys sort by creation).
std::string NewestChallenge(const backend_test::BackendEnv& env) {
  const platform::Json list = Get(env, "/temas");
  std::string newest;
  if (list.is_object())
    for (const auto& [id, record] : list.items()) newest = std::max(newest, id);
  return newest;
}

class Journey : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_test::RequireBackend(&env, &config);
    if (HasFatalFailure()) return;
    dir = fs::temp_directory_path() / ("historias_journey_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    backend_test::WriteAppBackendConfig(env, (dir / "backend.json").string());
  }
  // A failed journey keeps its screenshots and logs for a look.
  void TearDown() override {
    if (HasFailure())
      std::fprintf(stderr, "journey files kept in %s\n", dir.c_str());
    else
      fs::remove_all(dir);
  }

  // Runs the app on a script with the data folder of `who`; true when it exits 0.
  bool Run(const std::string& who, const std::string& script) {
    const fs::path file = dir / (who + ".txt");
    std::ofstream(file) << script;
    const auto q = platform_test::ShellQuote;
    const std::string cmd = q(APP_BINARY) + " --headless --scene Splash --config " + q((dir / "backend.json").string()) +
                            " --data-dir " + q((dir / who).string()) + " --script " + q(file.string()) + " >/dev/null 2>>" +
                            q((dir / "stderr.txt").string());
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
  }
  std::string Shot(const std::string& name) const { return (dir / (name + ".png")).string(); }
  std::optional<engine::Image> Load(const std::string& name) const { return engine::Image::DecodeFile(Shot(name)); }
  std::string Stderr() const { return ReadAll((dir / "stderr.txt").string()); }

  // The side menu's sign-up form, filled in and sent (from the splash, on a first start).
  static std::string SignUp(const std::string& name, const std::string& email, const std::string& password) {
    return "wait 2\n"
           "tap 640 360\n"  // the splash: on to the main menu
           "wait 2\n"
           "tap 64 64\n"    // the side menu
           "wait 1\n"
           "tap 210 500\n"  // REGISTRATE!
           "wait 2\n"
           "tap 680 160\ntype " + name + "\n"
           "tap 680 248\ntype " + email + "\n"
           "tap 680 336\ntype " + password + "\n"
           "tap 640 436\n"  // ¡Registrarme!
           // A wait also lets the server's answers arrive, however fast the frames run.
           "wait 20\n";
  }
  // The stored sign-in of `who`'s app.
  std::pair<std::string, std::string> Account(const std::string& who) const {
    platform::SettingsStore store(dir / who / "settings.db");
    return {store.GetString("uid"), store.GetString("token")};
  }

  backend_test::BackendEnv env;
  BackendConfig config;
  fs::path dir;
};

TEST_F(Journey, AStoryMadeInTheFilmMakerAndSentToTheChallengeIsFoundUnderTheLatestAndLikedFromAnotherAccount) {
  // The first child: signs up (landing on "Mis historias"), a new story named, the beach
  // background, a character, then the side menu's save: yes, and yes, to the challenge.
  const std::string author =
      SignUp("Autora", UniqueEmail("journey-author"), "clave-de-autora-1") +
      "tap 1040 162\n"            // Nueva historia
      "wait 1\n"
      "type " + std::string(kStoryName) + "\n"
      "tap 790 480\n"             // Listo: the film maker opens
      "wait 3\n"
      "tap 582 645\n"             // the film maker's menu
      "wait 0.5\n"
      "tap 524 645\n"             // Fondos
      "wait 0.5\n"
      "tap 536 470\n"             // the beach
      "wait 0.5\n"
      "tap 582 645\n"             // the menu again
      "wait 0.5\n"
      "tap 756 645\n"             // Personajes
      "wait 0.5\n"
      "tap 374 318\n"             // the second character
      "wait 2.5\n"                // the edit group hides again
      "screenshot " + Shot("made") + "\n"
      "tap 64 64\n"               // the side menu: "Querés guardar tu historia?"
      "wait 1\n"
      "tap 790 460\n"             // Sí
      "wait 1\n"
      "screenshot " + Shot("share") + "\n"
      "tap 520 435\n"             // ¡Sí!: to the challenge
      "wait 8\n"
      "screenshot " + Shot("mine") + "\n";
  ASSERT_TRUE(Run("author", author)) << Stderr();

  // Stored: the story under the challenge, by the author, with the beach and the character.
  const auto [authorUid, authorToken] = Account("author");
  ASSERT_FALSE(authorUid.empty());
  const std::string challenge = NewestChallenge(env);
  ASSERT_FALSE(challenge.empty());
  const platform::Json listed = Get(env, "/historias/mdata/" + challenge, authorToken);
  std::string filmId;
  if (listed.is_object())
    for (const auto& [id, record] : listed.items())
      if (record.is_object() && record.value("userID", "") == authorUid) {
        EXPECT_TRUE(filmId.empty()) << "one story, filed once";
        filmId = id;
        EXPECT_EQ(record.value("name", ""), kStoryName);
        EXPECT_EQ(record.value("likes", -1), 0);
        EXPECT_FALSE(record.value("thumb", "").empty());
      }
  ASSERT_FALSE(filmId.empty()) << "the story is not in the challenge";
  const platform::Json keyframes = Get(env, "/historias/" + authorUid + "/" + filmId);
  ASSERT_TRUE(keyframes.is_array() && keyframes.size() == 1) << keyframes.dump();
  EXPECT_EQ(keyframes[0].value("bgID", -1), kBeach);
  ASSERT_TRUE(keyframes[0].contains("all") && keyframes[0]["all"].size() == 1) << keyframes.dump();
  EXPECT_NE(keyframes[0]["all"][0].get<std::string>().find("|a|"), std::string::npos) << keyframes.dump();
  const platform::Json unshared = Get(env, "/historias/mdata/-NhHistoriasPrivadas/" + filmId, authorToken);
  EXPECT_TRUE(unshared.is_null()) << unshared.dump();
  // Drawn: the story among the author's own, with its thumbnail.
  auto mine = Load("mine");
  ASSERT_TRUE(mine.has_value());
  EXPECT_TRUE(FindThumbnail(*mine, 80, 200, 1200, 480).has_value()) << "the story is not among the author's stories";

  // The second child: signs up (a new account starts on the same challenge), the challenge's
  // stories, the latest ones: the story is the newest, the first card (the journey runs alone,
  // so no other story reaches the challenge meanwhile); it opens in the player, a like.
  const std::string reader = SignUp("Lectora", UniqueEmail("journey-reader"), "clave-de-lectora-1") +
                             "tap 530 610\n"   // Historias
                             "wait 8\n"
                             "tap 805 169\n"   // Ver Últimas
                             "wait 8\n"
                             "screenshot " + Shot("latest") + "\n"
                             "tap 198 320\n"   // the first story
                             "wait 8\n"
                             "screenshot " + Shot("player") + "\n"
                             "tap 1130 190\n"  // ¡Me gusta!
                             "wait 8\n"
                             "screenshot " + Shot("liked") + "\n"
                             "tap 403 633\n"   // play
                             "wait 1\n"
                             "screenshot " + Shot("playing") + "\n";
  ASSERT_TRUE(Run("reader", reader)) << Stderr();
  auto latest = Load("latest");
  ASSERT_TRUE(latest.has_value());
  const auto card = FindThumbnail(*latest, 80, 230, 1200, 470);
  ASSERT_TRUE(card.has_value()) << "the story's thumbnail is not among the latest stories";
  EXPECT_LT(std::abs(card->x - 198), 100);
  EXPECT_LT(std::abs(card->y - 310), 60);

  // Stored: the film's count on the server, and the reader's like in their record.
  const auto likes = Get(env, "/historias/mdata/" + challenge + "/" + filmId + "/likes");
  ASSERT_TRUE(likes.is_number()) << likes.dump();
  EXPECT_EQ(likes.get<int>(), 1);
  const auto [readerUid, readerToken] = Account("reader");
  ASSERT_FALSE(readerUid.empty());
  EXPECT_NE(readerUid, authorUid);
  EXPECT_TRUE(Get(env, "/usuarios/" + readerUid + "/likes", readerToken).contains(filmId));

  // Drawn: the player showed the story, the like button turned to its liked state and the
  // count beside the heart changed.
  auto before = Load("player"), after = Load("liked");
  ASSERT_TRUE(before && after);
  EXPECT_TRUE(FindThumbnail(*before, 0, 150, 1280, 500).has_value()) << "the player does not show the story";
  int changed = 0;
  for (int y = 150; y < 225; ++y)
    for (int x = 1010; x < 1250; ++x) changed += !(before->GetPixel(x, y) == after->GetPixel(x, y));
  EXPECT_GT(changed, 2000);
  int count = 0;  // "0" became "1"
  for (int y = 30; y < 120; ++y)
    for (int x = 1100; x < 1240; ++x) count += !(before->GetPixel(x, y) == after->GetPixel(x, y));
  EXPECT_GT(count, 30);
  // Playing: the close-up, without the title bar (its paper gone to the stage), the likes or
  // the buttons.
  auto playing = Load("playing");
  ASSERT_TRUE(playing.has_value());
  const engine::Rgba8 paper = after->GetPixel(350, 45);
  int uncovered = 0;
  for (int y = 30; y < 125; y += 2)
    for (int x = 330; x < 950; x += 2) uncovered += after->GetPixel(x, y) == paper && !(playing->GetPixel(x, y) == paper);
  EXPECT_GT(uncovered, 8000) << "the title bar still stands over the playing story";
  int kept = 0;  // "Exportar video", bottom right
  for (int y = 612; y < 668; y += 2)
    for (int x = 1020; x < 1250; x += 2) kept += after->GetPixel(x, y) == playing->GetPixel(x, y);
  EXPECT_LT(kept, 500) << "the export button still stands over the playing story";
}

}  // namespace
}  // namespace community_test
