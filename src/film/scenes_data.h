// ScenesData: the film store; the current film's keyframes, the film lists, and device films.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/render_device.h"
#include "film/scene_data.h"
#include "records/show_type.h"

namespace platform {
class SettingsStore;
}

class ScenesData : public engine::Component {
 public:
  struct FilmData {
    int speed = 0;
    std::string id;
    int framecount = 0;
    engine::TexturePtr thumb;
    std::string name;
    int likes = 0;
    std::string themeId;
    std::optional<std::string> userID;
    std::optional<std::string> username;

    bool IsMyStory() const;
  };
  using FilmList = std::vector<std::shared_ptr<FilmData>>;

  // The backend's film metadata record.
  struct ServerFilmData {
    std::string thumb;  // PNG in base64
    std::string name;
    std::string userID;
    int likes = 0;
    int speed = 0;
  };

  using FilmRecords = std::vector<std::pair<std::string, ServerFilmData>>;

  // What the store needs from the backend, the response cache and the challenge list. They sit
  // above the film model, so the app state's wiring sets an implementation on the store; with
  // none, every film stays on the device. Each callback runs at most once, later, on the main
  // thread.
  class Cloud {
   public:
    virtual ~Cloud() = default;
    virtual bool IsLogged() const = 0;
    virtual std::string Uid() const = 0;
    // The challenge list, in its order; the selected challenge (empty: none yet).
    virtual std::vector<std::string> ThemeIds() const = 0;
    virtual std::string SelectedThemeId() const = 0;
    virtual void SelectATheme(const std::string& themeId) = 0;
    virtual void SetDefaultTheme() = 0;
    virtual ShowType CurrentShowType() const = 0;
    virtual int PaginationLimit() const = 0;
    virtual std::vector<std::string> MirelLikes() const = 0;

    // `done(false, "")` when the backend refused or never answered properly.
    virtual void SaveFilm(const std::vector<SceneData>& scenes,
                          std::function<void(bool ok, const std::string& id)> done) = 0;
    virtual void UpdateFilm(const std::string& id, const std::vector<SceneData>& scenes,
                            std::function<void(bool ok, const std::string& id)> done) = 0;
    virtual void LoadFilm(const FilmData& film, std::function<void(bool ok, const std::vector<SceneData>*)> done) = 0;
    virtual void SaveFilmData(const std::string& themeId, const std::string& filmId, const ServerFilmData& record) = 0;
    // Null records on failure.
    virtual void LoadUserFilmData(const std::string& themeId, std::function<void(const FilmRecords*)> done) = 0;
    // `failed` when the request failed; null records when the query matched nothing.
    virtual void LoadThemeFilmData(const std::string& themeId, ShowType type, int pageId, std::optional<int> lastLikes,
                                   int pageSize, std::function<void(const FilmRecords*, bool failed)> done) = 0;
    // Looks for the film under each challenge in turn: `found` once, or `notFound` once.
    virtual void LoadFilmRecord(const std::string& filmId,
                                std::function<void(const ServerFilmData&, const std::string& themeId)> found,
                                std::function<void()> notFound) = 0;

    virtual void AddToFilmCache(const std::string& id, const std::vector<SceneData>& scenes) = 0;
    virtual std::optional<std::vector<SceneData>> GetCacheFilmData(const std::string& id) const = 0;
    virtual void AddToThemeFilmsDataToCache(const std::string& themeId, const FilmList& films, ShowType type,
                                            int pageId) = 0;
    virtual std::optional<FilmList> GetThemeFilmData(const std::string& themeId, ShowType type,
                                                     int pageId) const = 0;
  };
  Cloud* cloud = nullptr;

  // Device films carry ids "0" to "999"; these bound a film read back from the device.
  static constexpr int kDeviceIdCount = 1000;
  static constexpr int kMaxStoredKeyframes = 1000;

  std::vector<SceneData> scenes;
  int currentSceneId = 1;
  FilmList userFilmsData;
  FilmList themeFilmsData;
  std::optional<FilmList> mirelLikesFilmsData;
  std::string currentFDataID;
  std::shared_ptr<FilmData> currentFilmData;
  bool loadedDone = false;

  // Configured by the app-state layout.
  platform::SettingsStore* store = nullptr;
  std::filesystem::path dataFolder;  // the app's persistent data folder
  std::string defaultThemeId;        // films never shared to a challenge

  // --- keyframe pointer ---
  SceneData* GetActiveScene();
  SceneData* GetNextActiveScene();
  int GetTotalScenes() const { return static_cast<int>(scenes.size()); }
  // bgID of keyframe `id` (from 1); -1 past the end.
  int GetBackground(int id) const;
  void AddNewScene(int id);
  void RemoveScene(int id);
  // Shows the active keyframe on the stage through the registered shower (none: no stage).
  void AddSceneObjectsToScene(bool next);
  // The stage lives above the film store, so it registers how a keyframe reaches it.
  using KeyframeShower = void (*)(ScenesData& store, bool next);
  KeyframeShower keyframeShower = nullptr;
  void ChangeSpeed(int speed);

