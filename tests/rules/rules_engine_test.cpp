// The rules engine on small rule sets: parsing, expressions, cascades, validation, wildcards.
#include "memory_source.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using nlohmann::json;
using rules::RuleSet;
using rules_test::MemorySource;
using rules_test::SignedIn;
using rules_test::Split;

// A failed parse is recorded with the parser's message and the rule text, but the test goes on
// with a default RuleSet instead of reading an empty optional. Expectations further down may then
// fail as well, so read the first failure first.
RuleSet MustParse(const std::string& text) {
  std::string error;
  auto set = RuleSet::Parse(text, &error);
  EXPECT_TRUE(set.has_value()) << error << "\n" << text;
  return set ? *set : RuleSet();
}

// A rule set whose root .read is the expression, so each case reads "/".
std::string RootRead(const std::string& expression) {
  // Building the text through json escapes quotes and backslashes, so an expression holding "c" in
  // double quotes can be passed as it stands. A braced list of pairs that each begin with a string
  // becomes an object, hence the doubled braces.
  return json({{"rules", {{".read", expression}}}}).dump();
}

// The name becomes the suffix of the test's name, so it has to be unique in the table and made of
// letters and digits. The members are std::string because some texts below are put together at run
// time.
struct ParseFailure {
  std::string name;
  std::string text;
  std::string mentions;  // part of the error message
};

class ParseFailures : public testing::TestWithParam<ParseFailure> {};

TEST_P(ParseFailures, AreReportedWithTheirPlace) {
  std::string error;
  EXPECT_FALSE(RuleSet::Parse(GetParam().text, &error).has_value());
  // Only a fragment is compared, so the wording around it may change. What has to survive is the
  // place, written from "rules" down without a leading slash, or the offending name.
  EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
}

