// The shipped rules file and seed against the app's database tree: who may read and write what.
#include "memory_source.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

using nlohmann::json;
using rules::RuleSet;
using rules_test::MemorySource;
using rules_test::SignedIn;
using rules_test::Split;

// A file that cannot be opened gives an empty string rather than an error, so the failure shows up
// later, when the text is parsed.
std::string ReadFile(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Parsed once, on first use, and shared by the tests. With exceptions turned off, text that does
// not parse gives a discarded value instead of a throw; the Seed test reports that through its
// is_object check.
const json& Seed() {
  static const json seed = json::parse(ReadFile(HISTORIAS_SEED_FILE), nullptr, false);
  return seed;
}

// Gives the first key under a node of the seed's database, or an empty string if the node has no
// children. The node itself must exist, because operator[] on a const object does not add a
// missing key. Objects are kept sorted by key, so with several entries the smallest one is chosen.
std::string SeedKey(const char* node) {
  const json& keys = Seed()["database"][node];
  return keys.empty() ? std::string() : keys.begin().key();
}

// Who is asking, by role.
enum class Who { Anonymous, Owner, Other, Admin, Official };

// The owner and the other child have fixed ids made for these tests, while the administrator and
// the official are taken from the seed. Their ids therefore match the lists in the same tree that
// the rules are evaluated against.
std::string Uid(Who who) {
  switch (who) {
    case Who::Owner: return "OwnerUid00000000000000000001";
    case Who::Other: return "OtherUid00000000000000000002";
    case Who::Admin: return SeedKey("admins");
    case Who::Official: return SeedKey("officials");
    case Who::Anonymous: break;
  }
  return "";
}

// Signed out means a default Auth, not SignedIn with an empty uid, because SignedIn sets present
// to true and fills in a token.
rules::Auth AuthOf(Who who) { return who == Who::Anonymous ? rules::Auth{} : SignedIn(Uid(who)); }

// {owner}, {other}, {admin}, {official}, {private} and {theme} in a path or JSON text.
std::string Fill(std::string text) {
  // Each placeholder is matched with its braces, so ordinary JSON braces in the same text are left
  // alone. The values contain no placeholders themselves.
  const std::pair<std::string, std::string> names[] = {
      {"{owner}", Uid(Who::Owner)},     {"{other}", Uid(Who::Other)},
      {"{admin}", Uid(Who::Admin)},     {"{official}", Uid(Who::Official)},
      {"{private}", SeedKey("privateThemes")}, {"{theme}", "-NhQ3xPlaya00000000A"}};
  // Searches again from the start after every replacement until the name is gone, so a placeholder
  // may occur many times, as {owner} does in the Database text. The loop would not end if a value
  // contained its own placeholder.
  for (const auto& [from, to] : names)
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  return text;
}

// Parses the rules file once per suite and shares the result through a static pointer. The read,
// write and like fixtures derive from this class, and each of them is a suite of its own, so
// set-up and tear-down run again for each on the same pointer.
class ProjectRules : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    // A parse failure makes the assertion return from here with the parser's message, before
    // rules_ is set.
    auto set = RuleSet::Parse(ReadFile(HISTORIAS_RULES_FILE), &error);
    ASSERT_TRUE(set.has_value()) << error;
    // The heap copy belongs to the fixture until TearDownTestSuite deletes it.
    rules_ = new RuleSet(*set);
  }
  static void TearDownTestSuite() {
    delete rules_;
    // Reset so that no stale pointer is left between one suite's tear-down and the next one's
    // set-up.
    rules_ = nullptr;
  }

  // The seed's tree plus one user with a shared film, an unshared film and an inventory.
  static MemorySource Database() {
    // A copy, so that the merge below leaves the shared seed unchanged for the other tests.
    json tree = Seed()["database"];
    // merge_patch combines objects key by key, so the seed's own records stay and the official's
    // user record merely gains a like. The cases lean on these starting values: film f1 has 3
    // likes and belongs to the owner, film p1 sits under the unshared theme, and the owner's likes
    // already hold f9 but not f1. Changing any of them changes what the cases below mean.
    tree.merge_patch(json::parse(Fill(R"~({
      "usuarios": {
        "{owner}": {"username": "Ana", "email": "ana@example.com", "uid": "{owner}",
                    "deviceID": "dev-1", "score": "120", "likes": {"f9": ""}},
        "{official}": {"likes": {"f1": ""}}
      },
      "historias": {
        "{owner}": {"f1": [{"bgID": 0, "all": ["line"]}], "p1": [{"bgID": 1, "all": ["line"]}]},
        "mdata": {
          "{theme}": {"f1": {"thumb": "iVBOR", "name": "Mi historia", "userID": "{owner}", "likes": 3, "speed": 1}},
          "{private}": {"p1": {"thumb": "iVBOR", "name": "Secreta", "userID": "{owner}", "likes": 0, "speed": 1}}
        }
      },
      "inventario": {"{owner}": {"CLOTH": {"hair:3:GIRL": ""}}}
    })~")));
    return MemorySource(tree);
  }

  static RuleSet* rules_;
};

