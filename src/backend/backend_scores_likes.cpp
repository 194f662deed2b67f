// FirebaseAuthManager: the user's score, likes, winner films and names, and film like counts.
#include "backend/backend_client.h"

#include "backend/client_helpers.h"
#include "platform/log.h"

using platform::HttpMethod;
using platform::Json;
using platform::Log;
using backend::client::StripQuotes;
using backend::client::ParseDecimal;
using backend::client::SetKeys;
using backend::client::AddSetMember;

// The score travels as decimal text: 1500 is stored as "1500", the form LoadScoreFromServer reads
// back. PATCH changes only `score`, so the likes, the username and the winner films under the same
// user stay.
void FirebaseAuthManager::SetScoreToServer(int64_t score, std::function<void(bool)> done) {
  DbCall call{"SetScoreToServer", HttpMethod::Patch, backend::layout::User(Uid())};
  call.withToken = true;
  call.body = platform::ToJsonText(Json{{"score", std::to_string(score)}});
  SendWrite(std::move(call), std::move(done));
}

void FirebaseAuthManager::LoadScoreFromServer(std::function<void(const std::string&)> callback) {
  DbCall call{"LoadScoreFromServer", HttpMethod::Get, backend::layout::UserScore(Uid()),
              backend::JsonSuffix::Direct};
  call.withToken = true;
  // The answer is read as raw text: a stored "1500" arrives with its quotes, StripQuotes leaves
  // 1500, and ParseDecimal serves only as a check. The callback gets the text, not the parsed
  // number.
  call.parse = Parse::Text;
  Send(std::move(call), [callback](const platform::HttpResponse& r) {
    const std::string text = StripQuotes(r.body);
    // "null" (no balance yet) or anything else that is not a number leaves the balance alone.
    if (!ParseDecimal(text)) return false;
    if (callback) callback(text);
    return true;
  });
}

// Records the film in the user's own set only. The film's public counter is changed by
// AddLikeCountToFilm, or together with this record by LikeFilm.
void FirebaseAuthManager::AddUserLikeToServer(const std::string& filmId) {
  DbCall call{"AddUserLikeToServer", HttpMethod::Patch, backend::layout::UserLikes(Uid())};
  call.withToken = true;
  AddSetMember(call, filmId);
  Send(std::move(call), [this](const platform::HttpResponse& r) {
    LogResponse(r);
    return true;
  });
}

void FirebaseAuthManager::LoadUserLikeFromServer(std::function<void(const Keys&)> callback) {
  DbCall call{"LoadUserLikeFromServer", HttpMethod::Get, backend::layout::UserLikes(Uid()),
              backend::JsonSuffix::Direct};
  call.withToken = true;
  Send(std::move(call), [callback](const platform::HttpResponse& r) {
    const auto keys = SetKeys(r.json);
    // The database answers null for a node that does not exist, and SetKeys refuses null. A user
    // without likes therefore gets no callback here, unlike in LoadMirelLikeFromServer, which
    // reports an empty list.
    if (!keys) return false;
    if (callback) callback(*keys);
    return true;
  });
}

// Reads the likes of the account named by `userID`, not of the signed-in user, and asks for no
// token.
void FirebaseAuthManager::LoadMirelLikeFromServer(const std::string& userID,
                                                  std::function<void(const Keys&)> callback) {
  DbCall call{"LoadUserLikeFromServer", HttpMethod::Get, backend::layout::UserLikes(userID),
              backend::JsonSuffix::Direct};
  Send(std::move(call), [callback](const platform::HttpResponse& r) {
    // An official account that has liked nothing yet has no set at all: that is an empty list.
    if (r.json.is_null()) {
      if (callback) callback({});
      return true;
    }
    const auto keys = SetKeys(r.json);
    if (!keys) return false;
    if (callback) callback(*keys);
    return true;
  });
}

// `index` is not sent to the server. It comes back through the callback, so a caller storing
// several winners can match each answer to its entry. There is no failure handler, so a failed
// write does not report its index.
void FirebaseAuthManager::SetNewWinnerFilmID(const std::string& filmID, std::function<void(int)> callback,
                                             int index) {
  DbCall call{"AddUserWinnerFilmsIDToServer", HttpMethod::Patch, backend::layout::UserWinnerFilms(Uid())};
  call.withToken = true;
  AddSetMember(call, filmID);
  Send(std::move(call), [this, callback, index](const platform::HttpResponse& r) {
    if (callback) callback(index);
    LogResponse(r);
    return true;
  });
}

