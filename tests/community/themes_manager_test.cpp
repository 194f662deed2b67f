// The challenge list against the shared local server, and the winners' thumbnail answers.
#include "community/themes_manager.h"

#include "community_app.h"
#include "engine/image.h"
#include "platform/base64.h"

namespace community_test {
namespace {

// The size is the caller's choice so that tests can tell decoded pictures apart. The length is
// passed with the pointer because PNG data contains zero bytes, which would cut short a plain C
// string.
std::string PngBase64(int w, int h) {
  std::string error;
  const auto png = engine::Image(w, h, {200, 30, 30, 255}).EncodePng(&error);
  return platform::Base64Encode(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

TEST(WinnerThumb, OnlyAQuotedStrictBase64PngIsAPicture) {
  const std::string png = PngBase64(6, 4);
  struct Case {
    const char* what;
    std::string body;
    bool picture;
  };
  // Bodies are raw server answers, so the quotes belong to the data. "@@@@" has a valid length but
  // letters outside the alphabet, and the line break is the two characters backslash and n. Thirty
  // bytes keep the PNG signature but cut the header chunk, which ends at byte 33.
  const Case cases[] = {
      {"a quoted PNG", "\"" + png + "\"", true},
      {"a quoted PNG and a line end", "\"" + png + "\"\n", true},
      {"an absent node", "null", false},
      {"no quotes", png, false},
      {"one quote", "\"" + png, false},
      {"an empty string", "\"\"", false},
      {"not Base64", "\"@@@@\"", false},
      {"Base64 with a line break", "\"" + png.substr(0, 8) + "\\n" + png.substr(8) + "\"", false},
      {"Base64 of plain text", "\"" + platform::Base64Encode("hola, no soy una imagen") + "\"", false},
      {"a truncated PNG", "\"" + platform::Base64Encode(platform::Base64Decode(png)->substr(0, 30)) + "\"", false},
      {"an SVG picture", "\"" + platform::Base64Encode("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>") + "\"",
       false},
  };
  for (const Case& c : cases) {
    const auto image = ThemesManager::DecodeWinnerThumb(c.body);
    EXPECT_EQ(image.has_value(), c.picture) << c.what;
    if (image) {
      // Width and height differ in the sample, so swapped dimensions would show here.
      EXPECT_EQ(image->Width(), 6) << c.what;
    }
  }
}

class ThemesAgainstServer : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_test::RequireBackend(&env, &config);
    if (HasFatalFailure()) return;
  }
  backend_test::BackendEnv env;
  BackendConfig config;
};

TEST_F(ThemesAgainstServer, TheListComesNewestFirstWithTheNewestSelectedAndAnnounced) {
  int announced = 0;
  // Registered before the app is made, because the first load is announced while the app is being
  // constructed; a later listener would count zero.
  Listen<> listen(Events::OnThemesLoadedComplete, [&] { ++announced; });
  CommunityApp app(config);
  ASSERT_FALSE(app.themes->themes.empty());
  EXPECT_EQ(announced, 1);
  // The seeded challenges, whatever other tests add meanwhile, keep their relative order.
  std::vector<std::string> seeded;
  // Keeps the server's order and drops everything else, so a missing or misplaced seeded challenge
  // makes the comparison fail while additions by other tests do not.
  for (const auto& t : app.themes->themes)
    if (t->id == "-NiB2wCastillo00000D" || t->id == "-Ni4kEspacio0000000C" || t->id == "-NhQ3xPlaya00000000A" ||
        t->id == "-NhHistoriasPrivadas")
      seeded.push_back(t->id);
  EXPECT_EQ(seeded, (std::vector<std::string>{"-NiB2wCastillo00000D", "-Ni4kEspacio0000000C", "-NhQ3xPlaya00000000A",
                                              "-NhHistoriasPrivadas"}));
  EXPECT_EQ(app.themes->selectedTheme, app.themes->themes.front());
  EXPECT_EQ(app.themes->FindTheme("-Ni4kEspacio0000000C")->name, "Viaje al espacio");

  app.themes->SelectLastTheme_Local();
  // The oldest seeded challenge; never the default one, which holds everyone's unshared stories.
  EXPECT_EQ(app.themes->selectedTheme->id, "-NhQ3xPlaya00000000A");
  // An unknown id is no error: the selection falls back to the newest challenge.
  app.themes->SelectATheme("-NoSuchTheme");
  EXPECT_EQ(app.themes->selectedTheme, app.themes->themes.front());
  app.themes->SetDefaultTheme();
  EXPECT_EQ(app.themes->selectedTheme->id, config.defaultThemeId);
  app.themes->SelectATheme("-Ni4kEspacio0000000C");
  // Despite the similar name, this goes to the newest challenge, while SelectLastTheme_Local went
  // to the oldest one. Another challenge is selected first so that the move can be seen.
  app.themes->SelectLastTheme();
  EXPECT_EQ(app.themes->selectedTheme, app.themes->themes.front());

  // A reload replaces the list (and announces it again).
  app.themes->UpdateThemesFromServer();
  ASSERT_TRUE(app.Until([&] { return announced == 2; }, 30.0));
}

TEST_F(ThemesAgainstServer, TheLastWinnersAreThoseOfTheNewestChallengeThatHasThem) {
  CommunityApp app(config);
  auto theme = [](const std::string& id, bool winners) {
    auto t = std::make_shared<ThemesManager::Theme>();
    t->id = id;
    if (winners) t->winners = std::vector<ThemesManager::Winner>{{"u", "-f1"}, {"u", "-f2"}, {"u", "-f3"}};
    return t;
  };
  // Newest first: "-C" has no winners and is passed over, and "-B" is found before the older "-A".
  app.themes->themes = {theme("-C", false), theme("-B", true), theme("-A", true)};
  ASSERT_NE(app.themes->GetLastWinnersTheme(), nullptr);
  EXPECT_EQ(app.themes->GetLastWinnersTheme()->id, "-B");
  app.themes->themes = {theme("-C", false)};
  EXPECT_EQ(app.themes->GetLastWinnersTheme(), nullptr);

  // Thumbnails only accumulate; lookups take the first one stored.
  app.themes->OnGetWinnerThumb("-f1", "\"" + PngBase64(3, 3) + "\"");
  // The two pictures differ in size, so the width of 3 below shows that the first was returned,
  // although this one is stored as well.
  app.themes->OnGetWinnerThumb("-f1", "\"" + PngBase64(5, 5) + "\"");
  app.themes->OnGetWinnerThumb("-f2", "null");
  ASSERT_NE(app.themes->GetWinnerThumb("-f1"), nullptr);
  EXPECT_EQ(app.themes->GetWinnerThumb("-f1")->Width(), 3);
  EXPECT_EQ(app.themes->GetWinnerThumb("-f2"), nullptr);
  // Two entries for "-f1" and none for "-f2", whose null answer adds nothing.
  EXPECT_EQ(app.themes->winnerThumbs.size(), 2u);
}

}  // namespace
}  // namespace community_test

