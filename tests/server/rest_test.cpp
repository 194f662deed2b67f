// The realtime database's REST semantics against a private server over loopback.
#include "server_process.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace backend_test {
namespace {

using Json = nlohmann::ordered_json;

// All tests share one server and one tree, and stay apart by writing below a node named after the
// running test. Assertions on a whole node hold only while no other test writes there.
class RestTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = MakeTempDir();
    server_ = new ServerProcess();
    ASSERT_TRUE(server_->Start(dir_));
  }
  static void TearDownTestSuite() {
    // An EXPECT, not an ASSERT, so the server object and the folder are still cleaned up when the
    // exit result is not 0.
    EXPECT_EQ(server_->Stop(), 0);
    delete server_;
    std::filesystem::remove_all(dir_);
  }
  // Every test writes under its own node.
  std::string Node(const std::string& rest = "") const {
    // The argument carries its own slash and suffix: Node("/v.json") is a child, Node(".json") the
    // test's node itself. It works only while a test runs, since current_test_info() is null
    // otherwise.
    return "/open/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + rest;
  }
  Reply Do(const std::string& method, const std::string& target, const std::string& body = "") {
    auto c = server_->Client();
    return Send(c, method, target, body);
  }
  // Json is ordered_json, which keeps members in the order they arrived, so the list shows the
  // order the server sent; plain nlohmann::json would sort them and hide a wrong one. A null or an
  // array gives an empty list.
  static std::vector<std::string> Keys(const Reply& r) {
    std::vector<std::string> keys;
    Json j = r.json();
    if (j.is_object())
      for (auto& [k, v] : j.items()) keys.push_back(k);
    return keys;
  }

  static inline ServerProcess* server_ = nullptr;
  static inline std::string dir_;
};

TEST_F(RestTest, StoredValuesReadBackTheHostedWay) {
  struct Case {
    // Integer keys read back as an array when enough slots are filled: 0 and 2 fill two of three
    // and give a null in the gap, while 0 and 5 fill two of six and stay an object. Nulls and
    // empty containers vanish, along with parents left empty. The last number exceeds the signed
    // 64-bit range and comes back as a rounded double.
    const char* written;
    const char* read;
  } cases[] = {
      {R"({"a":1,"b":"x"})", R"({"a":1,"b":"x"})"},
      {R"([1,2,3])", R"([1,2,3])"},
      {R"({"0":"a","2":"c"})", R"(["a",null,"c"])"},
      {R"({"0":"a","5":"c"})", R"({"0":"a","5":"c"})"},
      {R"({"1":"x","a":"y"})", R"({"1":"x","a":"y"})"},
      {R"([1,null,3])", R"([1,null,3])"},
      {R"({"a":null,"b":{}})", "null"},
      {R"({"a":{"b":null},"c":[]})", "null"},
      {R"({"a":{"b":null},"c":1})", R"({"c":1})"},
      {R"("texto con \"comillas\" y ñ")", R"("texto con \"comillas\" y ñ")"},
      {"true", "true"},
      {"1.5", "1.5"},
      {"-7", "-7"},
      {"2.0", "2"},
      {"12345678901234567890", "1.2345678901234567e+19"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    // Every case writes to the same path, so each PUT must also replace whatever the case before
    // left there.
    Reply put = Do("PUT", Node("/v.json"), c.written);
    ASSERT_EQ(put.status, 200);
    // The PUT answers with the stored form, not with the text sent. Comparing parsed values
    // ignores spacing and number spelling, but ordered_json still compares member order.
    EXPECT_EQ(put.json(), Json::parse(c.read));
    Reply get = Do("GET", Node("/v.json"));
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.json(), Json::parse(c.read));
  }
}

