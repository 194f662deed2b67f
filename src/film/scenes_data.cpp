#include "film/scenes_data.h"

#include <algorithm>

#include "app/data.h"
#include "app/events.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "platform/data_folder.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/settings_store.h"
#include "records/text.h"

namespace {

constexpr const char* kIndexKey = "Films_ids";

// Names reach the index raw; the separators of the index must never be part of one.
std::string IndexSafe(std::string name) {
  std::replace(name.begin(), name.end(), '|', ' ');
  std::replace(name.begin(), name.end(), '#', ' ');
  return name;
}

// The signed-in user's uid; empty when nobody is signed in.
std::string SignedInUid() {
  Data* data = Data::Instance();
  const ScenesData* films = data ? data->scenesData : nullptr;
  return films && films->cloud && films->cloud->IsLogged() ? films->cloud->Uid() : std::string();
}

}  // namespace

bool ScenesData::FilmData::IsMyStory() const {
  // Device films and new films carry no author; a backend record always names one (maybe none).
  if (!userID) return true;
  const std::string uid = SignedInUid();
  return !uid.empty() && uid == *userID;
}

bool ScenesData::IsDeviceFilmId(std::string_view id) {
  if (id.empty() || id.size() > 3) return false;
  if (id.size() > 1 && id[0] == '0') return false;
  return std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ScenesData::IsLogged() const { return cloud && cloud->IsLogged(); }

std::string ScenesData::SelectedThemeId() const { return cloud ? cloud->SelectedThemeId() : std::string(); }

void ScenesData::Start() {
  Events::OnTokenUpdated.Add(this, &ScenesData::OnTokenUpdated);
  Events::ChangeSpeed.Add(this, &ScenesData::ChangeSpeed);
  subscribed_ = true;
  if (!IsLogged()) LoadFilmMetadataLocal();
  Init();
}

void ScenesData::OnDestroy() {
  if (!subscribed_) return;
  Events::OnTokenUpdated.Remove(this, &ScenesData::OnTokenUpdated);
  Events::ChangeSpeed.Remove(this, &ScenesData::ChangeSpeed);
  subscribed_ = false;
}

// ------------------------------------------------------------------ keyframe pointer

SceneData* ScenesData::GetActiveScene() {
  const int i = currentSceneId - 1;
  return i >= 0 && i < GetTotalScenes() ? &scenes[static_cast<size_t>(i)] : nullptr;
}

SceneData* ScenesData::GetNextActiveScene() {
  const int i = currentSceneId;
  return i >= 0 && i < GetTotalScenes() ? &scenes[static_cast<size_t>(i)] : nullptr;
}

int ScenesData::GetBackground(int id) const {
  if (id > GetTotalScenes() || id < 1) return -1;
  return scenes[static_cast<size_t>(id - 1)].bgID;
}

void ScenesData::AddNewScene(int id) {
  currentSceneId = id;
  const int at = std::clamp(id - 1, 0, GetTotalScenes());
  scenes.insert(scenes.begin() + at, SceneData{});
}

void ScenesData::RemoveScene(int) {
  const int i = currentSceneId - 1;
  if (i >= 0 && i < GetTotalScenes()) scenes.erase(scenes.begin() + i);
}

void ScenesData::AddSceneObjectsToScene(bool next) {
  if (keyframeShower) keyframeShower(*this, next);
}

void ScenesData::ChangeSpeed(int speed) {
  if (currentFilmData) currentFilmData->speed = speed;
}

// ------------------------------------------------------------------ films

void ScenesData::Init() {
  currentSceneId = 1;
  SceneData first;
  first.Init();
  scenes.push_back(std::move(first));
  if (IsLogged()) {
    currentFDataID.clear();
    return;
  }
  if (userFilmsData.size() >= 2) {
    // The greatest id compared as text, as the index has always done it.
    const auto greatest = std::max_element(userFilmsData.begin(), userFilmsData.end(),
                                           [](const auto& a, const auto& b) { return a->id < b->id; });
    int number = 0;
    if (ParseStoredInt((*greatest)->id, &number)) currentFDataID = std::to_string(number + 1);
  }
}

void ScenesData::RestartGame() {
  currentFDataID.clear();
  scenes.clear();
  scenes.emplace_back();
  Init();
}

bool ScenesData::StartNewStory(const std::string& name) {
  std::vector<bool> used(kDeviceIdCount, false);
  int free = kDeviceIdCount;
  for (const auto& film : userFilmsData) {
    int n = 0;
    if (film && IsDeviceFilmId(film->id) && ParseStoredInt(film->id, &n) && !used[static_cast<size_t>(n)]) {
      used[static_cast<size_t>(n)] = true;
      --free;
    }
  }
  // Drawing until an id is free would never end with every id taken.
  if (free == 0) {
    platform::Log::Warning("ScenesData: every device film id is in use; no new story");
    Events::OnSimplePopup.Invoke("No hay más lugar", "Borrá alguna historia para empezar una nueva.");
    return false;
  }
  for (;;) {
    RestartGame();
    scenes.clear();
    scenes.emplace_back();
    currentSceneId = 1;
    const int drawn = platform::Random::Range(0, kDeviceIdCount);
    currentFDataID = std::to_string(drawn);
    currentFilmData = std::make_shared<FilmData>();
    currentFilmData->name = name;
    if (!used[static_cast<size_t>(drawn)]) break;
  }
  loadedDone = true;
  return true;
}

bool ScenesData::FilmExists() const {
  if (FindUserFilm(currentFDataID)) return true;
  // A backend film keeps its key while the user's list is being reloaded around it.
  return IsLogged() && currentFilmData && !currentFDataID.empty() && currentFilmData->id == currentFDataID &&
         !IsDeviceFilmId(currentFDataID);
}

std::shared_ptr<ScenesData::FilmData> ScenesData::FindUserFilm(const std::string& id) const {
  for (const auto& film : userFilmsData)
    if (film && film->id == id) return film;
  return nullptr;
}

std::string ScenesData::IndexText(const FilmList& films) {
  std::string text;
  for (const auto& f : films) {
    if (!f) continue;
    text += f->id;
    text += fieldSeparator;
    text += std::to_string(f->speed);
    text += fieldSeparator;
    text += IndexSafe(f->name);
    text += fieldSeparator;
    text += std::to_string(f->framecount);
    text += sdSeparator;
  }
  return text;
}

bool ScenesData::SaveFilm(std::function<void(bool)> done) {
  Events::OnSaveScene.Invoke();
  if (IsLogged()) {
    SaveToCloud(std::move(done));
    return true;
  }
  const bool ok = SaveOnDevice();
  if (done) done(ok);
  return ok;
}

bool ScenesData::SaveOnDevice() {
  // The id ends up in key and file names: only ids this store hands out are written.
  if (!IsDeviceFilmId(currentFDataID)) {
    platform::Log::Error("ScenesData: not saving a device film under the id '" + currentFDataID + "'");
    return false;
  }
  if (!store || !store->Writable()) {
    platform::Log::Error("ScenesData: no writable settings store; the film is not saved");
    return false;
  }

  // The film's index record as it will be after the save; the lists change only once the
  // store has taken every key.
  FilmData updated;
  std::shared_ptr<FilmData> existing = BuildFilmRecord(&updated);
  FilmList nextList = userFilmsData;
  auto record = std::make_shared<FilmData>(updated);
  if (existing)
    std::replace(nextList.begin(), nextList.end(), existing, record);
  else
    nextList.push_back(record);

  // One transaction for every keyframe and the index: a crash leaves the old film or the new
  // one, never a mix of both.
  {
    auto tx = store->BeginTransaction();
    bool ok = tx.Active();
    for (int n = 0; ok && n < GetTotalScenes(); ++n) {
      const std::string key = KeyframeKey(currentFDataID, n);
      ok = store->SetString(key, scenes[static_cast<size_t>(n)].Serialize());
      if (ok && onKeyStaged) onKeyStaged(key);
    }
    if (ok) {
      ok = store->SetString(kIndexKey, IndexText(nextList));
      if (ok && onKeyStaged) onKeyStaged(kIndexKey);
    }
    if (!ok || !tx.Commit()) {
      platform::Log::Error("ScenesData: saving film " + currentFDataID + " failed: " + store->LastError());
      return false;
    }
  }

  record = ApplyFilmRecord(existing, updated);

  // The capture of the first keyframe asked for by the save arrives a frame later, however long
  // that frame is: its file is written when it arrives (ThumbnailArrived).
  if (thumbRequested) {
    thumbPending_ = record;
  } else {
    WriteThumbnail(record);
  }
  return true;
}

void ScenesData::ThumbnailArrived(engine::TexturePtr thumb) {
  thumbRequested = false;
  if (currentFilmData) currentFilmData->thumb = thumb;
  std::shared_ptr<FilmData> film = std::move(thumbPending_);
  thumbPending_.reset();
  if (!film) return;
  film->thumb = thumb;
  WriteThumbnail(film);
}

std::shared_ptr<ScenesData::FilmData> ScenesData::BuildFilmRecord(FilmData* updated) const {
  std::shared_ptr<FilmData> existing = FindUserFilm(currentFDataID);
  *updated = existing ? *existing : FilmData{};
  if (!existing) {
    updated->id = currentFDataID;
    // Nothing selected (no challenge list yet, or offline): the film is filed under the
    // default theme, so it is still indexed.
    updated->themeId = SelectedThemeId();
    if (updated->themeId.empty()) updated->themeId = defaultThemeId;
  }
  updated->framecount = GetTotalScenes();
  if (currentFilmData) {
    updated->thumb = currentFilmData->thumb;
    updated->name = currentFilmData->name;
    updated->speed = currentFilmData->speed;
    if (existing) updated->themeId = currentFilmData->themeId;
  }
  return existing;
}

std::shared_ptr<ScenesData::FilmData> ScenesData::ApplyFilmRecord(const std::shared_ptr<FilmData>& existing,
                                                                   const FilmData& updated) {
  // The same record object keeps its place in the list, so story lists holding it see the change.
  std::shared_ptr<FilmData> record = existing;
  if (record) {
    *record = updated;
  } else {
    record = std::make_shared<FilmData>(updated);
    userFilmsData.push_back(record);
  }
  currentFilmData = record;
  return record;
}

void ScenesData::SaveTexture() {
  FilmData updated;
  std::shared_ptr<FilmData> existing = BuildFilmRecord(&updated);
  std::shared_ptr<FilmData> record = ApplyFilmRecord(existing, updated);
  if (IsLogged()) {
    // The signed-in branch (the film joins the challenge list, its metadata goes to the
    // backend) joins here.
    Events::OnUpdateFilmIcon.Invoke();
    return;
  }
  UpdateLocalFilmData();
  WriteThumbnail(record);
}

std::optional<std::filesystem::path> ScenesData::ThumbsFolder() const {
  if (dataFolder.empty()) return std::nullopt;
  std::string error;
  auto folder = platform::DataFolder(dataFolder).Subfolder("Thumbs", &error);
  if (!folder) platform::Log::Error("ScenesData: no Thumbs folder: " + error);
  return folder;
}

void ScenesData::WriteThumbnail(const std::shared_ptr<FilmData>& film) {
  if (film && IsDeviceFilmId(film->id)) {
    if (!film->thumb || film->thumb->GetImage().Empty()) {
      platform::Log::Debug("ScenesData: film " + film->id + " has no thumbnail picture to write");
    } else if (auto folder = ThumbsFolder()) {
      std::string error;
      const std::vector<uint8_t> png = film->thumb->GetImage().EncodePng(&error);
      const auto path = *folder / ("movie_thumb_" + film->id + ".png");
      if (png.empty() ||
          !platform::WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &error))
        platform::Log::Error("ScenesData: thumbnail not written: " + error);
      else
        platform::Log::Debug("thumb to: " + path.string());
    }
  }
  Events::OnUpdateFilmIcon.Invoke();
}