// Most rows are one small mistake each, so a row fails for a single reason. The last three are
// about size: their expressions are well formed, and what has to be refused is the depth.
INSTANTIATE_TEST_SUITE_P(
    Rules, ParseFailures,
    testing::Values(
        ParseFailure{"NotJson", "{\"rules\": {", "not valid JSON"},
        ParseFailure{"NoRulesMember", "{\"read\": true}", "\"rules\""},
        ParseFailure{"RuleNotBoolOrString", R"~({"rules": {"a": {".read": 5}}})~", "rules/a/.read"},
        ParseFailure{"DanglingOperator", R"~({"rules": {".write": "auth.uid =="}})~", "rules/.write"},
        ParseFailure{"UnknownName", R"~({"rules": {".read": "user != null"}})~", "unknown name 'user'"},
        ParseFailure{"UnboundVariable", R"~({"rules": {"a": {".read": "$uid == auth.uid"}}})~",
                     "unknown name '$uid'"},
        ParseFailure{"TwoWildcards", R"~({"rules": {"$a": {}, "$b": {}}})~", "only one $ wildcard"},
        ParseFailure{"UnknownRuleType", R"~({"rules": {".wrte": true}})~", "unknown rule type"},
        ParseFailure{"ChildNotObject", R"~({"rules": {"a": true}})~", "rules/a: expected an object"},
        ParseFailure{"BadRegex", R"~({"rules": {".read": "'a'.matches(/(/)"}})~", "regular expression"},
        ParseFailure{"UnterminatedString", R"~({"rules": {".read": "'abc == 'abc'"}})~", "unterminated"},
        ParseFailure{"BadIndex", R"~({"rules": {".indexOn": 3}})~", "rules/.indexOn"},
        ParseFailure{"DeepNesting",
                     "{\"rules\": {\".read\": \"" + std::string(500, '(') + "true" +
                         std::string(500, ')') + "\"}}",
                     "nested too deeply"},
        ParseFailure{"LongOperatorChain", "{\"rules\": {\".read\": \"1" + [] {
                       // Two rounds of this loop would give "1 + 1 + 1 > 0". No bracket is
                       // involved, yet 100,000 rounds must end in the same error as the 500
                       // parentheses above, so a depth limit that counted brackets alone would not
                       // pass.
                       std::string chain;
                       for (int i = 0; i < 100000; ++i) chain += " + 1";
                       return chain;
                     }() + " > 0\"}}", "nested too deeply"},
        ParseFailure{"LongMemberChain", "{\"rules\": {\".read\": \"root" + [] {
                       // The same for calls strung together with dots: each ".parent()" applies to
                       // the result of everything before it, so the chain grows in depth although
                       // it reads as a flat line.
                       std::string chain;
                       for (int i = 0; i < 100000; ++i) chain += ".parent()";
                       return chain;
                     }() + ".exists()\"}}", "nested too deeply"}),
    [](const testing::TestParamInfo<ParseFailure>& info) { return info.param.name; });

TEST(RulesParse, CommentsAreSkippedOutsideStringsOnly) {
  RuleSet set = MustParse(R"~(// access rules
    { /* everything below */ "rules": {
        ".read": "'http://a/*b*/' == 'http:' + '//a/*b*/'" // a comment after a rule
    } })~");
  // The arguments are the path, the caller, the data, the query and the time. An empty path is the
  // root, an empty Auth is nobody signed in, and nullptr means a plain read without a query.
  EXPECT_TRUE(set.CanRead({}, {}, MemorySource(), nullptr, 0));
}

// False in expected covers two outcomes, a rule that comes to false and one that stops with an
// error, since CanRead answers both alike.
struct ExpressionCase {
  const char* expression;
  bool signedIn;
  bool expected;
};

class Expressions : public testing::TestWithParam<ExpressionCase> {};

TEST_P(Expressions, EvaluateAsTheHostedLanguage) {
  const auto& c = GetParam();
  // Many rows lean on this tree: "a" has exactly the children b and c, "s" has five letters, and
  // the entries of "list" are reached by their position as a key, so child('1') is "q".
  MemorySource data(json::parse(R"~({
    "a": {"b": 5, "c": "x"}, "s": "Hello", "flag": true, "n": 2.5,
    "admins": {"u1": true}, "list": ["p", "q"]
  })~"));
  RuleSet set = MustParse(RootRead(c.expression));
  // The user u1 is also the key under "admins", which is what lets the row looking up auth.uid
  // there succeed.
  rules::Auth auth = c.signedIn ? SignedIn("u1") : rules::Auth{};
  // The last argument is what a rule sees as now, and the row "now == 1234" depends on it.
  EXPECT_EQ(set.CanRead({}, auth, data, nullptr, 1234), c.expected) << c.expression;
}

// These rows are numbered, not named, so the expression in the failure message tells which one
// broke. Some are there for a distinction: 7 / 2 is 3.5 and not 3, 1 and '1' differ because
// nothing is converted, and 'añá' has length 3 although it takes five bytes in UTF-8. In "true ||
// 1 + 'a'" the right side would be an error, so a true result shows that it was not evaluated.
INSTANTIATE_TEST_SUITE_P(
    Rules, Expressions,
    testing::Values(
        // literals and operators
        ExpressionCase{"true", false, true}, ExpressionCase{"false", false, false},
        ExpressionCase{"1 + 2 * 3 == 7", false, true}, ExpressionCase{"(1 + 2) * 3 === 9", false, true},
        ExpressionCase{"10 % 4 == 2 && 7 / 2 == 3.5", false, true},
        ExpressionCase{"-3 < 0 && !(1 >= 2) && 2 <= 2 && 3 > 2", false, true},
        ExpressionCase{"'ab' + \"c\" == 'abc'", false, true},
        ExpressionCase{"'b' > 'a' && 'a' != 'b' && 'a' !== 'b'", false, true},
        ExpressionCase{"1 < 2 ? 'y' == 'y' : false", false, true},
        ExpressionCase{"null == null && 1 != '1'", false, true},
        ExpressionCase{"now == 1234", false, true},
        // auth
        ExpressionCase{"auth == null", false, true}, ExpressionCase{"auth != null", true, true},
        ExpressionCase{"auth.uid == 'u1'", true, true},
        ExpressionCase{"auth.token.email == 'u1@example.com' && auth.provider == 'password'", true, true},
        ExpressionCase{"auth.token.missing == null", true, true},
        ExpressionCase{"auth.uid == 'u1'", false, false},  // auth is null: an error, so false
        // snapshots
        ExpressionCase{"root.child('a/b').val() == 5 && root.child('a').child('b').isNumber()", false, true},
        ExpressionCase{"root.child('a').hasChildren(['b', 'c']) && root.child('a').hasChildren()", false, true},
        ExpressionCase{"root.child('a').hasChildren(['b', 'z'])", false, false},
        ExpressionCase{"root.child('a').hasChild('c') && root.child('a/c').isString()", false, true},
        ExpressionCase{"root.child('flag').isBoolean() && root.child('flag').val()", false, true},
        ExpressionCase{"root.child('missing').exists()", false, false},
        ExpressionCase{"root.child('a/b').parent().child('c').val() == 'x'", false, true},
        ExpressionCase{"root.child('admins').child(auth.uid).exists()", true, true},
        ExpressionCase{"root.child('list').child('1').val() == 'q'", false, true},
        ExpressionCase{"data.child('s').val() == root.child('s').val()", false, true},
        // strings
        ExpressionCase{"root.child('s').val().length == 5 && 'añá'.length == 3", false, true},
        ExpressionCase{"'Hello'.contains('ell') && 'Hello'.beginsWith('He') && 'Hello'.endsWith('lo')", false, true},
        ExpressionCase{"'a-b-c'.replace('-', '+') == 'a+b+c'", false, true},
        ExpressionCase{"'MiXed'.toLowerCase() == 'mixed' && 'MiXed'.toUpperCase() == 'MIXED'", false, true},
        ExpressionCase{"root.child('s').val().matches(/^H.l+o$/)", false, true},
        ExpressionCase{"'HELLO'.matches(/hello/i) && !'HELLO'.matches(/hello/)", false, true},
        // errors are false, and an error is never negated into true
        ExpressionCase{"1 + 'a' == 'x'", false, false}, ExpressionCase{"!(1 + 'a' == 'x')", false, false},
        ExpressionCase{"root.child('missing').val() + 1 > 0", false, false},
        ExpressionCase{"1 / 0 > 0", false, false}, ExpressionCase{"'a' < 1", false, false},
        ExpressionCase{"newData.exists()", false, false},  // no newData in a read
        ExpressionCase{"root.parent().exists()", false, false},
        ExpressionCase{"root.child('a').val() == 1", false, false},
        ExpressionCase{"1", false, false},  // not a boolean
        ExpressionCase{"'abc'.size()", false, false},
        // && and || stop early, as in JavaScript
        ExpressionCase{"true || 1 + 'a'", false, true}, ExpressionCase{"false && 1 + 'a'", false, false}));

// Both values consist of the letter a alone and fit the pattern, so the refusal of the second
// comes from its length and not from its content. A matcher that recurses for each repetition of
// the group could exhaust the stack on two million characters.
TEST(RulesExpressions, MatchingAHugeValueIsDeniedNotACrash) {
  MemorySource data(json{{"fits", std::string(1000, 'a')}, {"big", std::string(2'000'000, 'a')}});
  EXPECT_TRUE(MustParse(RootRead("root.child('fits').val().matches(/^(a|b)+$/)")).CanRead({}, {}, data, nullptr, 0));
  EXPECT_FALSE(MustParse(RootRead("root.child('big').val().matches(/^(a|b)+$/)")).CanRead({}, {}, data, nullptr, 0));
}

// Access is granted by the first true on the way from the root to the path. The false at the root
// does not block "a", the false at "b" does not revoke what "a" gave, and "deeper", which has no
// rules of its own, inherits the grant too.
TEST(RulesCascade, AGrantAboveCannotBeTakenBack) {
  RuleSet set = MustParse(R"~({"rules": {
    ".read": false,
    "a": {".read": true, ".write": true, "b": {".read": false, ".write": false}},
    "c": {"d": {".read": true, ".write": true}}
  }})~");
  MemorySource none;
  EXPECT_FALSE(set.CanRead({}, {}, none, nullptr, 0));
  EXPECT_TRUE(set.CanRead({"a"}, {}, none, nullptr, 0));
  EXPECT_TRUE(set.CanRead({"a", "b", "deeper"}, {}, none, nullptr, 0));
  // A write is judged on two trees, the data before it and the data as it would be afterwards.
  // With builds the second from the first, and the path passed to it has to be the one being
  // checked.
  EXPECT_TRUE(set.CanWrite({"a", "b"}, {}, none, none.With({"a", "b"}, 1), 0));
  // A grant below does not open the parent.
  EXPECT_FALSE(set.CanRead({"c"}, {}, none, nullptr, 0));
  // The value holds nothing but "d", which is open to writing, and is still refused: permission
  // for a node is not put together from the permissions of its children.
  EXPECT_FALSE(set.CanWrite({"c"}, {}, none, none.With({"c"}, json{{"d", 1}}), 0));
  EXPECT_TRUE(set.CanWrite({"c", "d"}, {}, none, none.With({"c", "d"}, 1), 0));
  // No rule at all means no access.
  EXPECT_FALSE(set.CanRead({"z"}, {}, none, nullptr, 0));
}

