#include "backend/database_layout.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

TEST(DatabaseKey, AcceptsOnlyKeysThatStayOneSegment) {
  struct Case { std::string key; bool ok; };
  const Case cases[] = {
      {"-Nabc_DEF123", true},
      {"a9X2kQ7mZpR4tY1uW3eS5dF6gH8j", true},
      {"José ñandú", true},
      {"", false},
      {"a/b", false},
      {"..", false},
      {"a.json", false},
      {"$key", false},
      {"a#b", false},
      {"a[0]", false},
      {"x?auth=y", true},  // '?' is legal in a key; the path escapes nothing but is never a query
      {std::string("a\0b", 3), false},
      {"tab\there", false},
      {"\x7f", false},
      {"\xc3", false},          // truncated UTF-8
      {"\xff\xfe", false},      // not UTF-8
      {std::string(768, 'k'), true},
      {std::string(769, 'k'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidKey(c.key), c.ok) << '"' << c.key << '"';
}

TEST(DatabaseUrl, BuildsTheAddressesTheServiceExpects) {
  const std::string base = "http://127.0.0.1:9400";
  EXPECT_EQ(*BuildUrl(base, layout::User("u1"), JsonSuffix::Slash, {}, "tok"),
            base + "/usuarios/u1/.json?auth=tok");
  EXPECT_EQ(*BuildUrl(base + "/", layout::UserLikes("u1"), JsonSuffix::Direct),
            base + "/usuarios/u1/likes.json");
  EXPECT_EQ(*BuildUrl(base, layout::ThemeFilms("t1"), JsonSuffix::Slash,
                      DbQuery().OrderBy("userID").EqualTo("u1"), "tok"),
            base + "/historias/mdata/t1/.json?orderBy=%22userID%22&equalTo=%22u1%22&auth=tok");
  EXPECT_EQ(*BuildUrl(base, layout::ThemeFilms("t1"), JsonSuffix::Slash,
                      DbQuery().OrderBy("likes").EndAt(4).LimitToLast(25)),
            base + "/historias/mdata/t1/.json?orderBy=%22likes%22&endAt=4&limitToLast=25");
  EXPECT_EQ(*BuildUrl(base, layout::ThemeFilms("t1"), JsonSuffix::Slash,
                      DbQuery().OrderBy("$key").LimitToLast(10)),
            base + "/historias/mdata/t1/.json?orderBy=%22%24key%22&limitToLast=10");
}

TEST(DatabaseUrl, RefusesPathsThatWouldAddressAnotherNode) {
  const std::string base = "http://127.0.0.1:9400";
  // An empty film id would turn a DELETE of one film into a DELETE of the whole theme.
  EXPECT_FALSE(BuildUrl(base, layout::FilmMeta("t1", ""), JsonSuffix::Slash, {}, "tok"));
  EXPECT_FALSE(BuildUrl(base, layout::Film("u1", "../usuarios"), JsonSuffix::Slash, {}, "tok"));
  EXPECT_FALSE(BuildUrl(base, layout::Inventory("u1/OBJECT", "CLOTH"), JsonSuffix::Slash));
  EXPECT_FALSE(BuildUrl(base, layout::User("u1"), JsonSuffix::Slash, {}, ""));  // token needed
  EXPECT_FALSE(BuildUrl("", layout::Themes(), JsonSuffix::Slash));
}

TEST(DatabaseUrl, EscapesQueryValues) {
  // A uid is a valid key but may still hold characters that mean something in a query.
  const auto url = BuildUrl("http://h", layout::ThemeFilms("t"), JsonSuffix::Slash,
                            DbQuery().OrderBy("userID").EqualTo("a&b=c\"d"), "t0k");
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, "http://h/historias/mdata/t/.json?orderBy=%22userID%22&equalTo=%22a%26b%3Dc%5C%22d%22&auth=t0k");
}

}  // namespace
}  // namespace backend
