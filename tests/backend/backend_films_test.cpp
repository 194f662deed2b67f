// Film keyframes, film metadata, challenge pages and the cache against the real local server.
#include <httplib.h>

#include "backend/cache.h"
#include "backend_test_app.h"
#include "likes_helper.h"

namespace backend_test {
namespace {

// Challenge ids that the tests pass as the theme. Films under the private one are listed only for
// their owner.
constexpr const char* kBeach = "-NhQ3xPlaya00000000A";
constexpr const char* kPets = "-NhZ7mMascotas00000B";
constexpr const char* kSpace = "-Ni4kEspacio0000000C";
constexpr const char* kPrivate = "-NhHistoriasPrivadas";

// Each test gets a newly signed-up author and an app with a `Cache` attached, so films saved
// through the helpers belong to `uid`.
class BackendFilms : public ::testing::Test {
 protected:
  void SetUp() override {
    BackendConfig config;
    RequireBackend(&env, &config);
    // A fatal failure inside `RequireBackend` returns only from that function. Without this check
    // the set-up would go on and build an app on an unfilled configuration.
    if (HasFatalFailure()) return;
    app = std::make_unique<TestApp>(config);
    cache = app->node->AddComponent<Cache>();
    // The cache is added by the fixture and has to be connected to the app's data by hand.
    app->data->cache = cache;
    int ok = 0;
    Listen<bool> listen(Events::OnSignUp, [&](bool v) { ok += v; });
    static int n = 0;
    app->client->SignUpUserEmail("Autora", "films-" + std::to_string(::getpid()) + "-" + std::to_string(n++) +
                                               "@historias.test", "clave-de-peliculas");
    ASSERT_TRUE(app->Until([&] { return ok == 1; }));
    app->Settle();
    uid = app->user->userDataInDatabase.uid;
  }

  // Makes keyframes that differ from one another, so that lost or swapped ones are noticed.
  // `Film(3)` has backgrounds 3, 4 and 5 and holds 1, 2 and 1 object lines, as odd indexes get a
  // second one.
  static std::vector<SceneData> Film(int keyframes) {
    std::vector<SceneData> film(keyframes);
    for (int i = 0; i < keyframes; ++i) {
      film[i].bgID = i + 3;
      // Comes before the first `push_back`, because `all` is reached through a pointer that must
      // be set up first.
      film[i].Init();
      film[i].all->push_back("objects/cat|1.5|-2|0|False|1|0|o|" + std::to_string(i));
      if (i % 2) film[i].all->push_back("0*0*g*hair:1:0*ex_1*|0|0|0|True|1|0|a|0");
    }
    return film;
  }

  // Returns the id given by the server. A refusal leaves `id` empty, so the wait runs out, the
  // test is marked as failed and the caller gets an empty string.
  std::string SaveFilm(const std::vector<SceneData>& film) {
    std::string id;
    app->client->SaveFilmToServer(film, [&](bool ok, const std::string& filmId) {
      if (ok) id = filmId;
    });
    EXPECT_TRUE(app->Until([&] { return !id.empty(); }));
    return id;
  }

  // Leaves `likes` unset in the record it sends; likes are given separately with `GiveLikes`.
  void SaveMeta(const std::string& theme, const std::string& film, const std::string& name, int speed = 1) {
    ScenesData::ServerFilmData fd;
    fd.thumb = "iVBORw0KGgo=";
    fd.name = name;
    fd.userID = uid;
    fd.speed = speed;
    app->client->SaveFilmDataToServer(theme, film, fd);
    app->Settle();
  }

  BackendEnv env;
  std::unique_ptr<TestApp> app;
  Cache* cache = nullptr;
  std::string uid;
};

TEST_F(BackendFilms, KeyframesRoundTripAndUpdateAndDelete) {
  const auto film = Film(3);
  const std::string id = SaveFilm(film);
  ASSERT_FALSE(id.empty());
  ScenesData::FilmData fd;
  fd.id = id;
  fd.themeId = kBeach;
  // An optional keeps "no answer yet" apart from a film that loaded with no keyframes.
  std::optional<std::vector<SceneData>> loaded;
  app->client->LoadFilmFromServer(fd, [&](bool ok, const std::vector<SceneData>* scenes) {
    if (ok && scenes) loaded = *scenes;
  });
  ASSERT_TRUE(app->Until([&] { return loaded.has_value(); }));
  ASSERT_EQ(loaded->size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*loaded)[i].bgID, film[i].bgID);
    EXPECT_EQ((*loaded)[i].all, film[i].all);
  }