// The JSON is kept as text so that a row can be read at a glance, and "{}" in before stands for an
// empty database.
struct WriteCase {
  const char* name;
  const char* before;  // JSON
  const char* path;
  const char* value;   // JSON; "null" deletes
  bool expected;
};

class Validation : public testing::TestWithParam<WriteCase> {};

TEST_P(Validation, ChecksEveryWrittenNodeAndTheWayDown) {
  // The empty "k" matters: it makes k a named child, which would otherwise fall to $other and be
  // refused. Under "b" the parent's .validate is true and the child has its own, to show that one
  // does not replace the other. "rooms" needs two variables bound at nodes below the path that is
  // written.
  RuleSet set = MustParse(R"~({"rules": {
    "a": {
      ".write": true,
      ".validate": "newData.hasChildren(['x'])",
      "x": {".validate": "newData.isNumber() && (!data.exists() || newData.val() > data.val())"},
      "k": {},
      "$other": {".validate": false}
    },
    "b": {".write": true, ".validate": true, "s": {".validate": "newData.isString()"}},
    "rooms": {".write": true, "$room": {"$msg": {".validate": "$room == 'r1' && $msg.beginsWith('m')"}}}
  }})~");
  const auto& c = GetParam();
  MemorySource before(json::parse(c.before));
  auto path = Split(c.path);
  // The value is merged into the old tree first, so newData at an ancestor includes the siblings
  // that were not touched. Writing 2 to /a/x over {"x": 1} leaves {"x": 2}: "a" still has its x,
  // and 2 > 1 satisfies the rule on x.
  EXPECT_EQ(set.CanWrite(path, {}, before, before.With(path, json::parse(c.value)), 0), c.expected);
}

