/*
 * Builds the addresses of database requests. The layout functions compose a DbPath segment by
 * segment, DbQuery collects parameters, and BuildUrl joins both with the optional token. A bad
 * segment does not stop the composing: it marks the path, the mark passes on to all paths derived
 * from it, and BuildUrl then returns nothing. Deeper layout functions build on shallower ones, so
 * renaming a node in one place moves everything below it.
 */
#include "backend/database_layout.h"

#include "platform/http_client.h"

namespace backend {

namespace {

// Length of the UTF-8 sequence starting at `c`, 0 when `c` cannot start one.
int Utf8Length(unsigned char c) {
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 could only start overlong forms, and bytes above 0xF4 would pass the end of
  // Unicode. Bytes from 0x80 to 0xBF only continue a sequence, so they cannot start one.
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

}  // namespace

bool IsValidKey(std::string_view key) {
  // The limit counts UTF-8 bytes, not characters: a key made only of two-byte letters may have 384
  // of them.
  if (key.empty() || key.size() > 768) return false;
  for (size_t i = 0; i < key.size();) {
    const auto c = static_cast<unsigned char>(key[i]);
    const int len = Utf8Length(c);
    // This must come before the continuation bytes are read. A three-byte lead with just one byte
    // after it would otherwise send the loop past the end of the key.
    if (len == 0 || i + len > key.size()) return false;
    for (int k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(key[i + k]) & 0xC0) != 0x80) return false;
    }
    if (len == 1) {
      if (c < 0x20 || c == 0x7F) return false;
      switch (c) {
        // The database forbids these characters in keys. A slash would also split one segment into
        // two and so address a different node.
        case '.': case '$': case '#': case '[': case ']': case '/':
          return false;
        default:
          break;
      }
    }
    i += len;
  }
  return true;
}

// Returns a new path and leaves this one as it was, so a common parent can be reused. `ok_` is
// only ever cleared here, and a valid child does not restore it. The bad segment is still
// appended, so Text() alone does not show that a path is unusable.
DbPath DbPath::Child(std::string_view segment) const {
  DbPath next = *this;
  if (!IsValidKey(segment)) next.ok_ = false;
  next.segments_.emplace_back(segment);
  return next;
}

// A path without segments gives an empty text, which addresses the root. User("u1") with the child
// score gives /usuarios/u1/score.
std::string DbPath::Text() const {
  std::string text;
  for (const auto& s : segments_) {
    text += '/';
    text += s;
  }
  return text;
}

DbQuery& DbQuery::OrderBy(std::string_view childOrSpecial) {
  // The database expects text parameters as JSON, quotes included: likes becomes "likes" here, and
  // Text() later escapes it to %22likes%22. Numbers, as in StartAt, go without quotes.
  params_.emplace_back("orderBy", platform::ToJsonText(platform::Json(std::string(childOrSpecial))));
  return *this;
}
DbQuery& DbQuery::EqualTo(std::string_view value) {
  params_.emplace_back("equalTo", platform::ToJsonText(platform::Json(std::string(value))));
  return *this;
}
DbQuery& DbQuery::StartAt(int64_t value) {
  params_.emplace_back("startAt", std::to_string(value));
  return *this;
}
DbQuery& DbQuery::EndAt(int64_t value) {
  params_.emplace_back("endAt", std::to_string(value));
  return *this;
}
DbQuery& DbQuery::LimitToFirst(int n) {
  params_.emplace_back("limitToFirst", std::to_string(n));
  return *this;
}
DbQuery& DbQuery::LimitToLast(int n) {
  params_.emplace_back("limitToLast", std::to_string(n));
  return *this;
}

std::string DbQuery::Text() const {
  std::string text;
  for (const auto& [name, value] : params_) {
    if (!text.empty()) text += '&';
    text += name;
    text += '=';
    // Only the values are escaped; the names are the fixed words set by the methods above. Values
    // must stay unescaped until here, or they would be escaped twice.
    text += platform::HttpClient::Escape(value);
  }
  return text;
}

std::optional<std::string> BuildUrl(std::string_view databaseURL, const DbPath& path,
                                    JsonSuffix suffix, const DbQuery& query,
                                    std::optional<std::string_view> token) {
  if (!path.ok() || databaseURL.empty()) return std::nullopt;
  // No token at all means a request without one, but an empty token means that one was wanted and
  // is not there, so no address is built.
  if (token && token->empty()) return std::nullopt;
  std::string url(databaseURL);
  while (!url.empty() && url.back() == '/') url.pop_back();
  url += path.Text();
  // With db/ as the base, User("u1") gives db/usuarios/u1.json with the direct suffix and
  // db/usuarios/u1/.json with the slash one.
  url += suffix == JsonSuffix::Slash ? "/.json" : ".json";
  std::string q = query.Text();
  if (token) {
    // The separator is added only after an existing query, so a token on its own follows the
    // question mark directly.
    if (!q.empty()) q += '&';
    q += "auth=";
    q += platform::HttpClient::Escape(*token);
  }
  if (!q.empty()) {
    url += '?';
    url += q;
  }
  return url;
}

namespace layout {
DbPath User(std::string_view uid) { return DbPath().Child("usuarios").Child(uid); }
DbPath UserScore(std::string_view uid) { return User(uid).Child("score"); }
DbPath UserLikes(std::string_view uid) { return User(uid).Child("likes"); }
DbPath UserWinnerFilms(std::string_view uid) { return User(uid).Child("winnerFilmsID"); }
DbPath UserName(std::string_view uid) { return User(uid).Child("username"); }
DbPath UserFilms(std::string_view uid) { return DbPath().Child("historias").Child(uid); }
DbPath Film(std::string_view uid, std::string_view filmId) { return UserFilms(uid).Child(filmId); }
// Theme films share the historias root with the users' own films; mdata stands where UserFilms
// puts the uid.
DbPath ThemeFilms(std::string_view themeId) {
  return DbPath().Child("historias").Child("mdata").Child(themeId);
}
DbPath FilmMeta(std::string_view themeId, std::string_view filmId) {
  return ThemeFilms(themeId).Child(filmId);
}
DbPath FilmMetaLikes(std::string_view themeId, std::string_view filmId) {
  return FilmMeta(themeId, filmId).Child("likes");
}
DbPath FilmMetaThumb(std::string_view themeId, std::string_view filmId) {
  return FilmMeta(themeId, filmId).Child("thumb");
}
DbPath Themes() { return DbPath().Child("temas"); }
DbPath Theme(std::string_view themeId) { return Themes().Child(themeId); }
DbPath Inventory(std::string_view uid, std::string_view typeName) {
  return DbPath().Child("inventario").Child(uid).Child(typeName);
}
DbPath Catalogues() { return DbPath().Child("catalogos"); }
DbPath ThemePrizes() { return DbPath().Child("premios").Child("theme"); }
DbPath ShareInfo() { return DbPath().Child("share"); }
}  // namespace layout

}  // namespace backend