RuleSet* ProjectRules::rules_ = nullptr;

// One read attempt and its expected answer. The path and equalTo may hold placeholders, which are
// filled when the test runs and not when the case is registered.
struct ReadCase {
  Who who;
  const char* path;
  const char* orderBy;  // empty: no query
  const char* equalTo;  // JSON, or empty
  bool expected;
};

// Joins the shared rules with the case parameter; each case also builds a fresh Database.
class ProjectReads : public ProjectRules, public testing::WithParamInterface<ReadCase> {};

TEST_P(ProjectReads, FollowTheAppsAccessPattern) {
  const auto& c = GetParam();
  rules::Query query;
  query.orderBy = c.orderBy;
  // equalTo is JSON, so a uid must come with its own quotes: "\"{owner}\"" becomes a JSON string
  // after Fill and parse.
  if (*c.equalTo) query.equalTo = json::parse(Fill(c.equalTo));
  // A null pointer means a plain read. Passing the query object with an empty orderBy would ask
  // the rules a different question.
  const rules::Query* q = *c.orderBy ? &query : nullptr;
  // On failure the role is printed as its number in Who, from 0 for Anonymous to 4 for Official.
  EXPECT_EQ(rules_->CanRead(Split(Fill(c.path)), AuthOf(c.who), Database(), q, 0), c.expected)
      << c.path << " as " << static_cast<int>(c.who);
}

// The same path can be allowed or refused depending on the query. For the unshared theme, the
// owner may list films with userID equal to their own uid, but is refused when ordering by likes
// or sending no query, and another child sending the owner's uid is refused too. The list is
// closed to a signed-out reader, yet the like count of the single film p1 is readable. Being an
// administrator does not open another user's record.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProjectReads,
    testing::Values(
        // public reads the app makes without a token
        ReadCase{Who::Anonymous, "/temas", "", "", true},
        ReadCase{Who::Anonymous, "/catalogos", "", "", true},
        ReadCase{Who::Anonymous, "/premios/theme", "", "", true},
        ReadCase{Who::Anonymous, "/share", "", "", true},
        ReadCase{Who::Anonymous, "/historias/mdata/{theme}", "likes", "", true},
        ReadCase{Who::Anonymous, "/historias/mdata/{theme}", "$key", "", true},
        ReadCase{Who::Anonymous, "/historias/mdata/{theme}/f1", "", "", true},
        ReadCase{Who::Anonymous, "/historias/mdata/{theme}/f1/likes", "", "", true},
        ReadCase{Who::Anonymous, "/historias/mdata/{theme}/f1/thumb", "", "", true},
        ReadCase{Who::Anonymous, "/historias/{owner}/f1", "", "", true},
        ReadCase{Who::Anonymous, "/usuarios/{owner}/username", "", "", true},
        ReadCase{Who::Anonymous, "/usuarios/{official}/likes", "", "", true},
        // the owner's own data
        ReadCase{Who::Owner, "/usuarios/{owner}", "", "", true},
        ReadCase{Who::Owner, "/usuarios/{owner}/score", "", "", true},
        ReadCase{Who::Owner, "/usuarios/{owner}/likes", "", "", true},
        ReadCase{Who::Owner, "/usuarios/{owner}/winnerFilmsID", "", "", true},
        ReadCase{Who::Owner, "/inventario/{owner}/CLOTH", "", "", true},
        ReadCase{Who::Owner, "/historias/mdata/{theme}", "userID", "\"{owner}\"", true},
        // ...and nobody else's
        ReadCase{Who::Other, "/usuarios/{owner}", "", "", false},
        ReadCase{Who::Anonymous, "/usuarios/{owner}/score", "", "", false},
        ReadCase{Who::Other, "/usuarios/{owner}/likes", "", "", false},
        ReadCase{Who::Anonymous, "/usuarios/{owner}/likes", "", "", false},
        ReadCase{Who::Other, "/inventario/{owner}/CLOTH", "", "", false},
        ReadCase{Who::Anonymous, "/inventario/{owner}", "", "", false},
        ReadCase{Who::Admin, "/usuarios/{owner}", "", "", false},
        // the unshared stories: only the owner's own query lists them
        ReadCase{Who::Owner, "/historias/mdata/{private}", "userID", "\"{owner}\"", true},
        ReadCase{Who::Anonymous, "/historias/mdata/{private}", "", "", false},
        ReadCase{Who::Anonymous, "/historias/mdata/{private}", "userID", "\"{owner}\"", false},
        ReadCase{Who::Other, "/historias/mdata/{private}", "userID", "\"{owner}\"", false},
        ReadCase{Who::Owner, "/historias/mdata/{private}", "likes", "", false},
        ReadCase{Who::Owner, "/historias/mdata/{private}", "", "", false},
        ReadCase{Who::Anonymous, "/historias/mdata/{private}/p1/likes", "", "", true},
        // nothing reads whole branches or the lists the rules consult
        ReadCase{Who::Anonymous, "/", "", "", false},
        ReadCase{Who::Anonymous, "/historias/mdata", "", "", false},
        ReadCase{Who::Owner, "/historias/{owner}", "", "", false},
        ReadCase{Who::Anonymous, "/usuarios", "", "", false},
        ReadCase{Who::Owner, "/admins", "", "", false},
        ReadCase{Who::Anonymous, "/privateThemes", "", "", false}));

