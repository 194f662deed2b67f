// Hostile and malformed requests against a private server over loopback: oversized and deeply
// nested bodies, odd framing, bad keys and numbers, slow clients. None may crash the server,
// store what it refused or hold up other clients.
#include "server_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace backend_test {
namespace {

using Json = nlohmann::json;

// Sends broken, oversized and slow requests to a real server process and checks the answer, what
// was stored and that it still serves. The HostileInputTest cases share one server and its log, so
// each keeps its data under a node named after the test and usually ends by reading it back.
// Well-formed requests go through Do; bytes that an HTTP client would not produce go through Raw
// or a RawConnection. The last two tests start servers of their own, because they need a fresh
// folder or special limits.
std::string Gzip(const std::string& text) {
  z_stream zs{};
  // Window bits 15 give the largest window, and adding 16 makes zlib write a gzip header and
  // trailer instead of its own.
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst-case size, so the single deflate call with Z_FINISH below has
  // room to finish; the string is cut to the real length afterwards.
  std::string out(deflateBound(&zs, text.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// Each extra header must bring its own line end, because the blank line that closes the head
// follows directly. The length is taken from the body, so compressed bytes containing zeros are
// framed correctly.
std::string RawRequest(const std::string& method, const std::string& target, const std::string& body,
                       const std::string& headers = "") {
  return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\n" + headers + "\r\n" + body;
}

// With exceptions turned off, a failed parse yields a discarded value instead of throwing.
bool IsValidJson(const std::string& text) { return !Json::parse(text, nullptr, false).is_discarded(); }

class HostileInputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = MakeTempDir();
    // The log lies beside the data folder, not in it, so the teardown removes it separately.
    log_ = dir_ + ".log";
    server_ = new ServerProcess();
    server_->set_stderr_file(log_);
    ASSERT_TRUE(server_->Start(dir_, {"--log-requests"}));
  }
  static void TearDownTestSuite() {
    // An exit code of 0 after all the tests is the suite's last check that the shared process came
    // through them.
    EXPECT_EQ(server_->Stop(), 0);
    delete server_;
    std::filesystem::remove_all(dir_);
    std::filesystem::remove(log_);
  }
  // Gives each test its own subtree: Node("/x.json") in LoggedPathsCannotForgeLogLines is
  // /open/LoggedPathsCannotForgeLogLines/x.json, and Node(".json") is the whole subtree. It needs
  // a running test, so it cannot be used in the suite's setup.
  std::string Node(const std::string& rest = "") const {
    return "/open/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + rest;
  }
  Reply Do(const std::string& method, const std::string& target, const std::string& body = "") {
    auto c = server_->Client();
    return Send(c, method, target, body);
  }
  // The result of the write is ignored on purpose: the server may answer and stop reading before
  // it has taken all the bytes, and the answer is what counts.
  Reply Raw(const std::string& bytes) {
    RawConnection c(server_->port());
    c.Write(bytes);
    return c.ReadResponse();
  }
  void ExpectStillServing() {
    EXPECT_EQ(Do("PUT", Node("/alive.json"), "true").status, 200);
    EXPECT_EQ(Do("GET", Node("/alive.json")).body, "true");
  }

  static inline ServerProcess* server_ = nullptr;
  static inline std::string dir_, log_;
};

TEST_F(HostileInputTest, DecodedBodiesAreCappedWhateverTheEncoding) {
  // A valid JSON string, so that size is the only ground for refusing it.
  std::string big = "\"" + std::string(20 * 1024 * 1024, 'a') + "\"";
  {
    // Chunked: no length up front, 20 MB in 1 MB chunks.
    RawConnection c(server_->port());
    std::string head = "PUT " + Node("/chunked.json") +
                       " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    c.Write(head);
    // With its two quotes the text is 20 MB plus 2 bytes: twenty full chunks, each announced as
    // hexadecimal 100000, and a last one of 2 bytes.
    for (size_t at = 0; at < big.size(); at += 1024 * 1024) {
      std::string part = big.substr(at, 1024 * 1024);
      char size[32];
      std::snprintf(size, sizeof size, "%zx\r\n", part.size());
      if (!c.Write(size + part + "\r\n")) break;  // the server may stop reading once it has answered
    }
    c.Write("0\r\n\r\n");
    EXPECT_EQ(c.ReadResponse().status, 413);
  }
  // A small gzip body that expands to 64 MB.
  std::string bomb = Gzip("\"" + std::string(64 * 1024 * 1024, 'a') + "\"");
  // Keeps the compressed body small, so the 413 must come from the decoded size and not from the
  // bytes sent.
  ASSERT_LT(bomb.size(), 200u * 1024);
  struct Case {
    std::string body, encoding;
    int status;
  } cases[] = {
      {bomb, "gzip", 413},
      {Gzip(R"({"fine":1})"), "gzip", 200},
      {Gzip(R"({"fine":2})"), "x-gzip", 200},
      {"not compressed at all", "gzip", 400},
      {R"({"fine":3})", "br", 415},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding + " " + std::to_string(c.status));
    Reply r = Raw(RawRequest("PUT", Node("/encoded.json"), c.body, "Content-Encoding: " + c.encoding + "\r\n"));
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_TRUE(IsValidJson(r.body)) << r.body;
  }
  EXPECT_EQ(Do("GET", Node("/chunked.json")).body, "null");
  // The number tells which write was stored last. It must be 2, from the x-gzip case: the two
  // refused cases after it left nothing behind.
  EXPECT_EQ(Do("GET", Node("/encoded.json")).body, R"({"fine":2})");
  ExpectStillServing();
}

TEST_F(HostileInputTest, ParsingIsBoundedInDepthAndSize) {
  // 300,000 zeros take only about 600 KB and one level of nesting, so this body tests the limit on
  // the number of values, not on bytes or depth.
  std::string values = "[";
  for (int i = 0; i < 300000; ++i) values += i ? ",0" : "0";
  values += "]";
  std::string wrapped;
  for (int i = 0; i < 200000; ++i) wrapped += R"({".value":)";
  wrapped += "1" + std::string(200000, '}');
  struct Case {
    const char* name;
    std::string body;
    std::string errorStart;
  } cases[] = {
      {"open arrays", std::string(100000, '['), "Invalid data; data is nested deeper than 32 levels"},
      {"closed objects", [] {
         std::string s;
         for (int i = 0; i < 50000; ++i) s += R"({"a":)";
         return s + "1" + std::string(50000, '}');
       }(),
       "Invalid data; data is nested deeper than 32 levels"},
      // Wrappers nest without adding path levels; the Debug build once overflowed its stack here.
      {".value wrappers", wrapped, "Invalid data; data is nested deeper than 32 levels"},
      {"34 .value wrappers", [] {
         std::string s;
         for (int i = 0; i < 34; ++i) s += R"({".value":)";
         return s + "1" + std::string(34, '}');
       }(),
       "Invalid data; data is nested deeper than 32 levels"},
      {"300,000 values", values, "Invalid data; a write holds at most"},
  };
  // The unclosed arrays must get the depth message rather than a parse error, which shows that the
  // limit acts during parsing, before the end of the text is reached.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reply r = Do("PUT", Node("/x.json"), c.body);
    EXPECT_EQ(r.status, 400);
    Json j = Json::parse(r.body, nullptr, false);
    // Must come before the lookup of "error", which would throw on a reply that is not an object.
    ASSERT_TRUE(j.is_object()) << r.body.substr(0, 200);
    // rfind from position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(j["error"].get<std::string>().rfind(c.errorStart, 0), 0u) << r.body;
  }
  EXPECT_EQ(Do("GET", Node("/x.json")).body, "null");
  ExpectStillServing();
}