  bool updated = false;
  app->client->UpdateFilmToServer(id, Film(1), [&](bool ok, const std::string&) { updated = ok; });
  ASSERT_TRUE(app->Until([&] { return updated; }));
  // Stores metadata as well, so that the deletion has both the keyframes and the challenge record
  // to remove.
  SaveMeta(kBeach, id, "Playa");
  std::string deleted;
  app->client->DeleteFilm(fd, [&](const std::string& gone) { deleted = gone; });
  ASSERT_TRUE(app->Until([&] { return deleted == id; }));
  app->Settle();
  bool failed = false;
  app->client->LoadFilmFromServer(fd, [&](bool ok, const std::vector<SceneData>*) { failed = !ok; });
  ASSERT_TRUE(app->Until([&] { return failed; }));  // "null" now: the keyframes are gone
  // -1 stands for "not answered". A list sets its size and the other callback sets 0, so either
  // kind of answer ends the wait.
  int records = -1;
  app->client->LoadUserFilmDataFromServer(kBeach, [&](const auto& r, const std::string&) { records = int(r.size()); },
                                          [&] { records = 0; });
  ASSERT_TRUE(app->Until([&] { return records >= 0; }));
  EXPECT_EQ(records, 0);  // the metadata went with it
}

TEST_F(BackendFilms, ReSavingKeepsTheLikes) {
  const std::string id = SaveFilm(Film(1));
  SaveMeta(kPets, id, "Perro volador");
  ASSERT_TRUE(GiveLikes(env, kPets, id, 2));
  // The second save changes the name and speed of the same film. The two likes must survive it, so
  // saving metadata may not put a fresh count over the stored one.
  SaveMeta(kPets, id, "Perro volador, otra vez", 2);
  int likes = -1;
  app->client->UpdateLikeFilmDataFromServer(kPets, id, [&](int n) { likes = n; });
  ASSERT_TRUE(app->Until([&] { return likes >= 0; }));
  EXPECT_EQ(likes, 2);
  std::optional<ScenesData::ServerFilmData> record;
  app->client->LoadMirelLikedFilmDataFromServer({kPets}, 0, id, [&](const std::string&, const auto& fd, const std::string&) {
    record = fd;
  });
  ASSERT_TRUE(app->Until([&] { return record.has_value(); }));
  EXPECT_EQ(record->name, "Perro volador, otra vez");
  EXPECT_EQ(record->speed, 2);
}

TEST_F(BackendFilms, OfficialLikesAreSearchedChallengeByChallenge) {
  const std::string id = SaveFilm(Film(1));
  SaveMeta(kSpace, id, "Cohete");
  std::vector<std::string> found;
  const size_t before = app->client->Http().PendingCount();
  // The film is in the third challenge, so the search has to pass through the first two before it
  // can report a result.
  app->client->LoadMirelLikedFilmDataFromServer({kBeach, kPets, kSpace}, 0, id,
                                                [&](const std::string& filmId, const auto&, const std::string& theme) {
                                                  found.push_back(filmId + "@" + theme);
                                                });
  EXPECT_EQ(app->client->Http().PendingCount(), before + 1);  // one challenge at a time
  ASSERT_TRUE(app->Until([&] { return !found.empty(); }));
  app->Settle();
  EXPECT_EQ(found, (std::vector<std::string>{id + "@" + kSpace}));

  int calls = 0;
  // A film found in none of the challenges ends the search without a callback, so a caller cannot
  // wait for one.
  app->client->LoadMirelLikedFilmDataFromServer({kBeach, kPets}, 0, "-NoSuchFilm", [&](auto&&...) { ++calls; });
  // Start index 1 is already past the end of a one-item list, so there is nothing to search even
  // though the film exists.
  app->client->LoadMirelLikedFilmDataFromServer({kBeach}, 1, id, [&](auto&&...) { ++calls; });
  app->Settle();
  EXPECT_EQ(calls, 0);
}

TEST_F(BackendFilms, ChallengePagesFollowTheLikesBoundary) {
  // A theme of our own so other tests' films do not join the pages.
  const std::string theme = "-PagesTheme" + std::to_string(::getpid());
  std::vector<std::pair<std::string, int>> films;
  // Two films share 5 likes so that a page boundary falls on equal values.
  for (int likes : {0, 3, 5, 5, 8}) {
    const std::string id = SaveFilm(Film(1));
    SaveMeta(theme, id, "likes " + std::to_string(likes));
    ASSERT_TRUE(GiveLikes(env, theme, id, likes));
    films.emplace_back(id, likes);
  }
  app->Settle();
  std::vector<int> page;
  bool done = false;
  // Null records mean that nothing matched and leave `page` empty. `done` is set in both cases,
  // because an empty page is a valid answer.
  auto collect = [&](const FirebaseAuthManager::FilmRecords* records, const std::string&, auto, int) {
    page.clear();
    if (records) for (const auto& [id, fd] : *records) page.push_back(fd.likes);
    done = true;
  };
  // `last` is the number of likes at which the previous page stopped. BEST continues below it, so
  // 5 leaves 0 and 3; LAST continues above it, so 3 leaves 5, 5 and 8. A later page without that
  // number comes back empty.
  struct Case { FirebaseAuthManager::ShowType type; int pageId; std::optional<int> last; std::vector<int> likes; };
  const Case cases[] = {
      {FirebaseAuthManager::ShowType::BEST, 0, std::nullopt, {0, 3, 5, 5, 8}},
      {FirebaseAuthManager::ShowType::BEST, 1, 5, {0, 3}},  // films with exactly 5 are not asked for again
      {FirebaseAuthManager::ShowType::LAST, 1, 3, {5, 5, 8}},
      {FirebaseAuthManager::ShowType::BEST, 1, std::nullopt, {}},  // nothing to continue from
  };
  for (const Case& c : cases) {
    done = false;
    app->client->LoadThemeFilmDataFromServer(theme, c.type, collect, c.pageId, c.last, 25);
    ASSERT_TRUE(app->Until([&] { return done; }));
    EXPECT_EQ(page, c.likes) << "page " << c.pageId << " after " << c.last.value_or(-1);
  }
}

