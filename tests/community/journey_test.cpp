// One journey through the real app binary, headless, against the shared local server: a child's
// story is submitted to a challenge; another child signs up in the app, finds it under
// "Últimas historias de:", opens it and likes it; the count is stored and shown.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "community/themes_manager.h"
#include "community_app.h"
#include "engine/image.h"

namespace community_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOldestChallenge = "-NhQ3xPlaya00000000A";  // where a signed-in child starts
constexpr engine::Rgba8 kMagenta{255, 0, 255, 255};

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Where a block of the story's thumbnail colour is drawn (its centre); none when it is not.
std::optional<engine::Vec2> FindThumbnail(const engine::Image& shot) {
  const int side = 24;
  for (int y = 0; y + side < shot.Height(); y += 8)
    for (int x = 0; x + side < shot.Width(); x += 8) {
      bool all = true;
      for (int dy = 0; all && dy < side; dy += 4)
        for (int dx = 0; all && dx < side; dx += 4) {
          const engine::Rgba8 p = shot.GetPixel(x + dx, y + dy);
          all = p.r > 230 && p.g < 30 && p.b > 230;
        }
      if (all) return engine::Vec2{static_cast<float>(x + side / 2), static_cast<float>(y + side / 2)};
    }
  return std::nullopt;
}

class Journey : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_test::RequireBackend(&env, &config);
    if (HasFatalFailure()) return;
    dir = fs::temp_directory_path() / ("historias_journey_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    platform::Json c = platform::Json::object();
    c["databaseURL"] = config.databaseURL;
    c["AuthKey"] = config.AuthKey;
    c["accountBase"] = config.accountBase;
    c["accountsBase"] = config.accountsBase;
    c["tokenBase"] = config.tokenBase;
    c["adminIds"] = config.adminIds;
    c["mirelAccountId"] = config.mirelAccountId;
    c["defaultThemeId"] = config.defaultThemeId;
    c["paginationLimit"] = 10;
    std::ofstream(dir / "backend.json") << platform::ToJsonText(c);
  }
  // A failed journey keeps its screenshots and logs for a look.
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  // Runs the app on a script; true when it exits 0.
  bool Run(const std::string& script) {
    std::ofstream(dir / "script.txt") << script;
    const std::string cmd = Quote(APP_BINARY) + " --headless --scene Splash --config " + Quote((dir / "backend.json").string()) +
                            " --data-dir " + Quote((dir / "app").string()) + " --script " +
                            Quote((dir / "script.txt").string()) + " >/dev/null 2>" + Quote((dir / "stderr.txt").string());
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
  }
  std::optional<engine::Image> Shot(const std::string& name) {
    return engine::Image::DecodeFile((dir / name).string());
  }

  backend_test::BackendEnv env;
  BackendConfig config;
  fs::path dir;
};

TEST_F(Journey, AStorySubmittedToAChallengeIsFoundUnderTheLatestAndLikedFromAnotherAccount) {
  // The first child makes a story (a magenta first keyframe) and saves it to the challenge.
  std::string filmId;
  {
    CommunityApp author(config);
    ASSERT_TRUE(author.SignUp("journey-author", "Autora"));
    author.themes->SelectATheme(kOldestChallenge);
    ASSERT_EQ(author.themes->selectedTheme->id, kOldestChallenge);
    author.MakeFilm("La historia rosa", 2);
    author.films->currentFilmData->thumb = engine::Texture::FromImage(engine::Image(32, 18, kMagenta));
    ASSERT_TRUE(author.Save());
    filmId = author.films->currentFDataID;
  }

  // The second child, in the app: sign up from the side menu (a new account starts on the oldest
  // challenge), the challenge's stories, the latest ones, the story (the only one of that
  // challenge, so the first card), a like.
  const std::string email = UniqueEmail("journey-reader");
  const std::string script =
      "wait 2\n"
      "tap 640 360\n"                 // the splash: on to the main menu
      "wait 2\n"
      "tap 64 64\n"                   // the side menu
      "wait 1\n"
      "tap 210 500\n"                 // REGISTRATE!
      "wait 2\n"
      "tap 680 160\ntype Lectora\n"  // user name
      "tap 680 248\ntype " + email + "\n"
      "tap 680 336\ntype clave-de-lectora-1\n"
      "tap 640 436\n"                 // ¡Registrarme!
      // A wait also lets the server's answers arrive, however fast the frames run.
      "wait 20\n"
      "tap 530 610\n"                 // Historias
      "wait 8\n"
      "screenshot " + (dir / "featured.png").string() + "\n"
      "tap 805 169\n"                 // Ver Últimas
      "wait 8\n"
      "screenshot " + (dir / "latest.png").string() + "\n"
      "tap 198 320\n"                 // the first story
      "wait 8\n"
      "screenshot " + (dir / "player.png").string() + "\n"
      "tap 1130 190\n"                // ¡Me gusta!
      "wait 8\n"
      "screenshot " + (dir / "liked.png").string() + "\n";
  ASSERT_TRUE(Run(script)) << std::ifstream(dir / "stderr.txt").rdbuf();
  auto latest = Shot("latest.png");
  ASSERT_TRUE(latest.has_value());
  const auto card = FindThumbnail(*latest);
  ASSERT_TRUE(card.has_value()) << "the story's thumbnail is not among the latest stories";
  EXPECT_LT(std::abs(card->x - 198), 100);
  EXPECT_LT(std::abs(card->y - 310), 60);
  // Stored: the film's count on the server, and the reader's like in their record.
  const auto likes = Get(env, "/historias/mdata/" + std::string(kOldestChallenge) + "/" + filmId + "/likes");
  ASSERT_TRUE(likes.is_number()) << likes.dump();
  EXPECT_EQ(likes.get<int>(), 1);
  platform::SettingsStore store(dir / "app" / "settings.db");
  const std::string uid = store.GetString("uid");
  ASSERT_FALSE(uid.empty());
  EXPECT_TRUE(Get(env, "/usuarios/" + uid + "/likes", store.GetString("token")).contains(filmId));

  // Drawn: the player showed the story, and the like button turned to its liked state.
  auto before = Shot("player.png"), after = Shot("liked.png");
  ASSERT_TRUE(before && after);
  int changed = 0;
  for (int y = 150; y < 225; ++y)
    for (int x = 1010; x < 1250; ++x) changed += !(before->GetPixel(x, y) == after->GetPixel(x, y));
  EXPECT_GT(changed, 2000);
  int count = 0;  // the like count beside the heart: "0" became "1"
  for (int y = 30; y < 120; ++y)
    for (int x = 1100; x < 1240; ++x) count += !(before->GetPixel(x, y) == after->GetPixel(x, y));
  EXPECT_GT(count, 30);
}

}  // namespace
}  // namespace community_test
