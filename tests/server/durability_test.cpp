// Durability and hostile input: kill -9 during writes, restarts, damaged files, garbage on the wire.
#include "server_process.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

namespace backend_test {
namespace {

using Json = nlohmann::ordered_json;

// Runs a private server on a temporary folder, stops or kills it in different ways, and checks
// what a later start serves from the same files. Each test begins with an empty folder and starts
// the server itself, because some must first plant a file or set the log. Requests go through Do,
// while the crash test also drives its own clients from sixteen threads. TearDown kills the server
// before deleting the folder, so no process still writes there, even when a failed ASSERT ended
// the test early.
class DurabilityTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempDir(); }
  void TearDown() override {
    server_.Kill();
    std::filesystem::remove_all(dir_);
  }
  // Makes a new client for each request, so nothing depends on a connection to a process that has
  // since been restarted.
  Reply Do(const std::string& method, const std::string& target, const std::string& body = "") {
    auto c = server_.Client();
    return Send(c, method, target, body);
  }
  std::string dir_;
  ServerProcess server_;
};

// Lines of the request log that say a write was stored in a batch with others.
int SharedBatches(const std::string& logFile) {
  std::ifstream in(logFile);
  int shared = 0;
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find(" 200 batch ");
    // The offset 11 is the length of " 200 batch ", so atoi reads the number right after it: a
    // line ending in "batch 3" counts, "batch 1" does not.
    if (at != std::string::npos && std::atoi(line.c_str() + at + 11) > 1) ++shared;
  }
  return shared;
}

// The check runs one way: each write answered 200 must be there after the restart. A write cut off
// by the kill may or may not have been stored, so its key is not recorded.
TEST_F(DurabilityTest, EveryAcknowledgedWriteSurvivesKillNine) {
  const std::string log = dir_ + "/requests.log";
  server_.set_stderr_file(log);
  ASSERT_TRUE(server_.Start(dir_, {"--log-requests"}));
  std::mutex mutex;
  std::vector<std::string> acknowledged;  // keys of PUTs answered 200
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int t = 0; t < 16; ++t)
    writers.emplace_back([&, t] {
      auto c = server_.Client();
      c.set_read_timeout(5, 0);
      for (int i = 0; !stop; ++i) {
        // Thread and counter make the key unique, as in "w3_4", and the counter's parity tells
        // later which shape was sent: even is a patch into set, odd a node of its own.
        std::string key = "w" + std::to_string(t) + "_" + std::to_string(i);
        // Alternate whole-node writes and set-member patches, the two shapes the app sends.
        Reply r = i % 2 ? Send(c, "PUT", "/open/crash/" + key + ".json", R"({"likes":)" + std::to_string(i) + "}")
                        : Send(c, "PATCH", "/open/crash/set.json", "{\"" + key + "\":\"\"}");
        // The kill makes requests fail, which ends the writer here; the stop flag alone would not
        // free one waiting for an answer.
        if (r.status != 200) break;
        std::lock_guard lock(mutex);
        acknowledged.push_back(key);
      }
    });
  // Writes that arrive together are committed and synced together: the kill must come once
  // some acknowledged writes shared a batch, so that the test covers group commits.
  for (size_t count = 0; count < 20000;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(count < 300 ? 1 : 20));
    std::lock_guard lock(mutex);
    count = acknowledged.size();
    // The log is read only after 300 acknowledged writes, since the left side is tested first. If
    // no shared batch ever shows up, the loop ends at 20000 and the expectation after the kill
    // fails.
    if (count >= 300 && SharedBatches(log) > 0) break;
  }
  server_.Kill();
  EXPECT_GT(SharedBatches(log), 0) << "no two writes were ever committed together";
  stop = true;
  // After the joins no thread touches acknowledged, so the loop below reads it without the mutex.
  for (auto& w : writers) w.join();

  ASSERT_TRUE(server_.Start(dir_));
  Json all = Do("GET", "/open/crash.json").json();
  ASSERT_TRUE(all.is_object());
  for (const auto& key : acknowledged) {
    // Undoes the key scheme: "w3_4" gives 4, even, so it is looked up under set; "w3_5" is looked
    // up at the top.
    bool isSetMember = std::stoi(key.substr(key.find('_') + 1)) % 2 == 0;
    bool present = isSetMember ? all["set"].contains(key) : all.contains(key);
    EXPECT_TRUE(present) << key;
  }
}