TEST_F(BackendFilms, PrivateThemeListsOnlyTheOwnersFilms) {
  const std::string id = SaveFilm(Film(1));
  SaveMeta(kPrivate, id, "Secreta");
  std::vector<std::string> mine;
  bool done = false;
  app->client->LoadUserFilmDataFromServer(kPrivate, [&](const auto& records, const std::string&) {
    for (const auto& [filmId, fd] : records) mine.push_back(filmId);
    done = true;
  });
  ASSERT_TRUE(app->Until([&] { return done; }));
  // The list must hold exactly this film, so films saved privately by other accounts would make
  // the comparison fail.
  EXPECT_EQ(mine, (std::vector<std::string>{id}));
  // The challenge-page query, without a token, is refused for the private theme.
  bool answered = false, failedEmpty = false;
  app->client->LoadThemeFilmDataFromServer(kPrivate, FirebaseAuthManager::ShowType::LAST,
                                           [&](const auto* records, auto&&...) {
                                             answered = true;
                                             // A failure answers an empty list ("nothing matched" is null).
                                             failedEmpty = records && records->empty();
                                           },
                                           0, std::nullopt, 25);
  ASSERT_TRUE(app->Until([&] { return answered; }));
  EXPECT_TRUE(failedEmpty);
}

TEST(CacheTest, FilmsAreCopiesBothWays) {
  engine::Engine engine;
  auto* cache = engine.CreateNode("cache")->AddComponent<Cache>();
  std::vector<SceneData> film(2);
  film[0].bgID = 1;
  film[0].Init();
  film[0].all->push_back("line");
  cache->AddToFilmCache("f", film);
  // `all` is a pointer, so a shallow copy in the cache would share its lines with this film and
  // the size checked at the end would be 2.
  film[0].all->push_back("edited after caching");
  auto copy = cache->GetCacheFilmData("f");
  // Changes the returned copy only; the next read must still give background 1.
  copy[0].bgID = 99;
  const auto again = cache->GetCacheFilmData("f");
  EXPECT_EQ(again[0].bgID, 1);
  EXPECT_EQ(again[0].all->size(), 1u);
}

TEST(CacheTest, PagesByThemeTypeAndId) {
  engine::Engine engine;
  auto* cache = engine.CreateNode("cache")->AddComponent<Cache>();
  auto page0 = std::make_shared<ScenesData::FilmList>(1);
  auto page1 = std::make_shared<ScenesData::FilmList>(2);
  auto page1b = std::make_shared<ScenesData::FilmList>(3);
  cache->AddToThemeFilmsDataToCache("t", page0, Cache::ShowType::BEST, 0);
  cache->AddToThemeFilmsDataToCache("t", page1, Cache::ShowType::BEST, 1);
  // Both pages of theme "t" go into one entry for the theme and do not create a second one.
  ASSERT_EQ(cache->bestThemesFilmsDataCache.size(), 1u);
  EXPECT_EQ(cache->bestThemesFilmsDataCache[0].filmsDataPage.size(), 2u);
  // Adding a page number that is already cached replaces the earlier list, and the lookup below
  // must return the new one.
  cache->AddToThemeFilmsDataToCache("t", page1b, Cache::ShowType::BEST, 1);
  EXPECT_EQ(cache->GetThemeFilmData("t", Cache::ShowType::BEST, 1), page1b);  // the same list object
  // BEST and LAST are kept apart, so caching a page under one does not make it available under the
  // other.
  EXPECT_FALSE(cache->ThemeContainsPageId("t", Cache::ShowType::LAST, 0));
  cache->ClearThemesCache();
  EXPECT_FALSE(cache->ThemeContainsPageId("t", Cache::ShowType::BEST, 0));
}

TEST_F(BackendFilms, UserNamesAreFetchedOnceThenServedFromMemory) {
  int raised = 0, direct = 0;
  std::string name;
  Listen<const std::string&> listen(Events::OnGetUserName, [&](const std::string& n) { ++raised; name = n; });
  // A name that is not cached yet is delivered through the event, and the callback passed here is
  // not called.
  cache->GetUserName(uid, [&](const std::string&) { ++direct; });
  ASSERT_TRUE(app->Until([&] { return raised == 1; }));
  EXPECT_EQ(name, "Autora");
  EXPECT_EQ(direct, 0);
  // The name is now in memory, so the callback runs before the call returns and the event is not
  // raised again.
  cache->GetUserName(uid, [&](const std::string& n) { ++direct; name = n + "!"; });
  EXPECT_EQ(direct, 1);
  EXPECT_EQ(name, "Autora!");
  EXPECT_EQ(raised, 1);
}

}  // namespace
}  // namespace backend_test
