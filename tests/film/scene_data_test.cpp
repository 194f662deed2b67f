/*
 * Checks the text form of a keyframe: how floats are written and read, how object lines are built,
 * and how unreadable text is turned away. The text is the background id, then `#`, then the object
 * lines joined by `&`; a line has nine fields separated by `|`, with the kind in the eighth and
 * the object's details in the ninth. Deserialize only splits the text and keeps the lines as they
 * are. A malformed line is therefore noticed later, when GetAvatarFromSring or SetSOData reads it.
 */
#include "film/scene_data.h"

#include <gtest/gtest.h>

#include <cmath>

#include "records/so_data.h"

// At most seven significant digits are written, without trailing zeros. Exponent form starts at
// 1E+07 and below 0.0001, with at least two exponent digits, and negative zero loses its sign.
TEST(FloatFormat, WritesTheInvariantSevenDigitForm) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.5f, "0.5"},
      {100.0f, "100"},
      {0.0001f, "0.0001"},
      {0.00001f, "1E-05"},
      {1.2345678e7f, "1.234568E+07"},
      {-2.25f, "-2.25"},
      {-0.0f, "0"},
      {0.0f, "0"},
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.3333333"},
      {-123.456f, "-123.456"},
      {1234567.0f, "1234567"},
      {9999999.0f, "9999999"},
      {10000000.0f, "1E+07"},
      {123456.78f, "123456.8"},     // rounds at the seventh digit
      {2.4999998f, "2.5"},          // rounding carries through the sixth digits
      {999999.875f, "999999.9"},
      {9999999.5f, "1E+07"},        // the float itself is already 1E+07
      {1234567.5f, "1234568"},      // an exact tie goes away from zero
      {-1234568.5f, "-1234569"},
      {0.00012345678f, "0.0001234568"},
      {-0.000012f, "-1.2E-05"},
      {1e-30f, "1E-30"},
      {3.4028235e38f, "3.402823E+38"},
      {-7.0f, "-7"},
  };
  for (const auto& c : cases) EXPECT_EQ(SceneData::FormatFloat(c.value), c.text) << c.value;
}

TEST(FloatFormat, ReadsBackWhatItWritesAndRejectsJunk) {
  for (float v : {0.5f, 100.0f, 0.00001f, 1.2345678e7f, -3.75f, 1e-30f, 2.5e20f}) {
    float back = 0;
    ASSERT_TRUE(SceneData::ParseFloat(SceneData::FormatFloat(v), &back)) << v;
    // Seven digits round-trip to within the seventh digit, and the text is then stable.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-6f);
    // The texts are compared because the float read back may differ slightly from the original.
    EXPECT_EQ(SceneData::FormatFloat(back), SceneData::FormatFloat(v));
  }
  float v = 0;
  // Parsing must use up the whole string, so spaces and trailing letters fail. 1E+99 fails because
  // it exceeds the largest float, about 3.4E+38. The lower-case "inf" and "nan" are refused, while
  // the spellings "Infinity" and "NaN" below are accepted.
  for (const char* bad : {"", "abc", "1,5", "1.5x", "inf", "nan", "+", "--1", "1E+99", " 1"})
    EXPECT_FALSE(SceneData::ParseFloat(bad, &v)) << bad;
  EXPECT_TRUE(SceneData::ParseFloat("Infinity", &v));
  EXPECT_TRUE(std::isinf(v));
  EXPECT_TRUE(SceneData::ParseFloat("NaN", &v));
  EXPECT_EQ(SceneData::FormatFloat(v), "NaN");
}

TEST(SceneData, EmptyKeyframeRoundTrip) {
  SceneData k;
  k.bgID = 3;
  k.Init();
  EXPECT_EQ(k.Serialize(), "3#");
  SceneData back;
  ASSERT_TRUE(back.Deserialize("3#"));
  EXPECT_EQ(back.bgID, 3);
  // The list must exist even with no lines in it, since an absent list stands for a keyframe that
  // was never captured.
  ASSERT_TRUE(back.all.has_value());
  EXPECT_TRUE(back.all->empty());
  // A keyframe never captured still writes its background.
  SceneData never;
  never.bgID = 4;
  EXPECT_EQ(never.Serialize(), "4#");
}