namespace community_test {
namespace {

// Uses the cache alone on a bare engine, with no app or server, and fills it five entries past
// each limit.
TEST(ResponseCacheBounds, TheOldestPagesAndFilmsGoFirst) {
  engine::Engine engine;
  auto* cache = engine.CreateNode("cache")->AddComponent<Cache>();
  const int extra = 5;
  for (int i = 0; i < static_cast<int>(Cache::kMaxPagesPerOrder) + extra; ++i) {
    // Division and remainder give every i its own pair of challenge and page: i = 4 is page 1 of
    // "-T1". The limit therefore counts pages across challenges, not per challenge.
    cache->AddToThemeFilmsDataToCache("-T" + std::to_string(i % 3), std::make_shared<ScenesData::FilmList>(),
                                      ShowType::BEST, i / 3);
    // Stored again on every pass under the same key, so it must take one place only, and being in
    // the other order it must not push out BEST pages.
    cache->AddToThemeFilmsDataToCache("-T0", std::make_shared<ScenesData::FilmList>(), ShowType::LAST, 0);  // one page, replaced
  }
  for (int i = 0; i < static_cast<int>(Cache::kMaxPagesPerOrder) + extra; ++i)
    EXPECT_EQ(cache->ThemeContainsPageId("-T" + std::to_string(i % 3), ShowType::BEST, i / 3), i >= extra) << i;
  // The page in the LAST order survives although far more BEST pages than the limit were added
  // around it.
  EXPECT_TRUE(cache->ThemeContainsPageId("-T0", ShowType::LAST, 0));

  std::vector<SceneData> film(1);
  // Every film has a new id, so five too many are added and the earliest must give way. The last
  // one has index kMaxFilms + 4, which is why one is subtracted below.
  for (size_t i = 0; i < Cache::kMaxFilms + extra; ++i) cache->AddToFilmCache("-F" + std::to_string(i), film);
  EXPECT_EQ(cache->filmsCache.size(), Cache::kMaxFilms);
  EXPECT_FALSE(cache->HasFilm("-F0"));
  EXPECT_TRUE(cache->HasFilm("-F" + std::to_string(Cache::kMaxFilms + extra - 1)));
}

}  // namespace
}  // namespace community_test