TEST_F(HostileInputTest, WritesTheRulesRefuseAreAnsweredBeforeTheirBody) {
  // The body is announced and never sent: only an answer from the headers can come back.
  for (const char* expect : {"", "Expect: 100-continue\r\n"}) {
    SCOPED_TRACE(expect);
    RawConnection c(server_->port());
    // With the Expect header too, the first answer has to be the 401: a client told to continue
    // would send 10 MB for nothing.
    c.Write("PUT /private/someone/x.json HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000\r\n" + std::string(expect) +
            "\r\n");
    Reply r = c.ReadResponse();
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(Json::parse(r.body, nullptr, false).value("error", ""), "Permission denied");
  }
  {
    RawConnection c(server_->port());
    c.Write("PATCH /private.json?auth=not.a.token HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000\r\n\r\n");
    EXPECT_EQ(c.ReadResponse().status, 401);
  }
  // Where the rules may allow the write, the client is told to go on and the body is read.
  RawConnection c(server_->port());
  std::string body = R"({"sent":"later"})";
  c.Write("PUT " + Node("/x.json") + " HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: " +
          std::to_string(body.size()) + "\r\n\r\n");
  std::string interim = c.ReadUntil([](const std::string& b) { return b.find("\r\n\r\n") != std::string::npos; });
  EXPECT_EQ(interim.rfind("HTTP/1.1 100", 0), 0u) << interim;
  // Takes the interim answer off the connection; otherwise the next ReadResponse would return the
  // 100 instead of the final status.
  c.ReadResponse(0);  // the interim answer has no body
  c.Write(body);
  Reply r = c.ReadResponse();
  EXPECT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(Do("GET", Node("/x/sent.json")).body, "\"later\"");
}

