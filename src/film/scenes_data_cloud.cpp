// The film store's signed-in half: films saved to and loaded from the backend, the user's, the
// challenge's and the official account's film lists, and the move of device films at sign-in.
#include <algorithm>
#include <cstring>
#include <span>

#include "app/events.h"
#include "engine/image.h"
#include "film/scenes_data.h"
#include "platform/base64.h"
#include "platform/data_folder.h"
#include "platform/log.h"
#include "platform/settings_store.h"

using platform::Log;

// Shared by the backend's callback and `creating_`, so saves made while the first is in flight can
// still add to it. `film` is the live record and may be edited after sending; `sent` and `scenes`
// are copies that hold what the backend was given.
struct ScenesData::SaveTicket {
  std::shared_ptr<FilmData> film;  // the record the save was sent for
  FilmData sent;                   // its name and speed as they were when sent
  std::vector<SceneData> scenes;   // its keyframes as sent
  std::string themeId;             // where its summary goes
  // Callbacks of the save itself and of the saves folded into it while it waited. They all hear
  // the same final result.
  std::vector<std::function<void(bool)>> done;
  // Saves asked for while the first save of a new film was still waiting for its key.
  std::optional<std::vector<SceneData>> again;
};

namespace {

constexpr const char* kIndexKey = "Films_ids";
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Returns null for a missing, undecodable or non-PNG picture, so a bad thumbnail costs the film
// its picture and not its place in a list. The size test comes before memcmp, which would
// otherwise read past a short buffer; data that is nothing but the signature is refused too.
engine::TexturePtr DecodeThumb(const std::string& base64, const std::string& name) {
  if (base64.empty()) return nullptr;
  const auto bytes = platform::Base64Decode(base64);
  if (!bytes || bytes->size() <= sizeof(kPngSignature) ||
      std::memcmp(bytes->data(), kPngSignature, sizeof(kPngSignature)) != 0)
    return nullptr;
  auto image = engine::Image::Decode(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
  if (!image || image->Empty()) return nullptr;
  return engine::Texture::FromImage(std::move(*image), name);
}

// An empty string stands for "no picture", both when the film has none and when encoding fails.
// The summary is then still sent, without a thumbnail. DecodeThumb turns that empty string back
// into null.
std::string EncodeThumb(const engine::TexturePtr& thumb) {
  if (!thumb || thumb->GetImage().Empty()) return {};
  std::string error;
  const std::vector<uint8_t> png = thumb->GetImage().EncodePng(&error);
  if (png.empty()) {
    Log::Error("ScenesData: thumbnail not encoded: " + error);
    return {};
  }
  return platform::Base64Encode(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

// Stable, so films with equal likes keep the order they were added in: likes 3, 5, 3 sorted
// descending give 5, 3, 3 with the earlier 3 still first. Null entries count as 0 likes.
void StableSortByLikes(ScenesData::FilmList& list, bool descending) {
  std::stable_sort(list.begin(), list.end(), [descending](const auto& a, const auto& b) {
    const int la = a ? a->likes : 0, lb = b ? b->likes : 0;
    return descending ? la > lb : la < lb;
  });
}

bool Holds(const ScenesData::FilmList& list, const std::string& id) {
  return std::any_of(list.begin(), list.end(), [&id](const auto& f) { return f && f->id == id; });
}

}  // namespace

std::shared_ptr<ScenesData::FilmData> ScenesData::FilmFromRecord(const std::string& id, const ServerFilmData& record,
                                                                  const std::string& themeId) {
  auto film = std::make_shared<FilmData>();
  // The backend record carries no keyframe count, so -1 marks it as unknown until something sets
  // it.
  film->framecount = -1;
  film->id = id;
  film->likes = record.likes;
  film->name = record.name;
  film->userID = record.userID;  // present even when the record names nobody: never counted as own
  film->speed = record.speed;
  film->themeId = themeId;
  film->thumb = DecodeThumb(record.thumb, "film_thumb_" + id);
  return film;
}

// ------------------------------------------------------------------ saving

std::string ScenesData::ThemeFor(const FilmData* film) const {
  // A film already shared to a challenge stays there, whichever challenge is selected now.
  if (film && !film->themeId.empty() && film->themeId != defaultThemeId) return film->themeId;
  // With no challenge selected yet, the film is filed under the default one, so a summary is not
  // sent with an empty challenge id as long as `defaultThemeId` is configured.
  std::string theme = SelectedThemeId();
  return theme.empty() ? defaultThemeId : theme;
}

// Sends the current film as an update when FilmExists() says so, otherwise as a new film whose key
// arrives with the answer. Everything the answer needs travels in the ticket, because another film
// may be open by the time it comes.
void ScenesData::SaveToCloud(std::function<void(bool)> done) {
  if (!currentFilmData) currentFilmData = std::make_shared<FilmData>();
  // A second save of a new film before its key came back would create the film twice: it waits
  // for the key and then replaces the film.
  if (creating_ && creating_->film == currentFilmData) {
    // Only the newest keyframes are kept; a third save overwrites the second's. Name and speed go
    // straight into `sent`, so even the summary written for the first save already carries the
    // latest values.
    creating_->again = scenes;
    creating_->sent.name = currentFilmData->name;
    creating_->sent.speed = currentFilmData->speed;
    if (done) creating_->done.push_back(std::move(done));
    return;
  }
  auto ticket = std::make_shared<SaveTicket>();
  ticket->film = currentFilmData;
  // Copied by value: the user can go on renaming the film or changing its speed while the request
  // is under way.
  ticket->sent = *currentFilmData;
  ticket->scenes = scenes;
  ticket->themeId = ThemeFor(currentFilmData.get());
  if (done) ticket->done.push_back(std::move(done));
  engine::Ref<ScenesData> self(this);
  auto answer = [self, ticket](bool ok, const std::string& id) {
    ScenesData* me = self.Get();
    if (!me) return;
    // Compared by ticket, so a late answer for one film does not clear the waiting mark of another
    // film's first save.
    if (me->creating_ == ticket) me->creating_.reset();
    // A success without an id counts as a failure, since the film could not be addressed again.
    // The callbacks of saves that were waiting on this ticket are in the same list, so they hear
    // false as well.
    if (!ok || id.empty()) {
      Log::Error("ScenesData: the backend did not take film '" + ticket->sent.name + "'");
      Events::OnSimplePopup.Invoke("Ops!", "No pudimos guardar tu historia. Revisá la conexión y probá otra vez.");
      for (auto& d : ticket->done)
        if (d) d(false);
      return;
    }
    me->OnFilmSavedToServer(ticket, id);
  };
  if (FilmExists()) {
    cloud->UpdateFilm(currentFDataID, scenes, answer);
  } else {
    // Set before the request goes out, so that a further save of this film finds it and waits.
    // Updates need no such mark: they already have an id, and repeating one replaces the same
    // film.
    creating_ = ticket;
    cloud->SaveFilm(scenes, answer);
  }
}

// Files a film the backend has accepted: cache, record, lists, then the summary. Runs for new
// films and updates alike, and a second time when a save was waiting in `ticket->again`.
void ScenesData::OnFilmSavedToServer(const std::shared_ptr<SaveTicket>& ticket, const std::string& id) {
  cloud->AddToFilmCache(id, ticket->scenes);
  // Read before the record is touched, because the answer may concern a film that is no longer
  // open. Only when it still is may the current film and its id be changed below.
  const bool wasCurrent = currentFilmData == ticket->film;
  // The user's list may have been reloaded since the save was sent, and then holds a different
  // record object with the same id. That one is updated rather than adding the film twice.
  std::shared_ptr<FilmData> record = FindUserFilm(id);
  if (!record) {
    record = ticket->film;
    userFilmsData.push_back(record);
  }
  record->id = id;
  record->framecount = static_cast<int>(ticket->scenes.size());
  record->name = ticket->sent.name;
  record->speed = ticket->sent.speed;
  record->themeId = ticket->themeId;
  record->userID = cloud->Uid();
  // The picture taken while capturing the first keyframe belongs to the film that was saved.
  if (ticket->film->thumb) record->thumb = ticket->film->thumb;
  // Brings the record that was open during the save in line with the listed one, so code still
  // holding the old pointer sees the new id and values.
  if (ticket->film != record) *ticket->film = *record;
  if (wasCurrent) {
    currentFilmData = record;
    currentFDataID = id;
  }

  // Films under the default challenge belong to no public list, so they are kept out of the
  // challenge list; the id check stops an update from listing a film twice.
  if (record->themeId != defaultThemeId && !Holds(themeFilmsData, id)) themeFilmsData.push_back(record);
  ServerFilmData summary;
  summary.thumb = EncodeThumb(record->thumb);
  summary.name = record->name;
  summary.userID = cloud->Uid();
  summary.speed = record->speed;
  cloud->SaveFilmData(record->themeId, id, summary);
  Events::OnUpdateFilmIcon.Invoke();

  // With three quick saves of a new film, the first creates it, the second is overwritten by the
  // third, and one update sends the third's keyframes. The callbacks move to the new ticket, so
  // all three report only after that update. The new ticket has no `again`, so this happens once.
  if (ticket->again) {
    // The saves asked for meanwhile replace the film now that it has its key.
    auto next = std::make_shared<SaveTicket>();
    next->film = record;
    next->sent = ticket->sent;
    next->scenes = std::move(*ticket->again);
    next->themeId = ticket->themeId;
    next->done = std::move(ticket->done);
    engine::Ref<ScenesData> self(this);
    cloud->UpdateFilm(id, next->scenes, [self, next](bool ok, const std::string& savedId) {
      ScenesData* me = self.Get();
      if (!me) return;
      if (!ok) {
        Events::OnSimplePopup.Invoke("Ops!", "No pudimos guardar tu historia. Revisá la conexión y probá otra vez.");
        for (auto& d : next->done)
          if (d) d(false);
        return;
      }
      me->OnFilmSavedToServer(next, savedId);
    });
    return;
  }
  for (auto& d : ticket->done)
    if (d) d(true);
}

// ------------------------------------------------------------------ loading one film

void ScenesData::LoadFromCloud(const std::shared_ptr<FilmData>& film) {
  // The overlay goes up before the cache is tried; LoadSucces takes it down on both the cached and
  // the fetched path.
  Events::OnLoading.Invoke(true);
  if (cloud) {
    if (auto cached = cloud->GetCacheFilmData(film->id)) {
      scenes = std::move(*cached);
      LoadSucces();
      return;
    }
  } else {
    Log::Error("ScenesData: no backend to load film " + film->id + " from");
    return;
  }
  engine::Ref<ScenesData> self(this);
  // The shared record is captured and later compared by pointer with the current film, which tells
  // whether this is still the film the user has open.
  cloud->LoadFilm(*film, [self, film](bool ok, const std::vector<SceneData>* keyframes) {
    ScenesData* me = self.Get();
    if (!me) return;
    // Another film was opened meanwhile: this answer is not the current film's.
    if (me->currentFilmData != film) {
      Log::Debug("ScenesData: dropped the keyframes of film " + film->id + ", no longer open");
      return;
    }
    if (!ok || !keyframes) return;  // the loading overlay's watchdog reports it
    me->scenes = *keyframes;
    // An empty answer becomes one initialised keyframe, so an opened film has at least one to
    // show. It is done before caching, so the cached copy has it too.
    if (me->scenes.empty()) {
      SceneData empty;
      empty.Init();
      me->scenes.push_back(std::move(empty));
    }
    me->cloud->AddToFilmCache(film->id, me->scenes);
    me->LoadSucces();
  });
}

// The common end of a load. The loaders clear `loadedDone` first and it is set again here, so it
// stays false when an answer fails or is dropped.
void ScenesData::LoadSucces() {
  InitLoadedFilm();
  Events::OnLoading.Invoke(false);
  loadedDone = true;
}

// Needs the film to be in the favourites already loaded. An unknown id leaves no film current and
// sends no request. The current film shares its record with the list, so a change to one shows in
// the other.
void ScenesData::LoadFavouriteFilm(const std::string& id) {
  loadedDone = false;
  currentFilmData.reset();
  if (mirelLikesFilmsData) {
    for (const auto& f : *mirelLikesFilmsData)
      if (f && f->id == id) currentFilmData = f;
  }
  if (!currentFilmData) return;
  currentFDataID = id;
  scenes.clear();
  LoadFromCloud(currentFilmData);
}

// Works as LoadFavouriteFilm does, but looks in the challenge list, so the page holding the film
// must have been loaded before.
void ScenesData::LoadThemeFilm(const std::string& id) {
  loadedDone = false;
  currentFilmData.reset();
  for (const auto& f : themeFilmsData)
    if (f && f->id == id) currentFilmData = f;
  if (!currentFilmData) return;
  currentFDataID = id;
  scenes.clear();
  LoadFromCloud(currentFilmData);
}

void ScenesData::LoadWinnerFilm(const std::string& themeId, const std::string& filmId,
                                std::function<void(bool)> done) {
  if (!cloud || filmId.empty()) {
    if (done) done(false);
    return;
  }
  engine::Ref<ScenesData> self(this);
  // The winner's own challenge first, then the others.
  cloud->LoadFilmRecord(
      filmId,
      [self, themeId, filmId, done](const ServerFilmData& record, const std::string& foundIn) {
        ScenesData* me = self.Get();
        if (!me) return;
        // The challenge the film was really found under wins over the one the caller named; the
        // caller's is used only when the backend gives none.
        auto film = FilmFromRecord(filmId, record, foundIn.empty() ? themeId : foundIn);
        me->loadedDone = false;
        me->currentFilmData = film;
        me->currentFDataID = filmId;
        me->scenes.clear();
        me->LoadFromCloud(film);
        // True means the record was found and loading has begun. The keyframes may still be on
        // their way; `loadedDone` tells when they are in.
        if (done) done(true);
      },
      [self, filmId, done] {
        Log::Warning("ScenesData: winner film " + filmId + " is in no challenge");
        if (self && done) done(false);
      });
}

// ------------------------------------------------------------------ the user's films

void ScenesData::OnTokenUpdated() {
  if (!cloud) return;
  if (cloud->ThemeIds().empty()) {
    // One retry at a time: the challenge list may take a while.
    if (!tokenRetryPending_) {
      tokenRetryPending_ = true;
      Invoke(
          [this] {
            // Lowered before the call, so that if the challenge list is still empty the next retry
            // can be scheduled.
            tokenRetryPending_ = false;
            OnTokenUpdated();
          },
          1.0);
    }
    return;
  }
  // Device films left by a move that was cut short move now; the move reloads the list.
  if (IsLogged() && !ReadDeviceIndex().empty()) {
    MigrateFilmDataToServer();
    return;
  }
  LoadUserFilmMetadataFromServer();
}

// Asks for the user's films once per challenge and merges the answers as they come, in whatever
// order. One failed challenge leaves the others' films in place.
void ScenesData::LoadUserFilmMetadataFromServer() {
  if (!IsLogged()) return;
  // Shared by the requests of this round. If a second reload starts, the number goes from 1 to 2
  // and answers still tagged 1 are dropped, so they cannot add films to the newer list.
  const int serial = ++userListSerial_;
  // An open film keeps its id: clearing it would make its next save a second copy.
  if (!currentFilmData) currentFDataID.clear();
  userFilmsData.clear();
  engine::Ref<ScenesData> self(this);
  for (const std::string& themeId : cloud->ThemeIds()) {
    cloud->LoadUserFilmData(themeId, [self, serial, themeId](const FilmRecords* films) {
      ScenesData* me = self.Get();
      if (!me || serial != me->userListSerial_) return;
      if (!films) {
        Log::Warning("ScenesData: the user's films of challenge " + themeId + " could not be read");
        return;
      }
      if (films->empty()) return;
      for (const auto& [id, record] : *films) {
        // Skips a film already listed, whether from another challenge's answer or from a save that
        // finished while the list was loading.
        if (me->FindUserFilm(id)) continue;
        me->userFilmsData.push_back(FilmFromRecord(id, record, themeId));
      }
      me->SortUserFilmsDataByLikes();
      Events::OnUpdateFilmIcon.Invoke();
    });
  }
  SortUserFilmsDataByLikes();
}

// ------------------------------------------------------------------ a challenge's films

void ScenesData::LoadThemeFilmMetadataFromServer(int pageId) {
  if (!cloud) return;
  const std::string themeId = cloud->SelectedThemeId();
  if (themeId.empty()) {
    Log::Debug("Selected Theme is NULL");
    // One overlay and one pending retry: retrying every second must not arm a watchdog each time.
    if (!themeWaiting_) {
      themeWaiting_ = true;
      Events::OnLoading.Invoke(true);
    }
    if (!themeRetryPending_) {
      themeRetryPending_ = true;
      Invoke(
          [this, pageId] {
            themeRetryPending_ = false;
            LoadThemeFilmMetadataFromServer(pageId);
          },
          1.0);
    }
    return;
  }
  themeWaiting_ = false;
  const ShowType type = cloud->CurrentShowType();
  if (auto page = cloud->GetThemeFilmData(themeId, type, pageId)) {
    Log::Debug("Load Theme Film Data from Cache");
    ++themePageSerial_;  // an answer still on its way is older than this page
    themeFilmsData = std::move(*page);
    SortThemeFilmsDataByLikes(type);
    Events::OnUpdateFilmIcon.Invoke();
    Events::OnLoading.Invoke(false);
    return;
  }
  // Only the first page covers the screen with the overlay; further pages extend a list that is
  // already visible.
  Events::OnLoading.Invoke(pageId <= 0);
  std::optional<int> lastLikes;
  // The likes of the last listed film tell the backend where the next page continues. With an
  // empty list the value stays unset.
  if (!themeFilmsData.empty() && themeFilmsData.back()) lastLikes = themeFilmsData.back()->likes;
  const int serial = ++themePageSerial_;
  engine::Ref<ScenesData> self(this);
  cloud->LoadThemeFilmData(themeId, type, pageId, lastLikes, cloud->PaginationLimit(),
                           [self, themeId, type, pageId, serial](const FilmRecords* films, bool failed) {
                             if (ScenesData* me = self.Get()) me->OnThemePage(films, failed, themeId, type, pageId, serial);
                           });
}

void ScenesData::OnThemePage(const FilmRecords* films, bool failed, const std::string& themeId, ShowType type,
                             int pageId, int serial) {
  if (serial != themePageSerial_) {
    Log::Debug("ScenesData: dropped an answer for an older page request of challenge " + themeId);
    return;
  }
  if (failed) {
    // Nothing is cached, so the page is asked for again next time.
    Log::Warning("ScenesData: page " + std::to_string(pageId) + " of challenge " + themeId + " could not be read");
    Events::OnLoading.Invoke(false);
    return;
  }
  // The first page replaces the list, later pages are appended to it. Null records without a
  // failure mean the query matched nothing, so a first page then leaves the list empty.
  if (pageId <= 0) themeFilmsData.clear();
  if (films) {
    Log::Debug("Load Theme Film Data from Server");
    for (const auto& [id, record] : *films) themeFilmsData.push_back(FilmFromRecord(id, record, themeId));
  }
  SortThemeFilmsDataByLikes(type);
  // The whole list so far is cached, not just this page: with 10 films per page, the entry for
  // page 1 holds up to 20. That is why a cache hit can replace the list outright instead of
  // appending.
  if (cloud) cloud->AddToThemeFilmsDataToCache(themeId, themeFilmsData, type, pageId);
  Events::OnUpdateFilmIcon.Invoke();
  Events::OnLoading.Invoke(false);
}

void ScenesData::SortUserFilmsDataByLikes() { StableSortByLikes(userFilmsData, true); }

// BEST puts the most liked first and LAST the least liked; another show type leaves the order as
// it came.
void ScenesData::SortThemeFilmsDataByLikes(ShowType showType) {
  if (showType == ShowType::BEST) StableSortByLikes(themeFilmsData, true);
  else if (showType == ShowType::LAST) StableSortByLikes(themeFilmsData, false);
}

// ------------------------------------------------------------------ the official account's likes

void ScenesData::LoadMirelLikeFilmMetadataFromServer(int pLFactor) {
  // The limit only grows: asking for factor 1 after factor 3 keeps 3, so films already loaded stay
  // within the wanted amount.
  pageLimitFactor = std::max(pageLimitFactor, pLFactor);
  LoadMirelLikeFilmMetadataFromServer();
}

// Fetches the favourites one by one: each answer calls this again until the ids run out or the
// wanted number is reached. With a limit of 10 and a factor of 2 it stops at 20.
void ScenesData::LoadMirelLikeFilmMetadataFromServer() {
  if (!cloud) return;
  const std::vector<std::string> ids = cloud->MirelLikes();
  const int wanted = cloud->PaginationLimit() * pageLimitFactor;
  const int count = static_cast<int>(ids.size());
  if (mirelLikeCount < count && mirelLikeCount < wanted) {
    Events::EnableMoreMirelFav.Invoke(false);
    if (!mirelLikesFilmsData) mirelLikesFilmsData.emplace();
    // One film at a time: a second call while one is on its way would fetch it twice.
    if (mirelRequestPending_) return;
    mirelRequestPending_ = true;
    // `mirelLikeCount` is both the number of ids dealt with and the index of the next one. The
    // test above keeps it below `count`, so the access is in range.
    const std::string id = ids[static_cast<size_t>(mirelLikeCount)];
    engine::Ref<ScenesData> self(this);
    cloud->LoadFilmRecord(
        id,
        [self, id](const ServerFilmData& record, const std::string& themeId) {
          ScenesData* me = self.Get();
          if (!me) return;
          // Cleared before the call below, which would otherwise return at the pending check and
          // end the chain.
          me->mirelRequestPending_ = false;
          Log::Debug("Load Mirel Film Data from Server");
          if (!me->mirelLikesFilmsData) me->mirelLikesFilmsData.emplace();
          me->mirelLikesFilmsData->push_back(FilmFromRecord(id, record, themeId));
          ++me->mirelLikeCount;
          Events::OnLoading.Invoke(false);
          me->LoadMirelLikeFilmMetadataFromServer();
        },
        [self, id] {
          ScenesData* me = self.Get();
          if (!me) return;
          // A favourite that is in no challenge (deleted since) is passed over.
          Log::Warning("ScenesData: official favourite " + id + " is in no challenge; skipped");
          me->mirelRequestPending_ = false;
          // Skipped ids count too, otherwise the same missing film would be asked for again and
          // again. The list can therefore be shorter than this count.
          ++me->mirelLikeCount;
          me->LoadMirelLikeFilmMetadataFromServer();
        });
    return;
  }
  // More can be offered only once the wanted number is reached. With 7 ids and a limit of 10 the
  // chain ends at 7 and the option stays off.
  if (mirelLikeCount >= wanted) Events::EnableMoreMirelFav.Invoke(true);
  Events::OnLoading.Invoke(false);
}

// ------------------------------------------------------------------ moving device films

void ScenesData::MigrateFilmDataToServer() {
  if (!cloud || !IsLogged()) return;
  // `migrateIndex` doubles as the running mark: -1 means idle, so each way out of a move has to
  // set it back.
  if (migrateIndex >= 0) return;  // a move is already running
  migrating_ = ReadDeviceIndex();
  if (migrating_.empty()) {
    LoadUserFilmMetadataFromServer();
    return;
  }
  // Goes from the last film to the first, so that taking one out does not shift the positions of
  // those still waiting.
  migrateIndex = static_cast<int>(migrating_.size()) - 1;
  MigrateFilm();
}

void ScenesData::MigrateFilm() {
  auto film = migrating_[static_cast<size_t>(migrateIndex)];
  // Selecting matters for the summary as well: for a film without a challenge of its own, ThemeFor
  // falls back to the selected one.
  if (!film->themeId.empty()) cloud->SelectATheme(film->themeId);
  else cloud->SetDefaultTheme();
  // The film's own copy of its keyframes: the films still waiting keep their records unchanged.
  FilmData copy = *film;
  std::vector<SceneData> keyframes;
  // LoadScenesFromLocal fills the member `scenes`, so the open film's keyframes are set aside in
  // the local vector during the read. The second swap puts them back and leaves the moved film's
  // keyframes in `keyframes`.
  std::swap(keyframes, scenes);
  LoadScenesFromLocal(copy);
  std::swap(keyframes, scenes);
  engine::Ref<ScenesData> self(this);
  cloud->SaveFilm(keyframes, [self, film, keyframes](bool ok, const std::string& key) {
    ScenesData* me = self.Get();
    if (!me) return;
    if (!ok || key.empty()) {
      Log::Error("ScenesData: moving film " + film->id + " to the backend failed; the move stops");
      // Films not yet moved are still in the device index, so OnTokenUpdated finds them and starts
      // the move again.
      me->migrateIndex = -1;
      me->migrating_.clear();
      return;
    }
    me->OnMigrateFilmToServer(film, keyframes, key);
  });
}

void ScenesData::OnMigrateFilmToServer(const std::shared_ptr<FilmData>& film, const std::vector<SceneData>& keyframes,
                                       const std::string& key) {
  // Cached under the backend's key, since the device id no longer names this film after the move.
  cloud->AddToFilmCache(key, keyframes);
  ServerFilmData summary;
  summary.thumb = EncodeThumb(film->thumb);
  summary.name = film->name;
  summary.userID = cloud->Uid();
  summary.speed = film->speed;
  cloud->SaveFilmData(ThemeFor(film.get()), key, summary);

  // Off the device at once, so a move cut short never sends this film a second time.
  FilmList remaining;
  for (const auto& f : migrating_)
    if (f != film) remaining.push_back(f);
  if (!RemoveDeviceFilm(*film, remaining)) {
    Log::Error("ScenesData: film " + film->id + " moved but is still in the device index; the move stops");
    migrateIndex = -1;
    migrating_.clear();
    return;
  }
  migrating_ = std::move(remaining);
  // Device ids and backend keys share this list, so the format check limits the removal to the
  // device entry.
  userFilmsData.erase(std::remove_if(userFilmsData.begin(), userFilmsData.end(),
                                     [&film](const auto& f) { return f && IsDeviceFilmId(f->id) && f->id == film->id; }),
                      userFilmsData.end());
  // With three films the index runs 2, 1, 0 while the list shrinks to 2, 1, 0 entries, so it
  // points at the last remaining film each time. After the third it is -1 and the move is
  // finished.
  --migrateIndex;
  if (migrateIndex >= 0 && migrateIndex < static_cast<int>(migrating_.size())) {
    MigrateFilm();
    return;
  }
  migrateIndex = -1;
  migrating_.clear();
  userFilmsData.clear();
  UpdateLocalFilmData();
  Invoke([this] { LoadUserFilmMetadataFromServer(); }, 2.0);
}

// `remaining` is the index as it should read without this film. Returns true once the keys and the
// index are committed; the picture file has no say in the result.
bool ScenesData::RemoveDeviceFilm(const FilmData& film, FilmList& remaining) {
  if (!store) return false;
  {
    // Keyframes and index change in one transaction, so the index cannot go on listing a film
    // whose keyframes are gone.
    auto tx = store->BeginTransaction();
    bool ok = tx.Active();
    // Keyframe keys count from 0: film "7" with 3 keyframes loses FilmId_7_0 to FilmId_7_2. The
    // first failed delete ends the loop and the method returns before Commit.
    for (int n = 0; ok && n < film.framecount; ++n) ok = store->DeleteKey(KeyframeKey(film.id, n));
    const std::string index = IndexText(remaining);
    // After the last film the key itself is deleted instead of storing an empty index.
    if (ok) ok = index.empty() ? store->DeleteKey(kIndexKey) : store->SetString(kIndexKey, index);
    if (!ok || !tx.Commit()) return false;
  }
  if (auto folder = ThumbsFolder()) {
    std::error_code ec;
    // Done only after the commit, so a failed transaction leaves the film its picture. The error
    // code is ignored because a film may have no thumbnail file.
    std::filesystem::remove(*folder / ("movie_thumb_" + film.id + ".png"), ec);
  }
  return true;
}