bool ScenesData::UpdateLocalFilmData() {
  if (!store) return false;
  const std::string text = IndexText(userFilmsData);
  const bool ok = text.empty() ? store->DeleteKey(kIndexKey) : store->SetString(kIndexKey, text);
  if (!ok) platform::Log::Error("ScenesData: the film index was not written: " + store->LastError());
  return ok;
}

void ScenesData::LoadFilmMetadataLocal() {
  currentFDataID = "0";
  userFilmsData = ReadDeviceIndex();
}

ScenesData::FilmList ScenesData::ParseDeviceIndex(std::string_view index) {
  FilmList films;
  if (index.empty()) return films;
  auto records = SplitText(index, sdSeparator);
  records.pop_back();  // every piece but the last: each record ends with the separator
  // A record that cannot be read is left out with a log line; the stored index itself stays
  // as it is until the user saves.
  for (std::string_view piece : records) {
    const auto fields = SplitText(piece, fieldSeparator);
    int speed = 0, framecount = 0;
    if (fields.size() < 4 || !ParseStoredInt(fields[1], &speed) || !ParseStoredInt(fields[3], &framecount)) {
      platform::Log::Warning("ScenesData: skipped an unreadable film index record");
      continue;
    }
    if (!IsDeviceFilmId(fields[0])) {
      platform::Log::Warning("ScenesData: skipped a film index record with an id the app never writes");
      continue;
    }
    if (framecount < 0 || framecount > kMaxStoredKeyframes) {
      platform::Log::Warning("ScenesData: skipped film " + std::string(fields[0]) + " with an impossible keyframe count");
      continue;
    }
    if (std::any_of(films.begin(), films.end(), [&](const auto& f) { return f->id == fields[0]; })) {
      platform::Log::Warning("ScenesData: skipped a second index record for film " + std::string(fields[0]));
      continue;
    }
    auto film = std::make_shared<FilmData>();
    film->id = std::string(fields[0]);
    film->speed = speed;
    film->name = std::string(fields[2]);
    film->framecount = framecount;
    films.push_back(std::move(film));
  }
  return films;
}