// The two deletions of /a/x differ in what they leave behind. With k beside it, "a" still exists
// without x, so its own .validate fails. When x was the only child, "a" disappears with it and
// there is nothing left to validate. In ChildRuleFails the parent is content, but 0 is not greater
// than the old 1.
INSTANTIATE_TEST_SUITE_P(
    Rules, Validation,
    testing::Values(
        WriteCase{"WholeNodeValid", R"~({"a": {"x": 1}})~", "/a", R"~({"x": 2, "k": 0})~", true},
        WriteCase{"ChildRuleFails", R"~({"a": {"x": 1}})~", "/a", R"~({"x": 0})~", false},
        WriteCase{"UnknownChildRefused", "{}", "/a", R"~({"x": 1, "y": 2})~", false},
        WriteCase{"MissingRequiredChild", "{}", "/a", R"~({"k": 1})~", false},
        WriteCase{"ChildWriteSeesMergedParent", R"~({"a": {"x": 1}})~", "/a/x", "2", true},
        WriteCase{"AncestorStillChecked", R"~({"a": {"x": 1, "k": 2}})~", "/a/x", "null", false},
        WriteCase{"DeleteIsNotValidated", R"~({"a": {"x": 1}})~", "/a", "null", true},
        WriteCase{"DeleteOfLastChildIsNotValidated", R"~({"a": {"x": 1}})~", "/a/x", "null", true},
        WriteCase{"ParentValidateDoesNotCascade", "{}", "/b/s", "5", false},
        WriteCase{"ParentValidateDoesNotCascadeOk", "{}", "/b/s", "\"t\"", true},
        WriteCase{"WildcardsBindInsideWrittenValue", "{}", "/rooms", R"~({"r1": {"m1": "x"}})~", true},
        WriteCase{"WildcardsBindInsideWrittenValueBad", "{}", "/rooms", R"~({"r2": {"m1": "x"}})~", false},
        WriteCase{"NoWriteRuleNoWrite", "{}", "/c", "1", false}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// Nobody is signed in for the read of "public", so comparing $uid with auth.uid could not have
// allowed it: the grant must come from the named child.
TEST(RulesWildcards, NamedChildWinsAndVariablesBind) {
  RuleSet set = MustParse(R"~({"rules": {"users": {
    "public": {".read": true},
    "$uid": {".read": "$uid == auth.uid", ".write": "$uid == auth.uid",
             "name": {".validate": "newData.isString()"}}
  }}})~");
  MemorySource none;
  EXPECT_TRUE(set.CanRead({"users", "public"}, {}, none, nullptr, 0));
  EXPECT_TRUE(set.CanRead({"users", "u1"}, SignedIn("u1"), none, nullptr, 0));
  EXPECT_FALSE(set.CanRead({"users", "u1"}, SignedIn("u2"), none, nullptr, 0));
  EXPECT_FALSE(set.CanRead({"users", "u1"}, {}, none, nullptr, 0));
  // The permission comes from $uid and the check from "name" one level further down, inside the
  // value written. The next write differs only in the type of the name, so its refusal is due to
  // .validate.
  EXPECT_TRUE(set.CanWrite({"users", "u1"}, SignedIn("u1"), none,
                           none.With({"users", "u1"}, {{"name", "Ana"}}), 0));
  EXPECT_FALSE(set.CanWrite({"users", "u1"}, SignedIn("u1"), none,
                            none.With({"users", "u1"}, {{"name", 5}}), 0));
}

