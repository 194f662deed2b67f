// ScenesData: the film store; the current film's keyframes, the film lists, and device films.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/render_device.h"
#include "film/scene_data.h"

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
  static void SetKeyframeShower(KeyframeShower shower) { keyframeShower_ = shower; }
  void ChangeSpeed(int speed);

  // --- films ---
  void Init();
  // False, with a popup and nothing changed, when all device ids are taken.
  bool StartNewStory(const std::string& name);
  void RestartGame();
  // False when the film could not be stored (nothing of it is then on the device).
  bool SaveFilm();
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

  // Handler of OnTokenUpdated; the signed-in film lists join here.
  void OnTokenUpdated();

  // What the app itself writes as a device film id: "0" to "999", plain decimal.
  static bool IsDeviceFilmId(std::string_view id);
  static std::string KeyframeKey(const std::string& filmId, int n) {
    return "FilmId_" + filmId + "_" + std::to_string(n);
  }
  std::string IndexText(const FilmList& films) const;

  // Called after each key of a device save is staged; lets tests stop the process mid-save.
  std::function<void(const std::string& key)> onKeyStaged;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool IsLogged() const;
  std::string SelectedThemeId() const;
  std::optional<std::filesystem::path> ThumbsFolder() const;
  void WriteThumbnail(const std::shared_ptr<FilmData>& film);
  std::shared_ptr<FilmData> FindUserFilm(const std::string& id) const;
  // The current film's record as a save leaves it, and the list entry it replaces (if any).
  std::shared_ptr<FilmData> BuildFilmRecord(FilmData* updated) const;
  std::shared_ptr<FilmData> ApplyFilmRecord(const std::shared_ptr<FilmData>& existing, const FilmData& updated);

  static inline KeyframeShower keyframeShower_ = nullptr;
  std::shared_ptr<FilmData> thumbPending_;
  static constexpr char sdSeparator = '|';
  static constexpr char fieldSeparator = '#';
  int mirelLikeCount = 0;
  int pageLimitFactor = 1;
  int migrateIndex = -1;
  bool subscribed_ = false;
};