  // --- films ---
  void Init();
  // False, with a popup and nothing changed, when all device ids are taken.
  bool StartNewStory(const std::string& name);
  void RestartGame();
  // False when the film could not be stored (nothing of it is then on the device). A signed-in
  // save answers later: `done` (when given) hears whether the backend took the film; a refusal
  // is also shown to the user, and whoever leaves the film maker after a save waits for it.
  bool SaveFilm(std::function<void(bool ok)> done = nullptr);
  void LoadUserFilm(const std::string& id);
  void InitLoadedFilm();
  void DeleteLocalFilm();
  void RemoveFD(const std::string& id);
  void UpdateCurrentName(const std::string& name) {
    if (currentFilmData) currentFilmData->name = name;
  }
  bool IsStoryShared(const std::string& storyID) const;
  bool FilmExists() const;

  // --- device side ---
  void LoadFilmMetadataLocal();
  bool UpdateLocalFilmData();
  void LoadScenesFromLocal(FilmData& film);
  // Files the current film's record in userFilmsData, rewrites the index and the thumbnail.
  // (A device save does the same inside its transaction.)
  void SaveTexture();
  // The stage asked for a capture of keyframe 1 (the film's thumbnail); it arrives through
  // ThumbnailArrived, which also writes the file of a save made meanwhile.
  bool thumbRequested = false;
  void ThumbnailArrived(engine::TexturePtr thumb);

  // --- signed-in films and the lists of the backend ---
  void OnTokenUpdated();
  void LoadFavouriteFilm(const std::string& id);
  void LoadThemeFilm(const std::string& id);
  // A challenge's winner is in none of the loaded lists: its record is read first, then its
  // keyframes load as any challenge film's. `done(false)` leaves the current film as it was.
  void LoadWinnerFilm(const std::string& themeId, const std::string& filmId, std::function<void(bool ok)> done);
  void LoadUserFilmMetadataFromServer();
  void LoadThemeFilmMetadataFromServer(int pageId);
  void LoadMirelLikeFilmMetadataFromServer(int pLFactor);
  void LoadMirelLikeFilmMetadataFromServer();
  void MigrateFilmDataToServer();
  void SortUserFilmsDataByLikes();
  void SortThemeFilmsDataByLikes(ShowType showType);
  // A FilmData of a backend record found under `themeId`.
  static std::shared_ptr<FilmData> FilmFromRecord(const std::string& id, const ServerFilmData& record,
                                                  const std::string& themeId);
  int MirelLikeCount() const { return mirelLikeCount; }
  int MigrateIndex() const { return migrateIndex; }
  // The device films as the stored index lists them (thumbnails read).
  FilmList ReadDeviceIndex() const;
  // The records of an index text ("id#speed#name#keyframes|" each), without thumbnails;
  // unreadable records are left out with a log line.
  static FilmList ParseDeviceIndex(std::string_view index);

  // What the app itself writes as a device film id: "0" to "999", plain decimal.
  static bool IsDeviceFilmId(std::string_view id);
  static std::string KeyframeKey(const std::string& filmId, int n) {
    return "FilmId_" + filmId + "_" + std::to_string(n);
  }
  static std::string IndexText(const FilmList& films);

  // Called after each key of a device save is staged; lets tests stop the process mid-save.
  std::function<void(const std::string& key)> onKeyStaged;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool IsLogged() const;
  bool SaveOnDevice();
  std::string SelectedThemeId() const;
  std::optional<std::filesystem::path> ThumbsFolder() const;
  void WriteThumbnail(const std::shared_ptr<FilmData>& film);
  std::shared_ptr<FilmData> FindUserFilm(const std::string& id) const;
  // The current film's record as a save leaves it, and the list entry it replaces (if any).
  std::shared_ptr<FilmData> BuildFilmRecord(FilmData* updated) const;
  std::shared_ptr<FilmData> ApplyFilmRecord(const std::shared_ptr<FilmData>& existing, const FilmData& updated);

  // A signed-in save in flight: the film it was sent for, its keyframes and name as sent, and the
  // challenge it goes to, so a late answer changes that film only.
  struct SaveTicket;
  void SaveToCloud(std::function<void(bool)> done);
  void OnFilmSavedToServer(const std::shared_ptr<SaveTicket>& ticket, const std::string& id);
  std::string ThemeFor(const FilmData* film) const;
  void LoadFromCloud(const std::shared_ptr<FilmData>& film);
  void LoadSucces();
  void OnThemePage(const FilmRecords* films, bool failed, const std::string& themeId, ShowType type, int pageId,
                   int serial);
  void MigrateFilm();
  void OnMigrateFilmToServer(const std::shared_ptr<FilmData>& film, const std::vector<SceneData>& scenes,
                             const std::string& key);
  bool RemoveDeviceFilm(const FilmData& film, FilmList& remaining);

  std::shared_ptr<FilmData> thumbPending_;
  static constexpr char sdSeparator = '|';
  static constexpr char fieldSeparator = '#';
  int mirelLikeCount = 0;
  int pageLimitFactor = 1;
  int migrateIndex = -1;
  bool subscribed_ = false;
  // Request tags: an answer for an older request than the latest of its kind is dropped.
  int userListSerial_ = 0;
  int themePageSerial_ = 0;
  bool themeRetryPending_ = false;
  bool themeWaiting_ = false;
  bool tokenRetryPending_ = false;
  bool mirelRequestPending_ = false;
  FilmList migrating_;  // device films still to move, in index order
  std::shared_ptr<SaveTicket> creating_;  // a first save of a film whose key has not come back
};
