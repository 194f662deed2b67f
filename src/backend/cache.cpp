/*
 * Keeps fetched films, theme pages and user names in memory so that they need not be requested
 * again. Films are cloned on the way in and out, whereas pages are shared with the caller. Each
 * bounded store has a queue beside it that remembers insertion order and decides what to drop, so
 * store and queue must change together. User names have no such bound and arrive later, through
 * the auth manager's answer.
 */
#include "backend/cache.h"

#include <algorithm>

#include "app/data.h"
#include "app/events.h"
#include "backend/backend_client.h"
#include "platform/log.h"

void Cache::AddToFilmCache(const std::string& id, const std::vector<SceneData>& scenes) {
  // Only a new id enters the queue. Storing a known film again replaces its scenes but keeps its
  // old place, so it is not dropped any later for that. The 65th distinct film pushes out the
  // first.
  if (filmsCache.find(id) == filmsCache.end()) filmOrder_.push_back(id);
  filmsCache[id] = CloneFilmData(scenes);
  while (filmOrder_.size() > kMaxFilms) {
    filmsCache.erase(filmOrder_.front());
    filmOrder_.pop_front();
  }
}

// An unknown film and a film stored without scenes both give an empty vector; HasFilm tells them
// apart.
std::vector<SceneData> Cache::GetCacheFilmData(const std::string& id) const {
  const auto it = filmsCache.find(id);
  return it == filmsCache.end() ? std::vector<SceneData>{} : CloneFilmData(it->second);
}

std::vector<SceneData> Cache::CloneFilmData(const std::vector<SceneData>& source) {
  std::vector<SceneData> copy;
  copy.reserve(source.size());
  for (const SceneData& scene : source) copy.push_back(scene.Clone());
  return copy;
}

std::vector<Cache::ThemesFilmsDataCache>& Cache::List(ShowType type) {
  return type == ShowType::LAST ? lastThemesFilmsDataCache : bestThemesFilmsDataCache;
}

const std::vector<Cache::ThemesFilmsDataCache>& Cache::List(ShowType type) const {
  return type == ShowType::LAST ? lastThemesFilmsDataCache : bestThemesFilmsDataCache;
}

void Cache::AddToThemeFilmsDataToCache(const std::string& id, FilmPage films, ShowType type, int pageId) {
  platform::Log::Debug("AddToThemeFilmsDataToCache");
  auto& list = List(type);
  auto& order = pageOrder_[type == ShowType::LAST ? 1 : 0];
  // `placed` means the theme already has an entry, `added` that the page is new to it. A known
  // theme may gain a page, a known page may get a new list, and an unknown theme starts with this
  // page.
  bool added = true;
  bool placed = false;
  for (auto& entry : list) {
    if (entry.id != id) continue;
    for (auto& page : entry.filmsDataPage) {
      if (page.id == pageId) {
        page.filmsData = std::move(films);
        added = false;
        break;
      }
    }
    if (added) entry.filmsDataPage.push_back({pageId, std::move(films)});
    placed = true;
    break;
  }
  if (!placed) list.push_back({id, {{pageId, std::move(films)}}});
  // A replaced page is already in the queue. A second entry would count it twice against the limit
  // and could drop it too early.
  if (!added) return;
  order.emplace_back(id, pageId);
  // The limit counts pages over all themes of this order, not per theme: sixteen pages of one
  // theme and then one of another drop the first theme's oldest page.
  while (order.size() > kMaxPagesPerOrder) {
    // Plain copies: older clangs cannot capture a structured binding in the lambda below.
    const std::string oldTheme = order.front().first;
    const int oldPage = order.front().second;
    order.pop_front();
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->id != oldTheme) continue;
      auto& pages = it->filmsDataPage;
      pages.erase(std::remove_if(pages.begin(), pages.end(), [&](const auto& p) { return p.id == oldPage; }), pages.end());
      // A theme without pages is removed too. Erasing invalidates the iterator, so the loop must
      // end right after it.
      if (pages.empty()) list.erase(it);
      break;
    }
  }
}

// The pointer refers into the cached vectors and stays good only until pages are next added or
// cleared.
const Cache::FilmDataCachePage* Cache::FindPage(const std::string& id, ShowType type, int pageId) const {
  for (const auto& entry : List(type)) {
    if (entry.id != id) continue;
    for (const auto& page : entry.filmsDataPage) {
      if (page.id == pageId) return &page;
    }
  }
  return nullptr;
}

bool Cache::ThemeContainsPageId(const std::string& id, ShowType type, int pageId) const {
  return FindPage(id, type, pageId) != nullptr;
}

Cache::FilmPage Cache::GetThemeFilmData(const std::string& id, ShowType type, int pageId) const {
  const FilmDataCachePage* page = FindPage(id, type, pageId);
  return page ? page->filmsData : nullptr;
}

void Cache::ClearThemesCache() {
  bestThemesFilmsDataCache.clear();
  lastThemesFilmsDataCache.clear();
  // The queues must be emptied with the lists. A leftover entry for theme A, page 1 would later
  // reach the front and drop a freshly stored copy of that page.
  pageOrder_[0].clear();
  pageOrder_[1].clear();
}

void Cache::GetUserName(const std::string& uId, const std::function<void(const std::string&)>& callback) {
  for (const auto& user : users) {
    if (user.userId == uId) {
      if (callback) callback(user.username);
      return;
    }
  }
  Data* data = Data::Instance();
  if (!data || !data->firebaseAuthManager) return;
  // The answer arrives later, so the handler holds a Ref and tests it instead of relying on a raw
  // `this`.
  engine::Ref<Cache> self(this);
  data->firebaseAuthManager->GetUsernameFromServer(uId, [self](const std::string& uid, const std::string& name) {
    if (self) self->OnGetUserNameFromServer(uid, name);
  });
}

void Cache::OnGetUserNameFromServer(const std::string& uid, const std::string& uname) {
  // The name is stored before the event, so a listener that calls GetUserName for this user finds
  // it in the cache.
  users.push_back({uid, uname});
  Events::OnGetUserName.Invoke(uname);
}
