// The one place where database paths, queries and request addresses are spelled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.h"

namespace backend {

// A key the database accepts and that cannot change which node a request addresses:
// not empty, at most 768 bytes of valid UTF-8, none of . $ # [ ] / and no control characters.
bool IsValidKey(std::string_view key);

// A node path built from checked segments. One bad segment (empty, or not a valid key) makes
// the whole path invalid, so an empty film id can never widen a DELETE to a whole theme.
class DbPath {
 public:
  DbPath() = default;
  DbPath Child(std::string_view segment) const;
  bool ok() const { return ok_; }
  const std::vector<std::string>& segments() const { return segments_; }
  // "/usuarios/abc" ("" for the root).
  std::string Text() const;

 private:
  std::vector<std::string> segments_;
  bool ok_ = true;
};

// Query parameters of a read; values are written as JSON and percent-encoded.
class DbQuery {
 public:
  DbQuery& OrderBy(std::string_view childOrSpecial);  // "likes", "userID", "$key"
  DbQuery& EqualTo(std::string_view value);
  DbQuery& StartAt(int64_t value);
  DbQuery& EndAt(int64_t value);
  DbQuery& LimitToFirst(int n);
  DbQuery& LimitToLast(int n);
  bool empty() const { return params_.empty(); }
  // "orderBy=%22likes%22&limitToLast=25" in the order the parameters were added.
  std::string Text() const;

 private:
  std::vector<std::pair<std::string, std::string>> params_;
};

// How the ".json" suffix is attached: "/likes/.json" or "/likes.json" address the same node.
enum class JsonSuffix { Slash, Direct };

// The full address, or nothing when the path is invalid or the token is needed but empty.
// The token, when given, always comes last ("?auth=" or "&auth=").
std::optional<std::string> BuildUrl(std::string_view databaseURL, const DbPath& path,
                                    JsonSuffix suffix, const DbQuery& query = {},
                                    std::optional<std::string_view> token = std::nullopt);

// The tree of the app's database.
namespace layout {
DbPath User(std::string_view uid);
DbPath UserScore(std::string_view uid);
DbPath UserLikes(std::string_view uid);
DbPath UserWinnerFilms(std::string_view uid);
DbPath UserName(std::string_view uid);
DbPath UserFilms(std::string_view uid);
DbPath Film(std::string_view uid, std::string_view filmId);
DbPath ThemeFilms(std::string_view themeId);
DbPath FilmMeta(std::string_view themeId, std::string_view filmId);
DbPath FilmMetaLikes(std::string_view themeId, std::string_view filmId);
DbPath FilmMetaThumb(std::string_view themeId, std::string_view filmId);
DbPath Themes();
DbPath Theme(std::string_view themeId);
DbPath Inventory(std::string_view uid, std::string_view typeName);
DbPath Catalogues();
DbPath ThemePrizes();
DbPath ShareInfo();
}  // namespace layout

}  // namespace backend