TEST_F(HostileInputTest, KeysAndNumbersThatCannotBeStoredAreRefused) {
  // The letter fills bytes 64 and 65 and the dot makes the key invalid. An error message that cut
  // the key after 64 bytes would hold half a letter and no longer be valid UTF-8.
  std::string cut = std::string(63, 'a') + "\xC3\xB1" + ".";  // a two-byte letter across byte 64
  struct Case {
    const char* method;
    std::string target, body;
    std::string errorStart;
  } cases[] = {
      {"PUT", Node("/%FF.json"), "1", "Invalid path: keys must be valid UTF-8"},
      {"PUT", Node("/a%C3.json"), "1", "Invalid path: keys must be valid UTF-8"},
      {"PUT", Node("/%ED%A0%80.json"), "1", "Invalid path: keys must be valid UTF-8"},  // a surrogate
      {"PUT", Node("/%C0%AF.json"), "1", "Invalid path: keys must be valid UTF-8"},     // overlong "/"
      {"PUT", Node("/x.json"), "{\"\xFF\":1}", "Invalid data; couldn't parse JSON"},
      {"PUT", Node("/x.json"), "{\"" + cut + "\":1}", "Invalid data; couldn't parse key \"" + std::string(63, 'a')},
      {"PATCH", Node("/x.json"), "{\"" + cut + "\":1}", "Invalid data; couldn't parse key \"" + std::string(63, 'a')},
      {"PUT", Node("/n.json"), "1e400", "Invalid data; couldn't parse JSON"},
      {"PUT", Node("/big.json"), R"({".sv":{"increment":1.5e308}})", "Invalid data; the increment"},
  };
  // Stored first so that the last case has something to add to: 1.5e308 twice is 3e308, beyond the
  // largest double of about 1.8e308. The refused increment must leave the old value, as checked
  // after the loop.
  ASSERT_EQ(Do("PUT", Node("/big.json"), "1.5e308").status, 200);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    Reply r = Do(c.method, c.target, c.body);
    EXPECT_EQ(r.status, 400) << r.body;
    Json j = Json::parse(r.body, nullptr, false);
    ASSERT_TRUE(j.is_object()) << r.body;
    EXPECT_EQ(j["error"].get<std::string>().rfind(c.errorStart, 0), 0u) << j["error"];
  }
  EXPECT_EQ(Json::parse(Do("GET", Node("/big.json")).body), 1.5e308);
  // A sum past 64-bit integers falls back to a (finite) double instead of wrapping around.
  ASSERT_EQ(Do("PUT", Node("/count.json"), "9007199254740992").status, 200);
  EXPECT_EQ(Do("PUT", Node("/count.json"), R"({".sv":{"increment":9223372036854775807}})").status, 200);
  Json count = Json::parse(Do("GET", Node("/count.json")).body, nullptr, false);
  ASSERT_TRUE(count.is_number());
  // The sum is about 9.23e18, just past the largest signed 64-bit integer of about 9.22e18;
  // wrapped around it would be negative.
  EXPECT_GT(count.get<double>(), 9.2e18);
  Reply all = Do("GET", Node(".json"));
  EXPECT_TRUE(IsValidJson(all.body)) << all.body;
  EXPECT_EQ(Json::parse(all.body).size(), 2u);  // big and count only
}

TEST_F(HostileInputTest, LoggedPathsCannotForgeLogLines) {
  Do("GET", Node("/a%0Aforged%20line%0D.json"));
  Do("PUT", Node("/%FF.json"), "1");
  Do("GET", Node("/after.json"));
  // The log also holds lines from the suite's other tests, so the checks search for this test's
  // own paths instead of comparing the whole text.
  std::ifstream in(log_);
  std::stringstream text;
  text << in.rdbuf();
  std::string log = text.str();
  // The escaped space is logged decoded, but the line feed and carriage return stay escaped, so
  // one request remains one line.
  EXPECT_NE(log.find("GET " + Node("/a%0Aforged line%0D.json") + " 400\n"), std::string::npos) << log;
  EXPECT_NE(log.find("PUT " + Node("/%FF.json") + " 400\n"), std::string::npos) << log;
  // Had the line feed been written as it is, the rest of the path would begin a line of its own.
  EXPECT_EQ(log.find("\nforged"), std::string::npos) << log;
  EXPECT_NE(log.find("GET " + Node("/after.json") + " 200\n"), std::string::npos);
}