TEST(RulesQueries, ReadRulesSeeTheQuery) {
  RuleSet set = MustParse(R"~({"rules": {
    "list": {".read": "auth != null && query.orderByChild == 'owner' && query.equalTo == auth.uid"},
    "page": {".read": "query.orderByKey && query.limitToLast <= 20"},
    "range": {".read": "query.orderByValue && query.startAt == 1 && query.endAt == 'z' && query.limitToFirst == null"}
  }})~");
  MemorySource none;
  // The fields are filled by position: the order, startAt, endAt, equalTo, limitToFirst,
  // limitToLast. A field inserted in the middle would shift the values in all three queries here.
  rules::Query mine{"owner", std::nullopt, std::nullopt, json("u1"), std::nullopt, std::nullopt};
  EXPECT_TRUE(set.CanRead({"list"}, SignedIn("u1"), none, &mine, 0));
  EXPECT_FALSE(set.CanRead({"list"}, SignedIn("u2"), none, &mine, 0));
  EXPECT_FALSE(set.CanRead({"list"}, {}, none, &mine, 0));
  // The user is the right one, but without a query the conditions on it do not hold, so a plain
  // read of the whole list is refused.
  EXPECT_FALSE(set.CanRead({"list"}, SignedIn("u1"), none, nullptr, 0));
  // "$key" as the order is what makes query.orderByKey true, as "$value" does for orderByValue
  // below. The limit of 20 sits exactly on the boundary of the rule, and 21 is the first value
  // over it.
  rules::Query page{"$key", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 20};
  EXPECT_TRUE(set.CanRead({"page"}, {}, none, &page, 0));
  page.limitToLast = 21;
  EXPECT_FALSE(set.CanRead({"page"}, {}, none, &page, 0));
  // The two bounds may be of different types, here a number and a string, and a limit that was not
  // given reads as null in the rule.
  rules::Query range{"$value", json(1), json("z"), std::nullopt, std::nullopt, std::nullopt};
  EXPECT_TRUE(set.CanRead({"range"}, {}, none, &range, 0));
}

TEST(RulesIndexes, IndexOnFollowsWildcards) {
  RuleSet set = MustParse(R"~({"rules": {
    "one": {".indexOn": "likes"},
    "films": {"$theme": {".indexOn": ["likes", "userID"]}}
  }})~");
  EXPECT_EQ(set.IndexOn({"one"}), std::vector<std::string>{"likes"});
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(set.IndexOn({"films", "t1"}), (std::vector<std::string>{"likes", "userID"}));
  // A node that exists without .indexOn and a path without any rules both give an empty list, so a
  // caller need not tell them apart.
  EXPECT_TRUE(set.IndexOn({"films"}).empty());
  EXPECT_TRUE(set.IndexOn({"nowhere", "x"}).empty());
}

}  // namespace

namespace {

// Counts how often each path is fetched, to see what checking a write costs.
class CountingSource : public rules::DataSource {
 public:
  // Only a reference is kept, so the wrapped source has to outlive this object.
  explicit CountingSource(const MemorySource& inner) : inner_(inner) {}
  json Get(const std::vector<std::string>& path) const override {
    ++fetches[path];
    return inner_.Get(path);
  }
  // Mutable because Get is const in the interface. Each distinct path has its own count, so
  // fetching a parent and then its child counts as one for each and not as two for the parent.
  mutable std::map<std::vector<std::string>, int> fetches;