ScenesData::FilmList ScenesData::ReadDeviceIndex() const {
  if (!store) return {};
  FilmList films = ParseDeviceIndex(store->GetString(kIndexKey, ""));
  const auto folder = ThumbsFolder();
  if (!folder) return films;
  for (const auto& film : films) {
    const auto file = *folder / ("movie_thumb_" + film->id + ".png");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) continue;
    std::string error;
    if (auto image = engine::Image::DecodeFile(file.string(), &error))
      film->thumb = engine::Texture::FromImage(std::move(*image), file.filename().string());
    else
      platform::Log::Warning("ScenesData: thumbnail of film " + film->id + " unreadable: " + error);
  }
  return films;
}

void ScenesData::LoadScenesFromLocal(FilmData& film) {
  if (!store) return;
  int skipped = 0;
  for (int n = 0; n < film.framecount; ++n) {
    const std::string key = KeyframeKey(film.id, n);
    SceneData keyframe;
    if (!store->HasKey(key) || !keyframe.Deserialize(store->GetString(key))) {
      platform::Log::Warning("ScenesData: skipped keyframe " + std::to_string(n) + " of film " + film.id +
                             ": missing or unreadable");
      ++skipped;
      continue;
    }
    scenes.push_back(std::move(keyframe));
  }
  // A film with no keyframe at all (the index accepts a count of 0) opens with one empty
  // keyframe; waiting for its keyframes would never end.
  if (skipped == 0 && !scenes.empty()) return;
  // The film shows what could be read; its stored keys stay untouched until the next save.
  if (scenes.empty()) {
    SceneData empty;
    empty.Init();
    scenes.push_back(std::move(empty));
  }
  film.framecount = GetTotalScenes();
}