TEST_F(RestTest, MethodsChangeTheTreeAsTheHostedServiceDoes) {
  ASSERT_EQ(Do("PUT", Node(".json"), R"({"a":{"x":1,"y":2},"b":"keep","s":{"k1":""}})").status, 200);
  // PATCH sets only the named children, with paths at any depth.
  Reply patch = Do("PATCH", Node(".json"), R"({"a/y":3,"c":"new","s/k2":""})");
  ASSERT_EQ(patch.status, 200);
  // The answer repeats the body as sent, with "a/y" still a path and not unfolded into a tree.
  EXPECT_EQ(patch.json(), Json::parse(R"({"a/y":3,"c":"new","s/k2":""})"));
  // "x", "b" and "k1" survive because they were not named; a PUT of the same node would have
  // dropped them.
  EXPECT_EQ(Do("GET", Node(".json")).json(),
            Json::parse(R"({"a":{"x":1,"y":3},"b":"keep","c":"new","s":{"k1":"","k2":""}})"));
  // A null in a PATCH deletes; deleting the last child deletes the parent.
  ASSERT_EQ(Do("PATCH", Node("/a.json"), R"({"x":null,"y":null})").status, 200);
  EXPECT_EQ(Do("GET", Node("/a.json")).body, "null");
  // Writing below a leaf replaces the leaf by an object.
  ASSERT_EQ(Do("PUT", Node("/b/inner.json"), "1").status, 200);
  EXPECT_EQ(Do("GET", Node("/b.json")).json(), Json::parse(R"({"inner":1})"));
  Reply del = Do("DELETE", Node("/c.json"));
  EXPECT_EQ(del.status, 200);
  EXPECT_EQ(del.body, "null");
  EXPECT_EQ(Do("GET", Node("/c.json")).body, "null");
  // A path that was never written reads as null, just like a deleted one.
  EXPECT_EQ(Do("GET", Node("/never/there.json")).body, "null");
}

// Later keys must sort after earlier ones, which lets a list be read in creation order by key
// alone.
TEST_F(RestTest, PushKeysAreTwentyCharactersInCreationOrder) {
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) {
    Reply r = Do("POST", Node("/list.json"), std::to_string(i));
    ASSERT_EQ(r.status, 200);
    names.push_back(r.json()["name"].get<std::string>());
    EXPECT_EQ(names.back().size(), 20u);
  }
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Also proves the keys distinct: is_sorted accepts equal neighbours, but a repeated key would
  // leave fewer than 30 children.
  EXPECT_EQ(Keys(Do("GET", Node("/list.json"))), names);
  // The parameter is a JSON string, so its quotes are sent as %22. The limit picks the last two,
  // yet they still come in ascending order.
  Reply last = Do("GET", Node("/list.json?orderBy=%22$key%22&limitToLast=2"));
  EXPECT_EQ(Keys(last), (std::vector<std::string>{names[28], names[29]}));
  EXPECT_EQ(last.json()[names[29]], 29);
}

TEST_F(RestTest, ServerValuesAndPrintSilent) {
  // Taken before the request, in milliseconds since the epoch like the server's stamp, so it is a
  // lower bound for it.
  int64_t before = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  Reply post = Do("POST", Node("/themes.json"), R"({"name":"n","timestamp":{".sv":"timestamp"}})");
  ASSERT_EQ(post.status, 200);
  std::string key = post.json()["name"];
  Json stamp = Do("GET", Node("/themes/" + key + "/timestamp.json")).json();
  ASSERT_TRUE(stamp.is_number_integer());
  EXPECT_GE(stamp.get<int64_t>(), before);
  // Incrementing a path that does not exist counts from zero, which gives 2; the PATCH then adds 5
  // to the stored value and makes 7.
  ASSERT_EQ(Do("PUT", Node("/count.json"), R"({".sv":{"increment":2}})").json(), 2);
  ASSERT_EQ(Do("PATCH", Node(".json"), R"({"count":{".sv":{"increment":5}}})").status, 200);
  EXPECT_EQ(Do("GET", Node("/count.json")).body, "7");
  // Silent printing changes only the answer, 204 with no body; the read below shows that the value
  // was stored.
  Reply silent = Do("PUT", Node("/quiet.json?print=silent"), "1");
  EXPECT_EQ(silent.status, 204);
  EXPECT_EQ(silent.body, "");
  EXPECT_EQ(Do("GET", Node("/quiet.json")).body, "1");
}