// One write attempt and its expected answer. The name becomes the last part of the test's name, so
// it must be unique in the list and use only letters, digits and underscores, or GoogleTest
// rejects it.
struct WriteCase {
  const char* name;
  Who who;
  const char* path;
  const char* value;  // JSON, "null" deletes
  bool expected;
};

class ProjectWrites : public ProjectRules, public testing::WithParamInterface<WriteCase> {};

TEST_P(ProjectWrites, FollowTheAppsAccessPattern) {
  const auto& c = GetParam();
  // The write is applied to a copy whether or not it is allowed, because the rules judge it by
  // comparing the tree before with the tree after.
  MemorySource before = Database();
  auto path = Split(Fill(c.path));
  // The text null parses to JSON null, which With treats as a delete. EmptyOwnLikes ends the same
  // way: the {} it writes is pruned, so the likes node is gone from the new tree and f9 with it.
  MemorySource after = before.With(path, json::parse(Fill(c.value)));
  EXPECT_EQ(rules_->CanWrite(path, AuthOf(c.who), before, after, 0), c.expected);
}

// Neighbouring cases differ in one respect, to mark where a rule turns. The score may be a number
// or a string of digits: 499 and "650" pass, "6e5" and -5 do not. Writing f9 again is accepted,
// but removing it is not, nor is replacing the whole record. An administrator may delete a film
// but not rewrite it. The owner may save f1 with likes at 0 or at the stored 3, but may not set
// the count to 500 on its own.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProjectWrites,
    testing::Values(
        // user record
        WriteCase{"SignUpRecord", Who::Other, "/usuarios/{other}",
                  R"~({"username": "Beto", "email": "b@example.com", "uid": "{other}", "deviceID": "d", "score": 499, "likes": [], "winnerFilmsID": []})~", true},
        WriteCase{"RecordOfSomeoneElse", Who::Other, "/usuarios/{owner}",
                  R"~({"username": "X", "uid": "{owner}", "score": 0})~", false},
        WriteCase{"RecordUidNotItsKey", Who::Other, "/usuarios/{other}",
                  R"~({"username": "X", "uid": "{owner}", "score": 0})~", false},
        WriteCase{"RecordSignedOut", Who::Anonymous, "/usuarios/{other}",
                  R"~({"username": "X", "uid": "{other}", "score": 0})~", false},
        WriteCase{"ScoreAsDigits", Who::Owner, "/usuarios/{owner}/score", "\"650\"", true},
        WriteCase{"ScoreNotDigits", Who::Owner, "/usuarios/{owner}/score", "\"6e5\"", false},
        WriteCase{"ScoreNegative", Who::Owner, "/usuarios/{owner}/score", "-5", false},
        WriteCase{"ScoreOfSomeoneElse", Who::Other, "/usuarios/{owner}/score", "\"9999\"", false},
        WriteCase{"OwnLike", Who::Owner, "/usuarios/{owner}/likes/f7", "\"\"", true},
        WriteCase{"SameLikeAgain", Who::Owner, "/usuarios/{owner}/likes/f9", "\"\"", true},
        WriteCase{"TakeBackOwnLike", Who::Owner, "/usuarios/{owner}/likes/f9", "null", false},
        WriteCase{"EmptyOwnLikes", Who::Owner, "/usuarios/{owner}/likes", "{}", false},
        WriteCase{"RewriteOwnRecord", Who::Owner, "/usuarios/{owner}",
                  R"~({"username": "Ana", "uid": "{owner}", "score": "120"})~", false},
        WriteCase{"DeleteOwnRecord", Who::Owner, "/usuarios/{owner}", "null", false},
        WriteCase{"UnknownMember", Who::Owner, "/usuarios/{owner}/extra", "1", false},
        WriteCase{"LikeIntoSomeoneElsesSet", Who::Other, "/usuarios/{owner}/likes/f7", "\"\"", false},
        WriteCase{"OwnPrizedFilm", Who::Owner, "/usuarios/{owner}/winnerFilmsID/f1", "\"\"", true},
        WriteCase{"RenameSelf", Who::Owner, "/usuarios/{owner}/username", "\"Ani\"", true},
        WriteCase{"ChangeOwnUid", Who::Owner, "/usuarios/{owner}/uid", "\"{other}\"", false},
        // keyframes
        WriteCase{"NewFilm", Who::Owner, "/historias/{owner}/f2", R"~([{"bgID": 0, "all": ["a", "b"]}, {"bgID": 2, "all": ["c"]}])~", true},
        WriteCase{"FilmIntoSomeoneElsesFolder", Who::Other, "/historias/{owner}/f2", R"~([{"bgID": 0, "all": ["a"]}])~", false},
        WriteCase{"KeyframeWithoutBackground", Who::Owner, "/historias/{owner}/f2", R"~([{"all": ["a"]}])~", false},
        WriteCase{"FilmNotAList", Who::Owner, "/historias/{owner}/f2", "\"text\"", false},
        WriteCase{"DeleteOwnFilm", Who::Owner, "/historias/{owner}/f1", "null", true},
        WriteCase{"AdminDeletesFilm", Who::Admin, "/historias/{owner}/f1", "null", true},
        WriteCase{"AdminRewritesFilm", Who::Admin, "/historias/{owner}/f1", R"~([{"bgID": 0, "all": []}])~", false},
        WriteCase{"OtherDeletesFilm", Who::Other, "/historias/{owner}/f1", "null", false},
        // film metadata
        WriteCase{"SaveMetadata", Who::Owner, "/historias/mdata/{theme}/f2",
                  R"~({"thumb": "iVBOR", "name": "Nueva", "userID": "{owner}", "likes": 0, "speed": 1})~", true},
        WriteCase{"ResaveResetsLikes", Who::Owner, "/historias/mdata/{theme}/f1",
                  R"~({"thumb": "iVBOR", "name": "Otra", "userID": "{owner}", "likes": 0, "speed": 2})~", true},
        WriteCase{"MetadataForSomeoneElse", Who::Owner, "/historias/mdata/{theme}/f2",
                  R"~({"name": "Nueva", "userID": "{other}", "likes": 0})~", false},
        WriteCase{"TakeOverSomeoneElsesFilm", Who::Other, "/historias/mdata/{theme}/f1",
                  R"~({"name": "Mía", "userID": "{other}", "likes": 0})~", false},
        WriteCase{"MetadataWithoutOwner", Who::Owner, "/historias/mdata/{theme}/f2", R"~({"name": "N"})~", false},
        WriteCase{"SaveUnsharedMetadata", Who::Owner, "/historias/mdata/{private}/p2",
                  R"~({"thumb": "", "name": "S", "userID": "{owner}", "likes": 0, "speed": 1})~", true},
        WriteCase{"OwnerDeletesMetadata", Who::Owner, "/historias/mdata/{theme}/f1", "null", true},
        WriteCase{"AdminDeletesMetadata", Who::Admin, "/historias/mdata/{theme}/f1", "null", true},
        WriteCase{"OtherDeletesMetadata", Who::Other, "/historias/mdata/{theme}/f1", "null", false},
        // likes alone (a like is one write with the liker's record: see ProjectLikes)
        WriteCase{"LikeWithoutRecord", Who::Other, "/historias/mdata/{theme}/f1/likes", "4", false},
        WriteCase{"AdminLikeWithoutRecord", Who::Admin, "/historias/mdata/{theme}/f1/likes", "13", false},
        WriteCase{"SaveKeepsTheLikes", Who::Owner, "/historias/mdata/{theme}/f1",
                  R"~({"thumb": "iVBOR", "name": "Otra vez", "userID": "{owner}", "likes": 3, "speed": 1})~", true},
        WriteCase{"LikeTooBig", Who::Other, "/historias/mdata/{theme}/f1/likes", "14", false},
        WriteCase{"LikeUnchanged", Who::Other, "/historias/mdata/{theme}/f1/likes", "3", false},
        WriteCase{"LikeDownward", Who::Other, "/historias/mdata/{theme}/f1/likes", "2", false},
        WriteCase{"LikeDeleted", Who::Other, "/historias/mdata/{theme}/f1/likes", "null", false},
        WriteCase{"LikeAsText", Who::Other, "/historias/mdata/{theme}/f1/likes", "\"4\"", false},
        WriteCase{"LikeFraction", Who::Other, "/historias/mdata/{theme}/f1/likes", "3.5", false},
        WriteCase{"LikeSignedOut", Who::Anonymous, "/historias/mdata/{theme}/f1/likes", "4", false},
        WriteCase{"LikeOfMissingFilm", Who::Other, "/historias/mdata/{theme}/nope/likes", "1", false},
        WriteCase{"OwnerCannotInflateLikes", Who::Owner, "/historias/mdata/{theme}/f1/likes", "500", false},
        WriteCase{"LikeRenamesFilm", Who::Other, "/historias/mdata/{theme}/f1/name", "\"X\"", false},
        // challenges: administrators only
        WriteCase{"AdminAddsTheme", Who::Admin, "/temas/-NzNuevo000000000000",
                  R"~({"name": "+ ( agregar Desafio )", "videoId": "abcde", "timestamp": 1767000000000})~", true},
        WriteCase{"UserAddsTheme", Who::Owner, "/temas/-NzNuevo000000000000",
                  R"~({"name": "Mío", "videoId": "abcde", "timestamp": 1})~", false},
        WriteCase{"AnonymousAddsTheme", Who::Anonymous, "/temas/-NzNuevo000000000000",
                  R"~({"name": "Mío", "videoId": "abcde", "timestamp": 1})~", false},
        WriteCase{"AdminEditsName", Who::Admin, "/temas/{theme}/name", "\"Playa 2\"", true},
        WriteCase{"AdminSetsWinners", Who::Admin, "/temas/{theme}/winners",
                  R"~([{"userID": "{owner}", "filmID": "f1"}, {"userID": "u2", "filmID": "f2"}, {"userID": "u3", "filmID": "f3"}])~", true},
        WriteCase{"WinnerWithoutFilm", Who::Admin, "/temas/{theme}/winners", R"~([{"userID": "{owner}"}])~", false},
        WriteCase{"ThemeWithoutName", Who::Admin, "/temas/-NzNuevo000000000000", R"~({"videoId": "abcde"})~", false},
        WriteCase{"UserSetsWinners", Who::Owner, "/temas/{theme}/winners", R"~([{"userID": "{owner}", "filmID": "f1"}])~", false},
        // inventory
        WriteCase{"BuyGarment", Who::Owner, "/inventario/{owner}/CLOTH/hair:5:GIRL", "\"\"", true},
        WriteCase{"BuyProp", Who::Owner, "/inventario/{owner}/OBJECT/cat", "\"\"", true},
        WriteCase{"UnknownType", Who::Owner, "/inventario/{owner}/WEAPON/x", "\"\"", false},
        WriteCase{"IntoSomeoneElsesInventory", Who::Other, "/inventario/{owner}/OBJECT/cat", "\"\"", false},
        // what only the service maintains
        WriteCase{"Catalogues", Who::Admin, "/catalogos/basico/isActive", "false", false},
        WriteCase{"Prizes", Who::Admin, "/premios/theme", "[1, 2, 3]", false},
        WriteCase{"Share", Who::Owner, "/share/text", "\"x\"", false},
        WriteCase{"SelfPromotion", Who::Owner, "/admins/{owner}", "true", false},
        WriteCase{"PrivateThemeList", Who::Admin, "/privateThemes/{theme}", "true", false}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// A like: one multi-path write at the root that raises the count and records the film in the
// liker's own likes, allowed once per child and film.
struct LikeCase {
  // Used as the test's name suffix, so it must be unique and free of spaces.
  const char* name;
  Who who;
  const char* likes;   // the count written, JSON
  const char* record;  // whose likes set gets the film, "" for none
  bool likedBefore;    // the liker's set already holds f1
  bool expected;
};

class ProjectLikes : public ProjectRules, public testing::WithParamInterface<LikeCase> {};

// Builds the state before, then the state after with one or two changes, and asks for a single
// verdict on the whole write.
TEST_P(ProjectLikes, AreOnePerChildAndFilm) {
  const auto& c = GetParam();
  MemorySource before = Database();
  // Anonymous falls through to {other}, so the signed-out case has the same data as a child's
  // valid like and differs just in who is asking.
  std::string liker = c.who == Who::Admin ? "{admin}" : c.who == Who::Owner ? "{owner}" : "{other}";
  // Every liker has a profile, as every signed-up child does.
  before = before.With(Split(Fill("/usuarios/" + liker + "/uid")), Fill(liker));
  // The stored value is an empty string. With prunes null and empty containers but not empty
  // strings, so the key f1 stays and marks the film as liked.
  if (c.likedBefore) before = before.With(Split(Fill("/usuarios/" + liker + "/likes/f1")), "");
  // The count comes first and is always written; the liker's record is added as a second path when
  // the case names one.
  std::vector<std::vector<std::string>> paths = {Split(Fill("/historias/mdata/{theme}/f1/likes"))};
  MemorySource after = before.With(paths[0], json::parse(c.likes));
  if (*c.record) {
    paths.push_back(Split(Fill(std::string("/usuarios/") + c.record + "/likes/f1")));
    // Chained onto the earlier result, so the final tree holds both changes at once, as a
    // multi-path write does.
    after = after.With(paths[1], "");
  }
  // Both paths are judged against the same pair of trees. Checking each one against its own
  // intermediate tree would hide the record from the count, and the count from the record.
  EXPECT_EQ(rules_->CanWriteAll(paths, AuthOf(c.who), before, after, 0), c.expected);
}

// The film starts at 3 likes, so a child must write 4 and the administrator must write 13.
// Swapping those two amounts is refused in both directions, and so is 5. SecondLike repeats
// ChildLikesOnce exactly, except that f1 is already in the liker's set beforehand. The remaining
// refusals put the record in another user's set, leave it out, or send the write signed out.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProjectLikes,
    testing::Values(LikeCase{"ChildLikesOnce", Who::Other, "4", "{other}", false, true},
                    LikeCase{"AdministratorAddsTen", Who::Admin, "13", "{admin}", false, true},
                    LikeCase{"OwnerLikesOwnFilmOnce", Who::Owner, "4", "{owner}", false, true},
                    LikeCase{"SecondLike", Who::Other, "4", "{other}", true, false},
                    LikeCase{"ChildAddsTen", Who::Other, "13", "{other}", false, false},
                    LikeCase{"AdministratorAddsOne", Who::Admin, "4", "{admin}", false, false},
                    LikeCase{"AddsTwo", Who::Other, "5", "{other}", false, false},
                    LikeCase{"RecordInSomeoneElsesSet", Who::Other, "4", "{owner}", false, false},
                    LikeCase{"NoRecord", Who::Other, "4", "", false, false},
                    LikeCase{"SignedOut", Who::Anonymous, "4", "{other}", false, false}),
    [](const testing::TestParamInfo<LikeCase>& info) { return std::string(info.param.name); });