TEST_F(HostileInputTest, FramingIsStrictAndPipelinedRequestsAnswerInOrder) {
  struct Case {
    const char* name;
    std::string headers;
  } bad[] = {
      {"two lengths", "Content-Length: 1\r\nContent-Length: 1\r\n"},
      {"a list of lengths", "Content-Length: 1, 1\r\n"},
      {"a signed length", "Content-Length: +1\r\n"},
      {"a length with junk", "Content-Length: 1x\r\n"},
      {"length and chunked", "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n"},
      {"an unknown transfer coding", "Transfer-Encoding: gzip\r\n"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    // One byte of body follows the head, so a lenient reader could take several of these as a good
    // write of 1. The null read after the loop shows that none was.
    Reply r = Raw("PUT " + Node("/f.json") + " HTTP/1.1\r\nHost: x\r\n" + c.headers + "\r\n1");
    EXPECT_EQ(r.status, 400) << r.body;
  }
  EXPECT_EQ(Do("GET", Node("/f.json")).body, "null");

  RawConnection c(server_->port());
  // All five requests are written before any answer is read. HTTP/1.1 answers carry no request
  // number, so their order is all that links them.
  ASSERT_TRUE(c.Write(RawRequest("PUT", Node("/p/a.json"), "1") + RawRequest("PUT", Node("/p/b.json"), "2") +
                      RawRequest("GET", Node("/p.json"), "") + RawRequest("DELETE", Node("/p/a.json"), "") +
                      RawRequest("GET", Node("/p.json"), "")));
  // The two writes echo their values, the first read sees both, the delete answers null and the
  // second read sees only b. Running the requests out of order would change these bodies.
  const char* expected[] = {"1", "2", R"({"a":1,"b":2})", "null", R"({"b":2})"};
  for (const char* body : expected) {
    Reply r = c.ReadResponse();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, body);
  }
}

TEST(ServerStart, ADataFolderHasOneServerAndIsPrivate) {
  std::string dir = MakeTempDir();
  // Opens the folder to others first, so that finding 0700 after the start proves the server
  // narrowed it.
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  ServerProcess first, second;
  ASSERT_TRUE(first.Start(dir));
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(second.Start(dir));  // exits: the folder is in use
  auto c = first.Client();
  // The refused second start must not have disturbed the server already using the folder.
  EXPECT_EQ(Send(c, "PUT", "/open/x.json", "1").status, 200);
  EXPECT_EQ(first.Stop(), 0);
  EXPECT_TRUE(second.Start(dir));  // free again once the first has gone
  EXPECT_EQ(second.Stop(), 0);
  std::filesystem::remove_all(dir);
}

TEST(SlowClients, TricklingClientsLoseTheirConnectionAndOthersAreServed) {
  std::string dir = MakeTempDir();
  ServerProcess server;
  // Short limits keep the test quick: two seconds for a request and eight connections from one
  // address.
  ASSERT_TRUE(server.Start(dir, {"--request-seconds", "2", "--connections-per-address", "8"}));
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 8; ++i) {
    slow.push_back(std::make_unique<RawConnection>(server.port()));
    // One letter begins a request line without finishing it, so each connection stays open and
    // occupies a place.
    ASSERT_TRUE(slow.back()->Write("G"));
  }
  // One address is at its bound: a ninth connection from it is told to come back later...
  {
    RawConnection ninth(server.port());
    // Nothing was sent on this connection, so the refusal comes from the connection count alone.
    EXPECT_EQ(ninth.ReadResponse().status, 503);
  }
  // ...while another address is served at once.
  {
    RawConnection other(server.port(), "127.0.0.2");
    ASSERT_TRUE(other.ok());
    other.Write(RawRequest("GET", "/open/x.json", ""));
    EXPECT_EQ(other.ReadResponse().status, 200);
  }
  // A byte every 300 ms never completes a request; the deadline closes each connection.
  auto start = std::chrono::steady_clock::now();
  std::vector<bool> closed(slow.size(), false);
  // Eight seconds is well past the two-second deadline, and it bounds the loop, so a server that
  // never closes fails the test instead of hanging it.
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(8)) {
    bool all = true;
    for (size_t i = 0; i < slow.size(); ++i) {
      // Both checks are needed, since a write can still succeed locally after the other side has
      // closed. Bytes keep arriving, so a timeout restarted by each byte would not close these;
      // only a deadline for the whole request does.
      if (!closed[i]) closed[i] = !slow[i]->Write("E") || slow[i]->Closed(0);
      all = all && closed[i];
    }
    if (all) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  for (size_t i = 0; i < slow.size(); ++i) EXPECT_TRUE(closed[i]) << i;
  RawConnection again(server.port());
  again.Write(RawRequest("GET", "/open/x.json", ""));
  // The same address is served again, so the closed connections no longer count against its limit
  // of eight.
  EXPECT_EQ(again.ReadResponse().status, 200);
  EXPECT_EQ(server.Stop(), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace backend_test