TEST_F(RestTest, MixedTypesOrderLikeTheHostedService) {
  // Listed out of order on purpose, so the result cannot simply repeat the order of insertion.
  ASSERT_EQ(Do("PUT", Node("/items.json"), R"({
      "obj": {"likes": {"x": 1}}, "str2": {"likes": "b"}, "str1": {"likes": "a"},
      "num10": {"likes": 10}, "num2": {"likes": 2}, "numneg": {"likes": -1.5},
      "t": {"likes": true}, "f": {"likes": false}, "none": {"other": 1}, "tie": {"likes": 2}})")
                .status,
            200);
  Reply all = Do("GET", Node("/items.json?orderBy=%22likes%22"));
  ASSERT_EQ(all.status, 200) << all.body;
  // A missing child comes first, then false, true, numbers, strings and objects. "num2" and "tie"
  // both hold 2, so their keys decide.
  EXPECT_EQ(Keys(all), (std::vector<std::string>{"none", "f", "t", "numneg", "num2", "tie", "num10", "str1",
                                                  "str2", "obj"}));
  // Under "$key", integer-like keys come first, numerically.
  ASSERT_EQ(Do("PUT", Node("/keys.json"), R"({"b":1,"10":1,"2":1,"a":1,"-1":1,"x1":1})").status, 200);
  // As plain text "10" would come before "2"; as integers they follow -1, 2, 10, and the other
  // keys come after them as text.
  EXPECT_EQ(Keys(Do("GET", Node("/keys.json?orderBy=%22$key%22"))),
            (std::vector<std::string>{"-1", "2", "10", "a", "b", "x1"}));
  EXPECT_EQ(Keys(Do("GET", Node("/keys.json?shallow=true"))).size(), 6u);
  // A shallow read replaces each child's value by true; the stored value of "b" is 1.
  EXPECT_EQ(Do("GET", Node("/keys.json?shallow=true")).json()["b"], true);
}

