// FirebaseAuthManager: films (saving, loading and deleting them, and their records under challenges).
#include "backend/backend_client.h"

#include "backend/client_helpers.h"
#include "platform/log.h"

using platform::HttpMethod;
using platform::Json;
using platform::Log;
using backend::client::ErrorText;

// Posts the keyframes under the signed-in user's films. The service picks the key of the new film
// and answers with it as "name"; that key is the film id the callback receives.
void FirebaseAuthManager::SaveFilmToServer(const std::vector<SceneData>& sd,
                                           std::function<void(bool, const std::string&)> callback) {
  DbCall call{"SaveFilmToServer", HttpMethod::Post, backend::layout::UserFilms(Uid())};
  call.withToken = true;
  call.body = platform::ToJsonText(KeyframesToJson(sd));
  Send(
      std::move(call),
      [callback](const platform::HttpResponse& r) {
        PostResponse post{platform::GetString(r.json, "name")};
        // The key becomes part of the path in later calls for this film, so an unusable one is
        // treated as a refused save: returning false leads to the failure handler, and the caller
        // hears (false, "").
        if (!backend::IsValidKey(post.name)) return false;
        if (callback) callback(true, post.name);
        Log::Debug("Response: " + post.name);
        return true;
      },
      // A refused save is the caller's to report: it must not look like a saved film.
      [callback](const std::string&) {
        if (callback) callback(false, "");
      });
}

void FirebaseAuthManager::UpdateFilmToServer(const std::string& filmId, const std::vector<SceneData>& sd,
                                             std::function<void(bool, const std::string&)> callback) {
  // PUT replaces everything stored under the film id, so scenes removed since the last save do not
  // linger.
  DbCall call{"UpdateFilmToServer", HttpMethod::Put, backend::layout::Film(Uid(), filmId)};
  call.withToken = true;
  call.body = platform::ToJsonText(KeyframesToJson(sd));
  // Only the first 4000 characters are logged, because a film's keyframes can be long.
  Log::Debug(call.body.substr(0, 4000));
  Send(
      std::move(call),
      [this, callback, filmId](const platform::HttpResponse& r) {
        if (callback) callback(true, filmId);
        LogResponse(r);
        return true;
      },
      [callback](const std::string&) {
        if (callback) callback(false, "");
      });
}

void FirebaseAuthManager::DeleteFilm(const ScenesData::FilmData& fd,
                                     std::function<void(const std::string&)> callback) {
  // The keyframes lie under their author: an administrator deleting a child's story removes
  // the child's keyframes, not a path under the administrator's own uid.
  const std::string owner = fd.userID && !fd.userID->empty() ? *fd.userID : Uid();
  DbCall call{"DeleteFilm", HttpMethod::Delete, backend::layout::Film(owner, fd.id)};
  call.withToken = true;
  // Copied because the answer arrives after this function has returned, when `fd` may no longer
  // exist.
  const std::string themeId = fd.themeId;
  const std::string id = fd.id;
  // Order matters: the film's record leaves the challenge only once its keyframes are deleted. If
  // that first request fails, the record stays and the callback does not run. The callback does
  // not wait for the second delete, so it says nothing about its outcome.
  Send(std::move(call), [this, callback, themeId, id](const platform::HttpResponse&) {
    DeleteFilmDataFromTheme(themeId, id);
    if (callback) callback(id);
    return true;
  });
}

void FirebaseAuthManager::LoadFilmFromServer(const ScenesData::FilmData& fd,
                                             std::function<void(bool, const std::vector<SceneData>*)> callback) {
  // Films lie under their author's uid, so another user's film is read from there; a film with no
  // author given is taken as the signed-in user's own.
  const std::string owner = fd.userID && !fd.userID->empty() ? *fd.userID : Uid();
  DbCall call{"LoadFilmFromServer", HttpMethod::Get, backend::layout::Film(owner, fd.id)};
  Send(
      std::move(call),
      [callback](const platform::HttpResponse& r) {
        const auto scenes = KeyframesFromJson(r.json);
        if (!scenes) return false;
        // The pointer leads to a local of this handler: a callback that needs the scenes later
        // must copy them.
        if (callback) callback(true, &*scenes);
        return true;
      },
      [callback](const std::string&) {
        if (callback) callback(false, nullptr);
      });
}

