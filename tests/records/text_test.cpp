/*
 * Checks the two text helpers for their edge cases: splitting keeps empty pieces, and integer
 * parsing accepts a whole decimal or nothing.
 */
#include "records/text.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(SplitText, KeepsEveryEmptyPiece) {
  using V = std::vector<std::string_view>;
  // Three separators give four pieces. The pieces are string views, so the text they point into
  // must outlive them.
  EXPECT_EQ(SplitText("a||b|", '|'), (V{"a", "", "b", ""}));
  EXPECT_EQ(SplitText("", '|'), (V{""}));
  EXPECT_EQ(SplitText("1*0*g*", '*'), (V{"1", "0", "g", ""}));
  EXPECT_EQ(SplitText("abc", '#'), (V{"abc"}));
}

TEST(ParseInteger, TakesOnlyAWholeDecimalThatFits) {
  const struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"0", true, 0},           {"42", true, 42},     {"-7", true, -7},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},  // does not fit
      {"", false, 0},           {"+3", false, 0},     {" 3", false, 0},
      {"3 ", false, 0},         {"3x", false, 0},     {"x3", false, 0},
      {"1.5", false, 0},        {"-", false, 0},
  };
  for (const auto& c : cases) {
    // The 99 is a marker: a failed parse must leave the caller's variable untouched.
    int out = 99;
    EXPECT_EQ(ParseInteger(c.text, &out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.value : 99) << c.text;
  }
  // This value needs more than 32 bits, so it covers the wider overload.
  int64_t wide = 0;
  EXPECT_TRUE(ParseInteger("1700000000000", &wide));
  EXPECT_EQ(wide, 1700000000000);
}
