/*
 * Joins the film store to the rest of the app: requests go to the backend client, loaded films and
 * pages to the response cache, and theme questions to the challenge manager. The managers are
 * fetched through Data at the moment of each call, so one that is set later is picked up. When one
 * is missing, queries fall back to an empty or default value and requests with a callback report
 * failure. Those failures go through Later(), so the caller can finish its own work before its
 * callback runs.
 */
#include "community/films_cloud.h"

#include "app/data.h"
#include "backend/admin_data.h"
#include "backend/backend_client.h"
#include "backend/cache.h"
#include "backend/user_data.h"
#include "community/themes_manager.h"
#include "platform/log.h"

namespace {

Data* App() { return Data::Instance(); }
FirebaseAuthManager* Client() { return App() ? App()->firebaseAuthManager : nullptr; }
Cache* Responses() { return App() ? App()->cache : nullptr; }
ThemesManager* Themes() { return App() ? App()->themesManager : nullptr; }

// Callers are answered later, never from inside their own call.
template <class F>
void Later(engine::Component* c, F fn) {
  c->Invoke(std::move(fn), 0.0);
}

}  // namespace

bool FilmsCloud::IsLogged() const { return App() && App()->userData && App()->userData->IsLogged(); }

// Empty when signed out and also when there is no user data, so the two cannot be told apart here.
std::string FilmsCloud::Uid() const {
  return App() && App()->userData ? App()->userData->userDataInDatabase.uid : std::string();
}

// Null entries are skipped, so a position in this list can differ from the position in the
// manager's own list.
std::vector<std::string> FilmsCloud::ThemeIds() const {
  std::vector<std::string> ids;
  if (ThemesManager* t = Themes())
    for (const auto& theme : t->themes)
      if (theme) ids.push_back(theme->id);
  return ids;
}

std::string FilmsCloud::SelectedThemeId() const {
  ThemesManager* t = Themes();
  return t && t->selectedTheme ? t->selectedTheme->id : std::string();
}

void FilmsCloud::SelectATheme(const std::string& themeId) {
  if (ThemesManager* t = Themes()) t->SelectATheme(themeId);
}

void FilmsCloud::SetDefaultTheme() {
  if (ThemesManager* t = Themes()) t->SetDefaultTheme();
}

ShowType FilmsCloud::CurrentShowType() const {
  ThemesManager* t = Themes();
  return t ? t->showType : ShowType::BEST;
}

// Held to at least 1, so a limit of 0 or below still asks for one film; 25 serves when there is no
// manager.
int FilmsCloud::PaginationLimit() const {
  ThemesManager* t = Themes();
  return t ? std::max(1, t->paginationLimit) : 25;
}

std::vector<std::string> FilmsCloud::MirelLikes() const {
  return App() && App()->adminData ? App()->adminData->mirelLikes : std::vector<std::string>{};
}

// `done` must be callable, because the path without a client calls it untested. The same holds for
// the other requests that take callbacks.
void FilmsCloud::SaveFilm(const std::vector<SceneData>& scenes, std::function<void(bool, const std::string&)> done) {
  FirebaseAuthManager* client = Client();
  if (!client) {
    Later(this, [done] { done(false, ""); });
    return;
  }
  client->SaveFilmToServer(scenes, done);
}

void FilmsCloud::UpdateFilm(const std::string& id, const std::vector<SceneData>& scenes,
                            std::function<void(bool, const std::string&)> done) {
  FirebaseAuthManager* client = Client();
  if (!client) {
    Later(this, [done] { done(false, ""); });
    return;
  }
  client->UpdateFilmToServer(id, scenes, done);
}

void FilmsCloud::LoadFilm(const ScenesData::FilmData& film,
                          std::function<void(bool, const std::vector<SceneData>*)> done) {
  FirebaseAuthManager* client = Client();
  if (!client) {
    Later(this, [done] { done(false, nullptr); });
    return;
  }
  client->LoadFilmFromServer(film, done);
}