TEST_F(DurabilityTest, RestartKeepsDataAndIndexes) {
  ASSERT_TRUE(server_.Start(dir_));
  ASSERT_EQ(Do("PUT", "/open/r/items.json", R"({"a":{"likes":3},"b":{"likes":1},"c":{"likes":2}})").status, 200);
  ASSERT_EQ(Do("PATCH", "/open/r/items/b.json", R"({"likes":9})").status, 200);
  // Neighbours whose keys share a prefix, and a key that looks like SQL, survive a delete.
  ASSERT_EQ(Do("PUT", "/open/r/k.json", R"({"a":{"x":1},"a-b":1,"a0":2,"a b":3,"x'); DROP TABLE nodes;--":4})").status,
            200);
  // In byte order "a b" and "a-b" sort before "a/" and "a0" directly after everything beginning
  // with "a/", so a delete by path range that is off at either end would take a neighbour.
  ASSERT_EQ(Do("DELETE", "/open/r/k/a.json").status, 200);
  ASSERT_EQ(Do("PUT", "/open/r/leaf.json", "\"x\"").status, 200);
  ASSERT_EQ(Do("DELETE", "/open/r/leaf/below.json").status, 200);  // nothing below a leaf
  EXPECT_EQ(server_.Stop(), 0);  // SIGTERM stops it cleanly
  ASSERT_TRUE(server_.Start(dir_));
  // ordered_json compares members in order too, so this also checks that keys come back sorted.
  EXPECT_EQ(Do("GET", "/open/r/k.json").json(),
            Json::parse(R"({"a b":3,"a-b":1,"a0":2,"x'); DROP TABLE nodes;--":4})"));
  EXPECT_EQ(Do("GET", "/open/r/leaf.json").body, "\"x\"");
  // Likes are now a 3, b 9 and c 2, so the last two are a and b. An index still holding b's old 1
  // would give c and a.
  Reply r = Do("GET", "/open/r/items.json?orderBy=%22likes%22&limitToLast=2");
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, R"({"a":{"likes":3},"b":{"likes":9}})");
}

TEST_F(DurabilityTest, DamagedRowsAreSkippedAndTheRestIsKept) {
  ASSERT_TRUE(server_.Start(dir_));
  ASSERT_EQ(Do("PUT", "/open/d.json", R"({"good":1,"also":{"x":"y"}})").status, 200);
  // The server must be down while rows are planted behind its back; it meets them when it loads
  // the file at the next start.
  server_.Stop();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/database.sqlite").c_str(), &db), SQLITE_OK);
  // Four kinds of damage: text that does not parse, a key with a dot, a child below the leaf good,
  // and an array as a row's value.
  const char* damage =
      "INSERT INTO nodes VALUES ('/open/d/bad', '{not json');"
      "INSERT INTO nodes VALUES ('/open/d/ba.d', '1');"
      "INSERT INTO nodes VALUES ('/open/d/good/under', '2');"
      "INSERT INTO nodes VALUES ('/open/d/arr', '[1,2]');";
  ASSERT_EQ(sqlite3_exec(db, damage, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_TRUE(server_.Start(dir_));
  EXPECT_EQ(Do("GET", "/open/d.json").json(), Json::parse(R"({"also":{"x":"y"},"good":1})"));
  // A later write over the damaged place repairs it.
  ASSERT_EQ(Do("PUT", "/open/d.json", R"({"fresh":true})").status, 200);
  server_.Stop();
  ASSERT_TRUE(server_.Start(dir_));
  // The exact body shows that none of the planted rows came back after the overwrite and another
  // restart.
  EXPECT_EQ(Do("GET", "/open/d.json").body, R"({"fresh":true})");
}

TEST_F(DurabilityTest, AFileThatIsNotADatabaseStopsTheStartAndIsLeftAlone) {
  std::string garbage(4096, 'x');
  // The temporary stream closes at the end of the statement, so all 4096 bytes are on disk before
  // the start.
  std::ofstream(dir_ + "/database.sqlite", std::ios::binary) << garbage;
  EXPECT_FALSE(server_.Start(dir_));
  std::ifstream in(dir_ + "/database.sqlite", std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, garbage);
}

TEST_F(DurabilityTest, GarbageOnTheWireDoesNotHurtTheServer) {
  ASSERT_TRUE(server_.Start(dir_));
  const std::string inputs[] = {
      "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03",  // a TLS hello
      "GET /open/x.json HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n",
      "PUT /open/x.json HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\n\r\n{}",
      "PATCH /open/x.json HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
      std::string(70000, 'A') + "\r\n\r\n",
      "GET /%zz%00.json HTTP/1.1\r\nHost: x\r\n\r\n",
  };
  for (const auto& input : inputs) {
    // A plain socket is used because an HTTP client would not send such bytes.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server_.port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::send(fd, input.data(), input.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    char buffer[512];
    // Reads until the server closes or the connection fails, so it is done with one input before
    // the next is sent.
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(fd);
  }
  EXPECT_EQ(Do("PUT", "/open/alive.json", "1").status, 200);
  EXPECT_EQ(Do("GET", "/open/x.json").body, "null");
  // Deeply nested JSON is refused, not recursed into until the stack runs out.
  std::string nested = std::string(100000, '[') + std::string(100000, ']');
  // The brackets balance, so the text is well-formed JSON and only its depth can be the reason for
  // the 400.
  EXPECT_EQ(Do("PUT", "/open/nested.json", nested).status, 400);
  EXPECT_EQ(Do("GET", "/open/alive.json").body, "1");
}

}  // namespace
}  // namespace backend_test
