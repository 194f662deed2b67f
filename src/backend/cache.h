// Cache: film keyframes, challenge pages and user names already fetched in this run.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "film/scene_data.h"
#include "film/scenes_data.h"
#include "records/show_type.h"

class Cache : public engine::Component {
 public:
  // Bounds that keep a long browse from growing without end: the films' keyframes and the
  // challenge pages of each order beyond these are dropped, oldest stored first (they are
  // fetched again when asked for).
  static constexpr size_t kMaxFilms = 64;
  static constexpr size_t kMaxPagesPerOrder = 16;

  using FilmPage = std::shared_ptr<ScenesData::FilmList>;
  using ShowType = ::ShowType;

  struct FilmDataCachePage {
    int id = 0;
    FilmPage filmsData;
  };
  struct ThemesFilmsDataCache {
    std::string id;
    std::vector<FilmDataCachePage> filmsDataPage;
  };
  struct userData {
    std::string userId;
    std::string username;
  };

  std::map<std::string, std::vector<SceneData>> filmsCache;
  std::vector<ThemesFilmsDataCache> bestThemesFilmsDataCache;
  std::vector<ThemesFilmsDataCache> lastThemesFilmsDataCache;
  std::vector<userData> users;

  void AddToFilmCache(const std::string& id, const std::vector<SceneData>& scenes);
  bool HasFilm(const std::string& id) const { return filmsCache.count(id) != 0; }
  std::vector<SceneData> GetCacheFilmData(const std::string& id) const;
  static std::vector<SceneData> CloneFilmData(const std::vector<SceneData>& source);

  // The page keeps the very list it is given and hands the same one back.
  void AddToThemeFilmsDataToCache(const std::string& id, FilmPage films, ShowType type, int pageId);
  bool ThemeContainsPageId(const std::string& id, ShowType type, int pageId) const;
  FilmPage GetThemeFilmData(const std::string& id, ShowType type, int pageId) const;
  void ClearThemesCache();

  // The name comes through `callback` when it is known, else through OnGetUserName once fetched.
  void GetUserName(const std::string& uId, const std::function<void(const std::string&)>& callback);
  void OnGetUserNameFromServer(const std::string& uid, const std::string& uname);

 private:
  std::vector<ThemesFilmsDataCache>& List(ShowType type);
  const std::vector<ThemesFilmsDataCache>& List(ShowType type) const;
  const FilmDataCachePage* FindPage(const std::string& id, ShowType type, int pageId) const;
  std::deque<std::string> filmOrder_;
  std::deque<std::pair<std::string, int>> pageOrder_[2];
};