void FirebaseAuthManager::SaveFilmDataToServer(const std::string& themeId, const std::string& filmId,
                                               const ScenesData::ServerFilmData& fd) {
  // A PATCH with the likes as "add nothing": a re-save keeps the film's likes, a new film gets 0.
  DbCall call{"SaveFilmDataToServer", HttpMethod::Patch, backend::layout::FilmMeta(themeId, filmId)};
  call.withToken = true;
  Json body = Json::object();
  body["thumb"] = fd.thumb;
  body["name"] = fd.name;
  body["userID"] = fd.userID;
  // Goes out as {".sv": {"increment": 0}}, which the service resolves against the stored number
  // when it applies the write. A film at 7 likes stays at 7, and likes arriving during the save
  // are kept. Sending fd.likes instead would overwrite them with the device's older count.
  body["likes"] = {{".sv", {{"increment", 0}}}};
  body["speed"] = fd.speed;
  call.body = platform::ToJsonText(body);
  Send(std::move(call), [this](const platform::HttpResponse& r) {
    LogResponse(r);
    return true;
  });
}

void FirebaseAuthManager::DeleteFilmDataFromTheme(const std::string& themeId, const std::string& filmId) {
  // A new story still carries its device number until its first save: nothing of it is filed
  // in any challenge, and the rules would only refuse the request.
  if (ScenesData::IsDeviceFilmId(filmId)) {
    Log::Debug("Server: DeleteFilmDataFromTheme: " + filmId + " is not filed yet");
    return;
  }
  DbCall call{"DeleteFilmDataFromTheme", HttpMethod::Delete, backend::layout::FilmMeta(themeId, filmId),
              backend::JsonSuffix::Direct};
  call.withToken = true;
  // No handlers are passed, so the caller is not told how the delete ended.
  Send(std::move(call), nullptr);
}

void FirebaseAuthManager::LoadUserFilmDataFromServer(
    const std::string& themeId, std::function<void(const FilmRecords&, const std::string&)> callback,
    std::function<void()> onFailure) {
  DbCall call{"LoadUserFilmDataFromServer " + themeId, HttpMethod::Get, backend::layout::ThemeFilms(themeId)};
  call.withToken = true;
  // The service does the filtering: only records whose userID equals the signed-in uid come back,
  // not the whole challenge.
  call.query.OrderBy("userID").EqualTo(Uid());
  Send(
      std::move(call),
      [callback, themeId](const platform::HttpResponse& r) {
        // No film of this user in the challenge: the query matches nothing, which is no error.
        const auto records = r.json.is_null() ? std::optional<FilmRecords>(FilmRecords{}) : FilmRecordsFromJson(r.json);
        if (!records) return false;
        if (callback) callback(*records, themeId);
        return true;
      },
      [onFailure](const std::string&) {
        if (onFailure) onFailure();
      });
}