TEST(SceneData, LinesOfEachKind) {
  SceneData k;
  k.bgID = 7;
  k.Init();
  SOAvatarData avatar;
  avatar.id = 2;
  avatar.pos = {1.5f, -2.0f, -0.0f};
  avatar.rot = 30.0f;
  avatar.size = 0.8f;
  avatar.goLeft = true;
  // An avatar takes its ninth field from the second argument. The plain prop below ignores that
  // argument, and the balloon appends its own text after a `*`.
  k.AddSO(avatar, "2*0*g*hair:5:2*ex_1*");
  SOIconData prop;
  prop.itemName = "objects/cat";
  prop.pos = {0.5f, 100.0f, 0.0001f};
  k.AddSO(prop, "ignored");
  SOInputData balloon;
  balloon.itemName = "objects/balloon_1";
  balloon.customizationSerialized = "Hola che";
  k.AddSO(balloon, "");
  EXPECT_EQ(k.Serialize(),
            "7#2|1.5|-2|0|30|0.8|True|a|2*0*g*hair:5:2*ex_1*&"
            "0|0.5|100|0.0001|0|1|False|o|objects/cat&"
            "0|0|0|0|0|1|False|o|objects/balloon_1*Hola che");
  SceneData back;
  ASSERT_TRUE(back.Deserialize(k.Serialize()));
  EXPECT_EQ(back.bgID, 7);
  EXPECT_EQ(back.all, k.all);
  auto read = SceneData::GetAvatarFromSring((*back.all)[0]);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->id, 2);
  EXPECT_FLOAT_EQ(read->pos.y, -2.0f);
  EXPECT_FLOAT_EQ(read->rot, 30.0f);
  EXPECT_FLOAT_EQ(read->size, 0.8f);
  EXPECT_TRUE(read->goLeft);
  EXPECT_EQ(read->customizationSerialized, "2*0*g*hair:5:2*ex_1*");
  // For avatars the ninth field is stored twice, unchanged, as both the item name and the
  // customization.
  EXPECT_EQ(read->itemName, read->customizationSerialized);
  // The second line is of kind "o", which the avatar reader refuses.
  EXPECT_FALSE(SceneData::GetAvatarFromSring((*back.all)[1]));
}

TEST(SceneData, DeserializeDropsOnlyEmptyLinesAndIgnoresExtraPieces) {
  SceneData k;
  // Splitting at `#` gives three pieces and the third is ignored. Within the second, the gap in
  // `&&` and the end after the last `&` are empty lines and are dropped.
  ASSERT_TRUE(k.Deserialize("5#a&&b&#junk"));
  EXPECT_EQ(k.bgID, 5);
  EXPECT_EQ(*k.all, (std::vector<std::string>{"a", "b"}));
  // A missing `#` is accepted as no lines, and the earlier a and b must not remain.
  ASSERT_TRUE(k.Deserialize("6"));
  EXPECT_EQ(k.bgID, 6);
  EXPECT_TRUE(k.all->empty());
}

TEST(SceneData, UnreadableTextLeavesTheKeyframeAsItWas) {
  SceneData k;
  ASSERT_TRUE(k.Deserialize("2#x"));
  // The id has to be a whole number that fits; 99999999999 is beyond the range of a 32-bit int.
  for (const char* bad : {"", "#a", "x#a", "1.5#a", "99999999999#a"}) {
    EXPECT_FALSE(k.Deserialize(bad)) << bad;
    EXPECT_EQ(k.bgID, 2);
    EXPECT_EQ(*k.all, std::vector<std::string>{"x"});
  }
}

TEST(SceneData, AvatarLineFacing) {
  const struct {
    const char* field6;
    bool goLeft;
  } cases[] = {{"False", false}, {"True", true}, {"false", true}, {"", true}};
  // Only the exact text "False" means facing right. Other text, even "false" or an empty field,
  // reads as left.
  for (const auto& c : cases) {
    auto a = SceneData::GetAvatarFromSring(std::string("1|0|0|0|0|1|") + c.field6 + "|a|1*0*g*");
    ASSERT_TRUE(a) << c.field6;
    EXPECT_EQ(a->goLeft, c.goLeft) << c.field6;
  }
}

TEST(SceneData, HostileLinesAreSkippedNotTrusted) {
  const char* bad[] = {
      "1|0|0|0|0|1|False|a",                // eight fields
      "x|0|0|0|0|1|False|a|1*0*g*",         // id not a number
      "1|0|zero|0|0|1|False|a|1*0*g*",      // position not a number
      "1|0|0|0|0|1,5|False|a|1*0*g*",       // culture-specific decimal comma
      "",
  };
  for (const char* line : bad) {
    EXPECT_FALSE(SceneData::GetAvatarFromSring(line)) << line;
    SOIconData r;
    // A value set beforehand shows whether a failed read has already overwritten part of the
    // record.
    r.itemName = "kept";
    EXPECT_FALSE(SceneData::SetSOData(line, r)) << line;
    EXPECT_EQ(r.itemName, "kept");
  }
  EXPECT_EQ(SceneData::KindOf("1|0|0|0|0|1|False|o|objects/cat"), "o");
  // With only four fields there is no eighth one to read, so the kind is empty.
  EXPECT_EQ(SceneData::KindOf("1|0|0|0"), "");
}

TEST(SceneData, CloneIsIndependent) {
  SceneData k;
  k.bgID = 1;
  k.Init();
  k.all->push_back("x");
  SceneData c = k.Clone();
  // Adding to the clone must not reach the original, so the list itself has to be copied and not
  // shared.
  c.all->push_back("y");
  EXPECT_EQ(k.all->size(), 1u);
  EXPECT_EQ(c.bgID, 1);
}
