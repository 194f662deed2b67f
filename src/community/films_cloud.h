// FilmsCloud: the film store's way to the backend client, the response cache and the challenges.
#pragma once

#include "engine/component.h"
#include "film/scenes_data.h"

// Implements ScenesData::Cloud, so the film store needs no knowledge of the backend, cache or
// challenge classes. It is a component as well because putting off an answer needs Invoke(). It
// declares no fields of its own.
class FilmsCloud : public engine::Component, public ScenesData::Cloud {
 public:
  bool IsLogged() const override;
  std::string Uid() const override;
  std::vector<std::string> ThemeIds() const override;
  std::string SelectedThemeId() const override;
  void SelectATheme(const std::string& themeId) override;
  void SetDefaultTheme() override;
  // ShowType::BEST when there is no challenge manager.
  ShowType CurrentShowType() const override;
  int PaginationLimit() const override;
  std::vector<std::string> MirelLikes() const override;

  void SaveFilm(const std::vector<SceneData>& scenes, std::function<void(bool, const std::string&)> done) override;
  void UpdateFilm(const std::string& id, const std::vector<SceneData>& scenes,
                  std::function<void(bool, const std::string&)> done) override;
  void LoadFilm(const ScenesData::FilmData& film, std::function<void(bool, const std::vector<SceneData>*)> done) override;
  void SaveFilmData(const std::string& themeId, const std::string& filmId,
                    const ScenesData::ServerFilmData& record) override;
  void LoadUserFilmData(const std::string& themeId, std::function<void(const ScenesData::FilmRecords*)> done) override;
  // The bool given to `done` means failure here, the opposite of SaveFilm(), UpdateFilm() and
  // LoadFilm(), where false does.
  void LoadThemeFilmData(const std::string& themeId, ShowType type, int pageId, std::optional<int> lastLikes,
                         int pageSize, std::function<void(const ScenesData::FilmRecords*, bool)> done) override;
  // `notFound` is also called when there is no client, so it does not prove that the film is gone.
  void LoadFilmRecord(const std::string& filmId,
                      std::function<void(const ScenesData::ServerFilmData&, const std::string&)> found,
                      std::function<void()> notFound) override;

  void AddToFilmCache(const std::string& id, const std::vector<SceneData>& scenes) override;
  std::optional<std::vector<SceneData>> GetCacheFilmData(const std::string& id) const override;
  // Pages are kept by theme, show type and page id together; GetThemeFilmData() must be asked with
  // the same three.
  void AddToThemeFilmsDataToCache(const std::string& themeId, const ScenesData::FilmList& films, ShowType type,
                                  int pageId) override;
  std::optional<ScenesData::FilmList> GetThemeFilmData(const std::string& themeId, ShowType type,
                                                       int pageId) const override;
};