 private:
  const MemorySource& inner_;
};

// All 2,000 paths share the same film, whose rules look at its owner and its existence. Checking
// each path on its own would fetch the film again and again.
TEST(MultiPathWrites, FetchEachNodeOnceWhateverTheNumberOfPaths) {
  // A film rule that looks at the whole film for every keyframe written under it.
  RuleSet set = MustParse(R"r({"rules": {"films": {"$film": {
      ".write": "newData.exists() && (!data.exists() || data.child('owner').val() == auth.uid)",
      ".validate": "newData.hasChildren(['owner'])",
      "$frame": {".validate": "newData.isNumber() && root.child('open').val() == true"}}}}})r");
  json film = {{"owner", "u1"}};
  std::vector<std::vector<std::string>> paths;
  MemorySource before(json{{"open", true}, {"films", {{"f", film}}}});
  json after = before.Get({});
  for (int i = 0; i < 2000; ++i) {
    paths.push_back({"films", "f", "k" + std::to_string(i)});
    // The paths and the resulting tree are filled side by side, because every listed path must
    // show its new value in the tree that is checked.
    after["films"]["f"]["k" + std::to_string(i)] = i;
  }
  MemorySource afterTree(after);
  CountingSource countedBefore(before), countedAfter(afterTree);
  EXPECT_TRUE(set.CanWriteAll(paths, SignedIn("u1"), countedBefore, countedAfter, 0));
  // Equality with 1 catches a repeated fetch anywhere, in the old tree as well as in the new one.
  for (const auto* counted : {&countedBefore, &countedAfter})
    for (const auto& [path, count] : counted->fetches) EXPECT_EQ(count, 1) << json(path).dump();
  // Besides the 2,000 frames there is room for four more nodes, however many paths are written.
  EXPECT_LE(countedAfter.fetches.size(), paths.size() + 4);
  // Still all-or-nothing: one refused path refuses the write.
  paths.push_back({"films", "f", "bad"});
  // A text fails isNumber in the $frame rule. The other 2,000 paths are unchanged, so this one
  // alone decides the refusal.
  after["films"]["f"]["bad"] = "text";
  MemorySource withBad(after);
  EXPECT_FALSE(set.CanWriteAll(paths, SignedIn("u1"), before, withBad, 0));
}

// MayWrite is asked before the new value is known. True means only that some value might be
// accepted, so the full check is still needed; false has to be certain, because no value could
// change it.
TEST(EarlyRefusal, OnlyWhatNoBodyCouldMakeAllowed) {
  // A signed-out caller is ruled out under "films" by the first operand, whatever newData is.
  // Under "likes" the unknown operand comes first and could be true, so the same caller must be
  // let through.
  RuleSet set = MustParse(R"r({"rules": {
      "users": {"$uid": {".write": "auth != null && auth.uid == $uid"}},
      "films": {"$film": {".write": "auth != null && (newData.exists() ? newData.child('o').val() == auth.uid : root.child('admins').child(auth.uid).exists())"}},
      "likes": {".write": "newData.isNumber() || auth != null"},
      "open": {".write": true},
      "tree": {"$a": {"$b": {".write": "$b == 'mine' && auth != null"}}}}})r");
  MemorySource data(json{{"admins", {{"boss", true}}}});
  rules::Auth nobody;
  // With below set, the write may also land on nodes under the path, and a wildcard there could
  // match any key. That is why "tree" with below is possible for u1, where $b could be 'mine',
  // while "tree/a" without it is not: the only rule lies deeper than the node written.
  struct Case {
    std::string path;
    bool below;
    rules::Auth auth;
    bool may;
  } cases[] = {
      {"users/u1", false, nobody, false},
      {"users/u1", false, SignedIn("u2"), false},
      {"users/u1", false, SignedIn("u1"), true},
      {"users/u1/name", false, SignedIn("u1"), true},
      {"users", true, nobody, false},
      {"users", true, SignedIn("u2"), true},  // a key under users may be u2's
      {"films/f", false, nobody, false},
      {"films/f", false, SignedIn("u1"), true},  // depends on the body
      {"likes", false, nobody, true},           // a number would do
      {"open/x", false, nobody, true},
      {"elsewhere", false, SignedIn("u1"), false},
      {"elsewhere", true, SignedIn("u1"), false},
      {"", true, nobody, true},  // a root PATCH may reach "open"
      {"tree", true, nobody, false},
      {"tree", true, SignedIn("u1"), true},
      {"tree/a", false, SignedIn("u1"), false},
  };
  for (const auto& c : cases) {
    // All rows run in one test, so the trace is what names the failing one.
    SCOPED_TRACE(c.path + (c.below ? " and below" : "") + (c.auth.present ? " as " + c.auth.uid : " signed out"));
    EXPECT_EQ(set.MayWrite(Split(c.path), c.below, c.auth, data, 0), c.may);
  }
}

}  // namespace