TEST_F(ProjectRules, IndexesCoverTheStoryListOrderings) {
  // Compared as a set, since the order of the index names does not matter. These are the two child
  // names the read cases order this list by; $key is not a child and needs no index of its own.
  std::vector<std::string> index = rules_->IndexOn(Split(Fill("/historias/mdata/{theme}")));
  EXPECT_EQ(std::set<std::string>(index.begin(), index.end()),
            (std::set<std::string>{"likes", "userID"}));
}

// The seed's own records are what an administrator could have written through the rules.
TEST_F(ProjectRules, SeedThemesPassTheRules) {
  // Writes every seeded theme again as the administrator, so a theme that breaks the rules is
  // reported by its id.
  for (const auto& [id, theme] : Seed()["database"]["temas"].items()) {
    std::vector<std::string> path = {"temas", id};
    // The theme is removed first, so that the rules see it being created and not an unchanged
    // value being written over itself.
    MemorySource before = Database().With(path, nullptr);
    EXPECT_TRUE(rules_->CanWrite(path, AuthOf(Who::Admin), before, before.With(path, theme), 0)) << id;
  }
}

// "<sex>_<kind>_<id>" of every garment the art ships, from its stored item list of pieces.
std::set<std::string> ShippedGarments() {
  // A set, because several pieces of art can belong to the same garment and should count once.
  std::set<std::string> garments;
  std::istringstream lines(ReadFile(HISTORIAS_ROOT "/assets/customization/items.txt"));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> parts;
    std::stringstream fields(line);
    for (std::string part; std::getline(fields, part, '_');) parts.push_back(part);
    // The first three parts identify the garment and the rest tell its pieces apart: a line such
    // as girl_hair_5_a_b gives girl_hair_5. Lines with fewer than five parts are skipped.
    if (parts.size() >= 5) garments.insert(parts[0] + "_" + parts[1] + "_" + parts[2]);
  }
  return garments;
}