// There is no callback, so without a client the record is dropped and the caller is not told.
void FilmsCloud::SaveFilmData(const std::string& themeId, const std::string& filmId,
                              const ScenesData::ServerFilmData& record) {
  if (FirebaseAuthManager* client = Client()) client->SaveFilmDataToServer(themeId, filmId, record);
}

// Null means failure, while an answer with no records still arrives as a valid pointer. That
// pointer refers to the client's callback argument, so `done` must copy what it wants to keep.
void FilmsCloud::LoadUserFilmData(const std::string& themeId, std::function<void(const ScenesData::FilmRecords*)> done) {
  FirebaseAuthManager* client = Client();
  if (!client) {
    Later(this, [done] { done(nullptr); });
    return;
  }
  client->LoadUserFilmDataFromServer(
      themeId, [done](const FirebaseAuthManager::FilmRecords& records, const std::string&) { done(&records); },
      [done] { done(nullptr); });
}

void FilmsCloud::LoadThemeFilmData(const std::string& themeId, ShowType type, int pageId,
                                   std::optional<int> lastLikes, int pageSize,
                                   std::function<void(const ScenesData::FilmRecords*, bool)> done) {
  FirebaseAuthManager* client = Client();
  if (!client) {
    Later(this, [done] { done(nullptr, true); });
    return;
  }
  // Shared, because both callbacks outlive this call. The failure callback only raises the flag
  // and `done` is called from the record callback, so a failure reaches the caller only if the
  // client reports it first and then still delivers a result.
  auto failed = std::make_shared<bool>(false);
  client->LoadThemeFilmDataFromServer(
      themeId, type,
      [done, failed](const FirebaseAuthManager::FilmRecords* records, const std::string&, ShowType, int) {
        done(*failed ? nullptr : records, *failed);
      },
      pageId, lastLikes, pageSize, [failed] { *failed = true; });
}

void FilmsCloud::LoadFilmRecord(const std::string& filmId,
                                std::function<void(const ScenesData::ServerFilmData&, const std::string&)> found,
                                std::function<void()> notFound) {
  FirebaseAuthManager* client = Client();
  if (!client) {
    Later(this, [notFound] { notFound(); });
    return;
  }
  // A film id alone does not tell its theme, so the client gets the whole list of theme ids and
  // `found` hears which theme came with the record.
  client->LoadMirelLikedFilmDataFromServer(
      ThemeIds(), 0, filmId,
      [found](const std::string&, const ScenesData::ServerFilmData& record, const std::string& themeId) {
        found(record, themeId);
      },
      notFound);
}

void FilmsCloud::AddToFilmCache(const std::string& id, const std::vector<SceneData>& scenes) {
  if (Cache* c = Responses()) c->AddToFilmCache(id, scenes);
}

std::optional<std::vector<SceneData>> FilmsCloud::GetCacheFilmData(const std::string& id) const {
  Cache* c = Responses();
  // Asked first, so that a film missing from the cache gives no value instead of passing for one
  // without scenes.
  if (!c || !c->HasFilm(id)) return std::nullopt;
  return c->GetCacheFilmData(id);
}

void FilmsCloud::AddToThemeFilmsDataToCache(const std::string& themeId, const ScenesData::FilmList& films,
                                            ShowType type, int pageId) {
  if (Cache* c = Responses())
    c->AddToThemeFilmsDataToCache(themeId, std::make_shared<ScenesData::FilmList>(films), type, pageId);
}

std::optional<ScenesData::FilmList> FilmsCloud::GetThemeFilmData(const std::string& themeId, ShowType type,
                                                                 int pageId) const {
  Cache* c = Responses();
  if (!c || !c->ThemeContainsPageId(themeId, type, pageId)) return std::nullopt;
  auto page = c->GetThemeFilmData(themeId, type, pageId);
  // The page pointer is tested even after the containment check, since it is dereferenced next.
  // The caller receives a copy.
  if (!page) return std::nullopt;
  return *page;
}