void FirebaseAuthManager::LoadThemeFilmDataFromServer(
    const std::string& themeId, ShowType showType,
    std::function<void(const FilmRecords*, const std::string&, ShowType, int)> callback, int pageId,
    std::optional<int> lastLikes, int pageSize, std::function<void()> onFailure) {
  DbCall call{"LoadThemeFilmDataFromServer", HttpMethod::Get, backend::layout::ThemeFilms(themeId)};
  // Keeps the limit at 1 or more, whatever page size the caller passes.
  const int n = std::max(1, pageSize);
  // Shared by the early exit below and by Send. It runs onFailure first and then the callback too,
  // with an empty list rather than null, since null is kept for a query that matched nothing.
  auto fail = [callback, onFailure, themeId, showType, pageId](const std::string&) {
    if (onFailure) onFailure();
    const FilmRecords empty;
    if (callback) callback(&empty, themeId, showType, pageId);
  };
  if (pageId <= 0) {
    // The first page needs no bound. LimitToLast takes the end of the ascending order: the highest
    // like counts here, and the highest keys in the branch below.
    if (showType == ShowType::BEST) call.query.OrderBy("likes").LimitToLast(n);
    else call.query.OrderBy("$key").LimitToLast(n);
  } else if (!lastLikes) {
    // A later page needs the page before it; without one there is nothing to continue from.
    Log::Error("LoadThemeFilmDataFromServer: page " + std::to_string(pageId) + " without an earlier page");
    // Deferred rather than called directly, so the caller gets its answer after this function has
    // returned, just as with a real request.
    Invoke([fail] { fail("no earlier page"); }, 0.0);
    return;
  } else if (showType == ShowType::BEST) {
    // EndAt includes its bound, so without the -1 the last listed film would come back. If that
    // film has 12 likes, this asks for the n highest counts among films with 11 or fewer.
    call.query.OrderBy("likes").EndAt(*lastLikes - 1).LimitToLast(n);
  } else {
    call.query.OrderBy("likes").StartAt(*lastLikes + 1).LimitToFirst(n);
  }
  Send(
      std::move(call),
      [callback, themeId, showType, pageId](const platform::HttpResponse& r) {
        if (r.json.is_null()) {
          // Counts as success: null tells the caller that there are no films here, and onFailure
          // does not run.
          if (callback) callback(nullptr, themeId, showType, pageId);
          return true;
        }
        const auto records = FilmRecordsFromJson(r.json);
        if (!records) return false;
        if (callback) callback(&*records, themeId, showType, pageId);
        return true;
      },
      fail);
}

// Searches one challenge per request, each failure starting the next. With challenges A, B, C and
// the film under B, A answers null, the handler calls this again with index 1, B answers with a
// record and the callback runs; C is not asked. Any failed request moves the search on, so
// notFound can also follow from challenges that could not be read.
void FirebaseAuthManager::LoadMirelLikedFilmDataFromServer(
    const std::vector<std::string>& themeIds, size_t themeIdIndex, const std::string& id,
    std::function<void(const std::string&, const ScenesData::ServerFilmData&, const std::string&)> callback,
    std::function<void()> notFound) {
  if (themeIdIndex >= themeIds.size()) {
    // Reached after the last challenge, or at once for an empty list; deferring it keeps both
    // cases asynchronous for the caller.
    if (notFound) Invoke(notFound, 0.0);
    return;
  }
  const std::string themeId = themeIds[themeIdIndex];
  DbCall call{"LoadThemeFilmDataFromServer", HttpMethod::Get, backend::layout::FilmMeta(themeId, id)};
  engine::Ref<FirebaseAuthManager> self(this);
  Send(
      std::move(call),
      [callback, id, themeId](const platform::HttpResponse& r) {
        // A challenge without the film answers null. Reporting that as failure is what drives the
        // search to the next one.
        if (!r.json.is_object()) return false;
        if (callback) callback(id, FilmRecordFromJson(r.json), themeId);
        return true;
      },
      [self, this, themeIds, themeIdIndex, id, callback, notFound](const std::string&) {
        // `self` is tested before the member call because the answer may come after this component
        // is gone; the search then ends without either callback.
        if (self) LoadMirelLikedFilmDataFromServer(themeIds, themeIdIndex + 1, id, callback, notFound);
      });
}

void FirebaseAuthManager::GetWinnerThumb(const std::string& themeId, const std::string& filmId,
                                         std::function<void(const std::string&, const std::string&)> callback) {
  // Bypasses Send because the caller wants the body as raw text, not parsed JSON. The URL is
  // therefore built here, and ids that cannot form a path end the call with a log line and no
  // callback.
  const auto url = backend::BuildUrl(config_.databaseURL, backend::layout::FilmMetaThumb(themeId, filmId),
                                     backend::JsonSuffix::Slash);
  if (!url) {
    Log::Error("GetWinnerThumb: invalid film or theme id");
    return;
  }
  engine::Ref<FirebaseAuthManager> self(this);
  // Counted by hand, since this request goes straight to the HTTP client.
  ++requestCount_;
  http_.GetText(
      *url,
      [self, callback, filmId](const platform::HttpResponse& r) {
        if (self && callback) callback(filmId, r.body);
      },
      [](const platform::HttpError& e) { Log::Error("GetWinnerThumb: " + ErrorText(e)); });
}