// Unlike the likes loaders, this one also reports failure, with a null pointer. On success the
// pointer refers to a local list and must not be kept after the callback returns.
void FirebaseAuthManager::GetWinnerFilmsId(std::function<void(const Keys*)> callback) {
  DbCall call{"LoadUserWinnerFilmsIDFromServer", HttpMethod::Get,
              backend::layout::UserWinnerFilms(Uid()), backend::JsonSuffix::Direct};
  call.withToken = true;
  Send(
      std::move(call),
      [callback](const platform::HttpResponse& r) {
        const auto keys = SetKeys(r.json);
        if (!keys) return false;
        if (callback) callback(&*keys);
        return true;
      },
      [callback](const std::string&) {
        if (callback) callback(nullptr);
      });
}

void FirebaseAuthManager::GetUsernameFromServer(
    const std::string& uid, std::function<void(const std::string&, const std::string&)> callback) {
  DbCall call{"GetUsernameFromServer", HttpMethod::Get, backend::layout::UserName(uid),
              backend::JsonSuffix::Direct};
  call.parse = Parse::Text;
  Send(std::move(call), [callback, uid](const platform::HttpResponse& r) {
    // The comparison comes before the quotes are removed. A missing name arrives as bare null,
    // while a user really called null arrives in quotes and passes; stripping first would make the
    // two look the same.
    if (r.body == "null") return false;
    if (callback) callback(uid, StripQuotes(r.body));
    return true;
  });
}

void FirebaseAuthManager::AddLikeCountToFilm(const std::string& themeId, const std::string& filmId,
                                             int step) {
  DbCall call{"AddLikeCountToFilm", HttpMethod::Patch, backend::layout::FilmMeta(themeId, filmId)};
  call.withToken = true;
  // The server does the addition, so likes sent at the same time add up instead of overwriting
  // each other: from 7, two clients with step 1 give 9. Reading the count and writing back count +
  // 1 could end at 8.
  call.body = platform::ToJsonText(Json{{"likes", {{".sv", {{"increment", step}}}}}});
  // This address is built for the log only and no token is passed in, so the log line does not
  // carry one. An invalid path gives no address and nothing is logged.
  if (const auto url = backend::BuildUrl(config_.databaseURL, call.path, call.suffix)) {
    Log::Debug("AddLikeCountToFilm url : " + *url);
  }
  Send(std::move(call), [this](const platform::HttpResponse& r) {
    LogResponse(r);
    return true;
  });
}

// Changes the film's counter and the user's record in one request. The database applies such a
// multi-path update as a whole or not at all, so the two cannot drift apart as they could with
// separate calls to AddLikeCountToFilm and AddUserLikeToServer.
void FirebaseAuthManager::LikeFilm(const std::string& themeId, const std::string& filmId, int step) {
  const backend::DbPath count = backend::layout::FilmMetaLikes(themeId, filmId);
  const backend::DbPath record = backend::layout::UserLikes(Uid()).Child(filmId);
  // The ids end up in the body while the call itself is addressed to the root, so the check on the
  // call's path would not notice a bad id. Both paths must be tested here before their text is
  // used.
  if (!count.ok() || !record.ok()) {
    Log::Warning("LikeFilm: the film id or theme id is no valid key");
    return;
  }
  DbCall call{"LikeFilm", HttpMethod::Patch, backend::DbPath()};
  call.withToken = true;
  Json body = Json::object();
  // Keys of the body are paths relative to the root, so the leading slash is cut:
  // /historias/mdata/t1/f1/likes becomes historias/mdata/t1/f1/likes.
  body[count.Text().substr(1)] = {{".sv", {{"increment", step}}}};
  body[record.Text().substr(1)] = "";
  call.body = platform::ToJsonText(body);
  Send(std::move(call), [this](const platform::HttpResponse& r) {
    LogResponse(r);
    return true;
  });
}

void FirebaseAuthManager::UpdateLikeFilmDataFromServer(const std::string& themeId,
                                                       const std::string& filmId,
                                                       std::function<void(int)> callback) {
  DbCall call{"UpdateLikeFilmDataFromServer", HttpMethod::Get,
              backend::layout::FilmMetaLikes(themeId, filmId), backend::JsonSuffix::Direct};
  call.parse = Parse::Text;
  Send(std::move(call), [callback](const platform::HttpResponse& r) {
    // The counter is stored as a number and arrives without quotes, so no stripping is needed: 12
    // gives 12. A film without a counter answers null, which does not parse, and the callback is
    // not called.
    const auto count = ParseDecimal(r.body);
    if (!count) return false;
    if (callback) callback(static_cast<int>(*count));
    return true;
  });
}