// Checks the seed against itself and against the art on disk. It first gathers what the catalogues
// sell into sets, then compares those sets with the drawings, and finally ties the accounts to
// their user records and role lists.
TEST(Seed, HoldsTheAppsStartingData) {
  const json& seed = Seed();
  // Fatal, because a seed that failed to parse cannot be indexed by the lines that follow.
  ASSERT_TRUE(seed.is_object()) << "seed.json does not parse";
  const json& db = seed["database"];

  // The unshared-stories theme is a theme, with a database key's length.
  ASSERT_EQ(db["privateThemes"].size(), 1u);
  // The size check above has already stopped the test unless there is exactly one entry, so the
  // first key is the only one.
  std::string privateTheme = db["privateThemes"].begin().key();
  EXPECT_EQ(privateTheme.size(), 20u);
  EXPECT_TRUE(db["temas"].contains(privateTheme));
  EXPECT_GE(db["temas"].size(), 3u);
  for (const auto& [id, theme] : db["temas"].items()) {
    EXPECT_TRUE(theme["name"].is_string() && theme["videoId"].is_string() && theme["timestamp"].is_number()) << id;
    // The unshared theme is exempt from the length check on videoId below; it still has to pass
    // the type checks above.
    if (id == privateTheme) continue;
    size_t video = theme["videoId"].get<std::string>().size();
    EXPECT_TRUE(video >= 5 && video <= 30) << id;  // the length the challenge editor accepts
  }
  // The default theme is the oldest key, so a fresh list puts it last.
  EXPECT_EQ(db["temas"].begin().key(), privateTheme);

  EXPECT_EQ(db["premios"]["theme"].size(), 3u);
  for (const char* member : {"subject", "title", "text"}) EXPECT_TRUE(db["share"][member].is_string());

  // Every prop and background the art ships is on sale in some catalogue, each item complete, and
  // every garment on sale is one the art draws, for the sex it is drawn for.
  const std::set<std::string> props = {
      "cat",  "dog",   "tree",   "house",   "car",      "ball",  "flower", "sun",     "cloud", "star",
      "bench", "lamp", "table",  "chair",   "cake",     "guitar", "rocket", "boat",   "bicycle", "kite",
      "umbrella", "book", "apple", "fish", "bird",    "horse", "castle", "robot",  "balloon_red", "treasure"};
  const std::set<std::string> backgrounds = {"park",      "beach",   "forest",      "city",       "space",
                                             "classroom", "bedroom", "castle_hall", "underwater", "farm"};
  const std::set<std::string> kinds = {"dress", "hair", "hat", "pants", "shoe", "glasses", "accesories"};
  // Filled while walking the catalogues and compared after the loop, since an item may be sold in
  // any one of them.
  std::set<std::string> seenProps, seenBackgrounds, seenKinds;
  // Shared by all catalogues, so a background id has to be unique across the whole shop and not
  // just within its own list.
  std::set<int> backgroundIds;
  std::set<std::string> seenGarments;
  const char* const sexWords[] = {"girl", "boy", "bi"};
  for (const auto& [name, catalogue] : db["catalogos"].items()) {
    EXPECT_TRUE(catalogue["isActive"].is_boolean()) << name;
    for (const auto& [list, items] : catalogue.items()) {
      // A catalogue also has plain members such as isActive; only its arrays are lists of items.
      if (!items.is_array()) continue;
      for (const auto& item : items) {
        // Fatal, because the conversions below throw on a member of the wrong type. The message
        // gives the catalogue, the list and the item.
        ASSERT_TRUE(item["partName"].is_string() && item["id"].is_number_integer() &&
                    item["price"].is_number_integer() && item["sex"].is_number_integer())
            << name << "/" << list << ": " << item;
        EXPECT_GE(item["price"].get<int>(), 0);
        EXPECT_TRUE(item["sex"].get<int>() >= 0 && item["sex"].get<int>() <= 2);
        std::string part = item["partName"];
        if (list == "objects") seenProps.insert(part);
        else if (list == "backgrounds") {
          seenBackgrounds.insert(part);
          // insert reports false in second when the id is already there, which is how a repeat is
          // caught.
          EXPECT_TRUE(backgroundIds.insert(item["id"].get<int>()).second) << "duplicate background id";
        } else {
          // Any list other than objects and backgrounds is taken as a garment kind, so a misspelt
          // list name fails here.
          EXPECT_TRUE(kinds.count(list)) << list;
          EXPECT_EQ(part, list);  // a garment's partName is its kind
          seenKinds.insert(list);
          // Builds the same form of key as ShippedGarments: sex 0, list hair and id 5 give
          // girl_hair_5. The range check on sex does not stop the test, so the remainder brings a
          // value such as 3 back into the table.
          seenGarments.insert(std::string(sexWords[item["sex"].get<int>() % 3]) + "_" + list + "_" +
                              std::to_string(item["id"].get<int>()));
        }
      }
    }
  }
  // Everything the art was first drawn for is on sale, and everything on sale is drawn.
  for (const auto& prop : props) EXPECT_TRUE(seenProps.count(prop)) << prop << " is not on sale";
  // The opposite direction goes by what is on sale, not by the fixed list, so a prop added to a
  // catalogue later also needs its drawing.
  for (const auto& prop : seenProps) {
    EXPECT_TRUE(std::filesystem::exists(HISTORIAS_ROOT "/assets/objects/" + prop + ".svg")) << prop << " is not drawn";
  }
  const std::set<std::string> drawn = ShippedGarments();
  // One direction only: a garment that is drawn but not sold is not reported.
  for (const auto& garment : seenGarments) EXPECT_TRUE(drawn.count(garment)) << garment << " is on sale but not drawn";
  for (const auto& bg : backgrounds) EXPECT_TRUE(seenBackgrounds.count(bg)) << bg << " is not on sale";
  for (const auto& bg : seenBackgrounds) {
    EXPECT_TRUE(std::filesystem::exists(HISTORIAS_ROOT "/assets/Backgrounds/" + bg + ".svg")) << bg << " is not drawn";
  }
  // Equality works both ways: each kind must be on sale somewhere, and no other kind may be.
  EXPECT_EQ(seenKinds, kinds);
  EXPECT_TRUE(backgroundIds.count(0)) << "a new keyframe starts on background 0";
  EXPECT_TRUE(db["catalogos"].contains("mirel"));

  // Accounts name their settings; no password is written into the seed.
  std::set<std::string> admins, officials;
  for (const auto& account : seed["accounts"]) {
    // value supplies a default for a missing member, so an incomplete account fails the checks
    // below instead of throwing.
    std::string uid = account.value("uid", "");
    EXPECT_EQ(uid.size(), 28u);
    EXPECT_FALSE(account.value("emailSetting", "").empty());
    EXPECT_FALSE(account.contains("password"));
    // contains comes first because db is const, and looking up a missing key there is not allowed.
    EXPECT_TRUE(db["usuarios"].contains(uid) && db["usuarios"][uid].value("uid", "") == uid)
        << "the account's user record";
    (account.value("role", "") == "admin" ? admins : officials).insert(uid);
  }
  // Any role other than admin was counted as an official, so a misspelt role makes one of these
  // two counts wrong.
  EXPECT_EQ(admins.size(), 1u);
  EXPECT_EQ(officials.size(), 1u);
  // A uid missing from the list reads as false, so the account's role and the list that grants it
  // cannot drift apart unnoticed.
  for (const auto& uid : admins) EXPECT_EQ(db["admins"].value(uid, false), true);
  for (const auto& uid : officials) EXPECT_EQ(db["officials"].value(uid, false), true);
  // Searches the whole seed as text, so the quoted word is found at any depth, as a key or as a
  // value, and not just in the accounts.
  EXPECT_EQ(seed.dump().find("\"password\""), std::string::npos);
}

}  // namespace