TEST_F(RestTest, RangeAndLimitQueries) {
  std::string body = "{";
  // Film i gets i % 5 likes and rank 10 - i, so f7 has 2 likes and rank 3. The likes repeat, which
  // makes the key decide among equals.
  for (int i = 1; i <= 9; ++i)
    body += (i > 1 ? "," : "") + ("\"f" + std::to_string(i) + "\":{\"likes\":" + std::to_string(i % 5) +
                                  ",\"meta\":{\"rank\":" + std::to_string(10 - i) + "}}");
  body += "}";
  ASSERT_EQ(Do("PUT", Node("/items.json"), body).status, 200);
  // likes: f1=1 f2=2 f3=3 f4=4 f5=0 f6=1 f7=2 f8=3 f9=4
  struct Case {
    const char* query;
    // Sorted by likes the films are f5 f1 f6 f2 f7 f3 f8 f4 f9, and the expected lists are cut
    // from that row. Both bounds are inclusive and apply before the limit: endAt=2 leaves f5 f1 f6
    // f2 f7, of which limitToLast=2 keeps f2 f7. Crossed bounds give an empty result, not an
    // error.
    std::vector<std::string> keys;
  } cases[] = {
      {"orderBy=%22likes%22&limitToLast=3", {"f8", "f4", "f9"}},
      {"orderBy=%22likes%22&limitToFirst=3", {"f5", "f1", "f6"}},
      {"orderBy=%22likes%22&endAt=2&limitToLast=2", {"f2", "f7"}},
      {"orderBy=%22likes%22&startAt=3&limitToFirst=3", {"f3", "f8", "f4"}},
      {"orderBy=%22likes%22&startAt=1&endAt=2", {"f1", "f6", "f2", "f7"}},
      {"orderBy=%22likes%22&equalTo=4", {"f4", "f9"}},
      {"orderBy=%22likes%22&equalTo=7", {}},
      {"orderBy=%22likes%22&startAt=3&endAt=1", {}},
      {"orderBy=%22meta/rank%22&limitToFirst=2", {"f9", "f8"}},
      {"orderBy=%22$key%22&startAt=%22f3%22&endAt=%22f5%22", {"f3", "f4", "f5"}},
      {"orderBy=%22$key%22&startAt=%22f8%22&limitToFirst=5", {"f8", "f9"}},
      {"orderBy=%22$key%22&equalTo=%22f2%22", {"f2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    Reply r = Do("GET", Node("/items.json?") + c.query);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(Keys(r), c.keys);
    // An empty result is sent as null, not as an empty object, so the key list alone would not
    // tell the two apart.
    if (c.keys.empty()) {
      EXPECT_EQ(r.body, "null");
    }
  }
  // The index follows writes: a like moves a film to the top.
  ASSERT_EQ(Do("PATCH", Node("/items/f5.json"), R"({"likes":50})").status, 200);
  // Without f9, which had 4 likes like f4, the two highest are f4 and the raised f5.
  ASSERT_EQ(Do("DELETE", Node("/items/f9.json")).status, 200);
  EXPECT_EQ(Keys(Do("GET", Node("/items.json?orderBy=%22likes%22&limitToLast=2"))),
            (std::vector<std::string>{"f4", "f5"}));
  // Replacing the parent must also drop the index entries of all its former children; only "a" may
  // remain.
  ASSERT_EQ(Do("PUT", Node("/items.json"), R"({"a":{"likes":1}})").status, 200);
  EXPECT_EQ(Keys(Do("GET", Node("/items.json?orderBy=%22likes%22"))), (std::vector<std::string>{"a"}));
}

// Here the children are plain values and are ordered by themselves: false, 3, "alfa", "zeta".
// Starting at "b" leaves only "zeta", as "alfa" sorts before it and false and numbers rank below
// strings.
TEST_F(RestTest, ValueIndexOrdersSetMembers) {
  ASSERT_EQ(Do("PUT", Node("/items.json"), R"({"a":"zeta","b":3,"c":"alfa","d":false})").status, 200);
  EXPECT_EQ(Keys(Do("GET", Node("/items.json?orderBy=%22$value%22"))),
            (std::vector<std::string>{"d", "b", "c", "a"}));
  EXPECT_EQ(Keys(Do("GET", Node("/items.json?orderBy=%22$value%22&startAt=%22b%22"))),
            (std::vector<std::string>{"a"}));
}

TEST_F(RestTest, BadRequestsGetTheHostedErrors) {
  // One character over the longest accepted key. The key of exactly 768 is written after the table
  // and must succeed, which pins the limit from both sides.
  std::string longKey(769, 'k');
  std::string okKey(768, 'k');
  std::string deep;
  // Makes 33 segments, which come on top of the two that Node puts in front.
  for (int i = 0; i < 33; ++i) deep += "/d";
  struct Case {
    const char* method;
    std::string target;
    std::string body;
    int status;
    // Only the beginning is compared, so a case can name the kind of error and leave out the
    // detail after it. The PATCH with "a" and "a/b" fails because one path lies inside the other,
    // and %5B is refused because it decodes to a bracket. A missing token and an unreadable one
    // both give 401 but with different texts.
    std::string errorStart;
  } cases[] = {
      {"PUT", Node("/x.json"), "{not json", 400, "Invalid data; couldn't parse JSON"},
      {"PUT", Node("/x.json"), R"({"a.b":1})", 400, "Invalid data; couldn't parse key"},
      {"PUT", Node("/x.json"), R"({"a\u0001":1})", 400, "Invalid data; couldn't parse key"},
      {"PATCH", Node("/x.json"), R"({"a":1,"a/b":2})", 400, "Invalid data"},
      {"PATCH", Node("/x.json"), "[1,2]", 400, "Invalid data"},
      {"PUT", Node("/a$b.json"), "1", 400, "Invalid path"},
      {"PUT", Node("/a%5Bb.json"), "1", 400, "Invalid path"},
      {"PUT", Node("/" + longKey + ".json"), "1", 400, "Invalid path"},
      {"PUT", Node(deep + ".json"), "1", 400, "Invalid path"},
      {"PUT", Node("/x.json"), "{\"" + longKey + "\":1}", 400, "Invalid data"},
      {"GET", Node("/items.json?orderBy=%22name%22"), "", 400,
       "Index not defined, add \".indexOn\": \"name\", for path \"" + Node("/items") + "\", to the rules"},
      {"GET", Node("/x.json?orderBy=likes"), "", 400, "orderBy must be a valid JSON encoded path"},
      {"GET", Node("/x.json?limitToFirst=3"), "", 400, "orderBy must be defined"},
      {"GET", Node("/items.json?orderBy=%22likes%22&limitToFirst=-1"), "", 400, "limitToFirst"},
      {"GET", Node("/items.json?orderBy=%22$key%22&startAt=3"), "", 400, "Query bounds"},
      {"GET", Node("/items.json?orderBy=%22$key%22&shallow=true"), "", 400, "Mixing 'shallow'"},
      {"GET", "/private/someone.json", "", 401, "Permission denied"},
      {"PUT", "/elsewhere.json", "1", 401, "Permission denied"},
      {"GET", "/private/someone.json?auth=not.a.token", "", 401, "Could not parse auth token."},
  };
  for (const auto& c : cases) {
    // Cut short so that the cases with 769-character keys do not flood the failure output.
    SCOPED_TRACE(std::string(c.method) + " " + c.target.substr(0, 120) + " " + c.body.substr(0, 40));
    Reply r = Do(c.method, c.target, c.body);
    EXPECT_EQ(r.status, c.status) << r.body;
    Json j = r.json();
    ASSERT_TRUE(j.is_object() && j.contains("error")) << r.body;
    // In the database's answers "error" is a plain string, not an object as in the identity
    // endpoints.
    EXPECT_EQ(j["error"].get<std::string>().rfind(c.errorStart, 0), 0u) << r.body;
  }
  EXPECT_EQ(Do("PUT", Node("/" + okKey + ".json"), "1").status, 200);
  EXPECT_EQ(Do("GET", Node("/x.json")).body, "null");  // nothing half-written
}

TEST_F(RestTest, BodiesOver16MegabytesAre413) {
  // With its two quotes the body is 12 bytes over 16 MiB, so the limit is tested close to its
  // edge.
  std::string big = "\"" + std::string(16 * 1024 * 1024 + 10, 'a') + "\"";
  Reply r = Do("PUT", Node("/big.json"), big);
  EXPECT_EQ(r.status, 413);
  EXPECT_EQ(Do("GET", Node("/big.json")).body, "null");
  std::string fits = "\"" + std::string(1024 * 1024, 'a') + "\"";
  // Silent printing avoids sending the whole megabyte back.
  EXPECT_EQ(Do("PUT", Node("/big.json?print=silent"), fits).status, 204);
}

// The server does each addition itself, so no update may be lost: 8 threads with 25 increments
// each must end at exactly 200. Clients that read, added and wrote back could overwrite one
// another.
TEST_F(RestTest, ConcurrentWritersAreSerialized) {
  std::vector<std::thread> clients;
  for (int t = 0; t < 8; ++t)
    clients.emplace_back([&] {
      // Each thread has its own client, so the requests really arrive on separate connections.
      auto c = server_->Client();
      for (int i = 0; i < 25; ++i)
        EXPECT_EQ(Send(c, "PATCH", Node(".json"), R"({"count":{".sv":{"increment":1}}})").status, 200);
    });
  // All threads must be joined before the count is read, or the total could still be growing.
  for (auto& c : clients) c.join();
  EXPECT_EQ(Do("GET", Node("/count.json")).body, "200");
}

}  // namespace
}  // namespace backend_test