void ScenesData::LoadUserFilm(const std::string& id) {
  loadedDone = false;
  currentFilmData = FindUserFilm(id);
  if (!currentFilmData) return;
  currentFDataID = currentFilmData->id;
  scenes.clear();
  if (IsLogged()) {
    LoadFromCloud(currentFilmData);
    return;
  }
  LoadScenesFromLocal(*currentFilmData);
  loadedDone = true;
}

void ScenesData::InitLoadedFilm() {
  if (scenes.empty() || (currentFilmData && GetTotalScenes() < currentFilmData->framecount)) {
    Invoke([this] { InitLoadedFilm(); }, 1.0);
    return;
  }
  currentSceneId = 1;
  AddSceneObjectsToScene(true);
  Events::OnLoadFilm.Invoke();
}

void ScenesData::DeleteLocalFilm() {
  if (!currentFilmData) {
    platform::Log::Warning("ScenesData: no current film to delete");
    return;
  }
  const std::string id = currentFilmData->id;
  if (store && IsDeviceFilmId(id)) {
    FilmList remaining;
    for (const auto& f : userFilmsData)
      if (f && f->id != id) remaining.push_back(f);
    auto tx = store->BeginTransaction();
    bool ok = tx.Active();
    for (int n = 0; ok && n < currentFilmData->framecount; ++n) ok = store->DeleteKey(KeyframeKey(id, n));
    const std::string index = IndexText(remaining);
    if (ok) ok = index.empty() ? store->DeleteKey(kIndexKey) : store->SetString(kIndexKey, index);
    if (!ok || !tx.Commit()) {
      platform::Log::Error("ScenesData: deleting film " + id + " failed: " + store->LastError());
      return;
    }
  }
  RemoveFD(id);
  currentFilmData.reset();
  Events::ChangeMainState.Invoke(Data::MainMenuStates::MY_SOTIRES);
}

void ScenesData::RemoveFD(const std::string& id) {
  auto drop = [&id](FilmList& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [&id](const auto& f) { return !f || f->id == id; }), list.end());
  };
  drop(userFilmsData);
  drop(themeFilmsData);
}

bool ScenesData::IsStoryShared(const std::string& storyID) const {
  const auto film = FindUserFilm(storyID);
  return film && !film->themeId.empty() && film->themeId != defaultThemeId;
}
