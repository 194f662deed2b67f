/*
 * Drives HttpClient against an httplib server on the loopback interface and checks what its
 * callbacks report. A request is sent with a success and a failure callback that write into an
 * Outcome; Drain then waits and pumps on the test's thread until nothing is pending, and the test
 * reads the counts, errors and echoed data. One server serves the whole HttpClientTest suite,
 * while each test has its own client. An Outcome must outlive its request, because the callbacks
 * hold a reference to it. The helper test at the end calls static functions and needs no server.
 */
#include "platform/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

using platform::HttpClient;
using platform::HttpError;
using platform::HttpErrorKind;
using platform::HttpMethod;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::Json;

// A loopback server in a thread of the test, on a free port.
class LoopbackServer {
 public:
  // Routes are set and the port is bound before the thread starts, so Url is valid as soon as the
  // constructor returns.
  LoopbackServer() {
    server_.Get("/ok.json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"zeta":1,"alpha":"x","mid":[1,2]})", "application/json");
    });
    server_.Get("/missing.json", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content(R"({"error":"Not found"})", "application/json");
    });
    server_.Get("/boom.json", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("oops", "text/plain");
    });
    server_.Get("/garbage", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("not json {", "text/plain");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      // 2u << 20 is 2097152 bytes, twice the 1u << 20 limit that the outcome test sets.
      res.set_content(std::string(2u << 20, 'b'), "text/plain");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Holds the answer back for up to 300 x 10 ms, about 3 s, far beyond the 200 ms timeout
      // tested. The flag is looked at between naps so that shutting down need not wait for the
      // rest.
      for (int i = 0; i < 300 && !stopping_; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.set_content("{}", "application/json");
    });
    // Sends back the request as the server parsed it, so the tests compare decoded values and see
    // whether the client's encoding survived. The two form fields are added only when present.
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      Json answer;
      answer["method"] = req.method;
      answer["body"] = req.body;
      answer["contentType"] = req.get_header_value("Content-Type");
      answer["query"] = req.get_param_value("q");
      if (req.has_param("grant_type")) answer["grant_type"] = req.get_param_value("grant_type");
      if (req.has_param("refresh_token"))
        answer["refresh_token"] = req.get_param_value("refresh_token");
      res.set_content(answer.dump(), "application/json");
    };
    server_.Get("/echo", echo);
    server_.Put("/echo", echo);
    server_.Post("/echo", echo);
    server_.Patch("/echo", echo);
    server_.Delete("/echo", echo);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Waits for the accept loop to run before any test connects, but gives up after 5000 naps
    // rather than hanging.
    for (int i = 0; i < 5000 && !server_.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    // The flag goes first to release a handler still in /slow; stop then makes the listening call
    // return, and only after that can join finish. Destroying the thread unjoined would end the
    // process.
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  // Written by the thread that destroys the server and read by a handler thread, hence atomic.
  std::atomic<bool> stopping_{false};
  int port_ = 0;
};

// What one request reported, and from where.
struct Outcome {
  // Counters rather than flags, so that a callback run twice shows up as 2.
  int successes = 0;
  int failures = 0;
  bool offThread = false;
  HttpResponse response;
  HttpError error;
};

class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new LoopbackServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  platform::HttpSuccess OnSuccess(Outcome& out) {
    // The thread id is taken when the callback is made, on the test's thread, and compared when it
    // runs. The |= keeps an earlier wrong thread on record.
    return [&out, main = std::this_thread::get_id()](const HttpResponse& r) {
      ++out.successes;
      out.offThread |= std::this_thread::get_id() != main;
      out.response = r;
    };
  }
  platform::HttpFailure OnFailure(Outcome& out) {
    return [&out, main = std::this_thread::get_id()](const HttpError& e) {
      ++out.failures;
      out.offThread |= std::this_thread::get_id() != main;
      out.error = e;
    };
  }
  // Pumps until nothing is pending (bounded, so a broken client fails instead of hanging),
  // then a few more times to show nothing is reported twice.
  void Drain() {
    for (int i = 0; i < 400 && client_.PendingCount() > 0; ++i) {
      client_.Wait(25);
      client_.Pump();
    }
    // A failed ASSERT leaves only Drain; the calling test carries on with its own checks.
    ASSERT_EQ(client_.PendingCount(), 0u);
    for (int i = 0; i < 3; ++i) client_.Pump();
  }
  static std::string Url(const std::string& path) { return server_->Url(path); }

  static LoopbackServer* server_;
  HttpClient client_;
};

LoopbackServer* HttpClientTest::server_ = nullptr;

struct Case {
  const char* path;
  bool expectJson;
  std::optional<HttpErrorKind> failure;  // nothing: success
  // Compared with the response's status on success and the error's on failure; 0 where the error
  // carries none, as for TooLarge.
  long status;
};

TEST_F(HttpClientTest, ReportsEachOutcomeExactlyOnceFromPump) {
  // /garbage appears twice: the same 200 answer is a success as plain text and a Parse error once
  // JSON is expected.
  const Case cases[] = {
      {"/ok.json", true, std::nullopt, 200},
      {"/garbage", false, std::nullopt, 200},
      {"/missing.json", true, HttpErrorKind::Status, 404},
      {"/boom.json", false, HttpErrorKind::Status, 500},
      {"/garbage", true, HttpErrorKind::Parse, 200},
      {"/big", false, HttpErrorKind::TooLarge, 0},
  };
  // A fixed array, so the references held by the callbacks stay valid while more requests are
  // sent.
  Outcome outcomes[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i) {
    HttpRequest request;
    request.url = Url(cases[i].path);
    request.expectJson = cases[i].expectJson;
    request.maxResponseBytes = 1u << 20;
    client_.Send(request, OnSuccess(outcomes[i]), OnFailure(outcomes[i]));
  }
  // Nothing has been pumped yet, so no callback may have run, whatever the server has already
  // answered.
  for (const Outcome& out : outcomes) EXPECT_EQ(out.successes + out.failures, 0);
  Drain();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].path);
    const Outcome& out = outcomes[i];
    EXPECT_FALSE(out.offThread);
    if (!cases[i].failure) {
      EXPECT_EQ(out.successes, 1);
      EXPECT_EQ(out.failures, 0);
      EXPECT_EQ(out.response.status, cases[i].status);
    } else {
      EXPECT_EQ(out.successes, 0);
      EXPECT_EQ(out.failures, 1);
      EXPECT_EQ(out.error.kind, *cases[i].failure) << out.error.message;
      EXPECT_EQ(out.error.status, cases[i].status);
    }
  }
  // Members keep the order of the answer.
  const Json& json = outcomes[0].response.json;
  // The server sends zeta, alpha, mid; an object sorted by key would begin with alpha.
  ASSERT_TRUE(json.is_object());
  EXPECT_EQ(json.begin().key(), "zeta");
  EXPECT_EQ(outcomes[2].error.body, R"({"error":"Not found"})");
  EXPECT_EQ(outcomes[3].error.body, "oops");
}

TEST_F(HttpClientTest, NetworkFailuresAreReportedOnce) {
  // A port that was free a moment ago: nothing listens there, so the connection is refused.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which makes bind pick a free one; getsockname then
  // tells which.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  Outcome refused, timedOut, remotePlain, lookAlike;
  client_.GetText("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x.json",
                  OnSuccess(refused), OnFailure(refused));
  HttpRequest slow;
  slow.url = Url("/slow");
  slow.timeoutMs = 200;
  client_.Send(slow, OnSuccess(timedOut), OnFailure(timedOut));
  // Names under .invalid do not resolve, so a client that tried to connect would report a Network
  // error instead of Refused. The query holds a value that must not turn up in the error message.
  client_.GetText("http://example.invalid/a.json?auth=secret", OnSuccess(remotePlain),
                  OnFailure(remotePlain));
  // The host only begins like the loopback address; a check on the prefix alone would let it
  // through.
  client_.GetText("http://127.0.0.1.example.invalid/a.json", OnSuccess(lookAlike),
                  OnFailure(lookAlike));
  EXPECT_EQ(remotePlain.failures, 0);  // not even a refusal is reported from inside Send
  Drain();
  EXPECT_EQ(refused.failures, 1);
  EXPECT_EQ(refused.error.kind, HttpErrorKind::Network);
  EXPECT_EQ(timedOut.failures, 1);
  EXPECT_EQ(timedOut.error.kind, HttpErrorKind::Timeout);
  EXPECT_EQ(remotePlain.failures, 1);
  EXPECT_EQ(remotePlain.error.kind, HttpErrorKind::Refused);
  EXPECT_EQ(remotePlain.error.message.find("secret"), std::string::npos);
  EXPECT_EQ(lookAlike.error.kind, HttpErrorKind::Refused);
  for (const Outcome* out : {&refused, &timedOut, &remotePlain, &lookAlike}) {
    EXPECT_EQ(out->successes, 0);
    EXPECT_FALSE(out->offThread);
  }
}

TEST_F(HttpClientTest, SendsJsonBodiesWithEachMethod) {
  const HttpMethod methods[] = {HttpMethod::Put, HttpMethod::Post, HttpMethod::Patch,
                                HttpMethod::Delete, HttpMethod::Get};
  Outcome outcomes[std::size(methods)];
  // A raw string: the backslashes are part of the JSON, and the body has to arrive byte for byte.
  const std::string body = R"({"name":"Dijo \"hola\" \\ chau"})";
  for (size_t i = 0; i < std::size(methods); ++i) {
    bool hasBody = methods[i] != HttpMethod::Get && methods[i] != HttpMethod::Delete;
    // Escape makes "a b&c" into a%20b%26c. A bare & would end q after "a b" on the server.
    client_.SendJson(methods[i], Url("/echo?q=" + HttpClient::Escape("a b&c")), hasBody ? body : "",
                     OnSuccess(outcomes[i]), OnFailure(outcomes[i]));
  }
  Drain();
  for (size_t i = 0; i < std::size(methods); ++i) {
    const Json& echo = outcomes[i].response.json;
    SCOPED_TRACE(HttpClient::MethodName(methods[i]));
    ASSERT_EQ(outcomes[i].successes, 1) << outcomes[i].error.message;
    EXPECT_EQ(echo.value("method", ""), HttpClient::MethodName(methods[i]));
    EXPECT_EQ(echo.value("query", ""), "a b&c");
    bool hasBody = methods[i] != HttpMethod::Get && methods[i] != HttpMethod::Delete;
    // The "?" default tells a missing member from a body that arrived empty, as Get and Delete
    // expect.
    EXPECT_EQ(echo.value("body", "?"), hasBody ? body : "");
    if (hasBody) {
      EXPECT_EQ(echo.value("contentType", ""), "application/json");
    }
  }
}

TEST_F(HttpClientTest, PostsUrlEncodedForm) {
  Outcome out;
  // The value is full of characters with a meaning in forms: + would be read as a space and &
  // would start another field. It comes back whole only if they were escaped.
  client_.PostForm(Url("/echo"), {{"grant_type", "refresh_token"}, {"refresh_token", "a+b/c=d&e f"}},
                   OnSuccess(out), OnFailure(out));
  Drain();
  ASSERT_EQ(out.successes, 1) << out.error.message;
  const Json& echo = out.response.json;
  EXPECT_EQ(echo.value("contentType", ""), "application/x-www-form-urlencoded");
  EXPECT_EQ(echo.value("grant_type", ""), "refresh_token");
  EXPECT_EQ(echo.value("refresh_token", ""), "a+b/c=d&e f");
}

TEST_F(HttpClientTest, CancelledRequestsNeverCallBack) {
  Outcome one, all;
  auto id = client_.GetText(Url("/slow"), OnSuccess(one), OnFailure(one));
  // Without this pump the slow request would still be queued, and cancelling a running transfer
  // would go untested.
  client_.Pump();  // now in flight
  client_.GetText(Url("/ok.json"), OnSuccess(all), OnFailure(all));
  client_.GetText("ftp://127.0.0.1/file", OnSuccess(all), OnFailure(all));  // queued refusal
  EXPECT_TRUE(client_.Cancel(id));
  EXPECT_FALSE(client_.Cancel(id));
  client_.CancelAll();
  EXPECT_EQ(client_.PendingCount(), 0u);
  // With nothing pending the waiting loop is skipped; the three extra pumps are where a stray
  // callback would show.
  Drain();
  EXPECT_EQ(one.successes + one.failures + all.successes + all.failures, 0);
}

TEST(HttpHelpersTest, EscapesAndStripsQueries) {
  // Letters, digits and -._~ stay as they are. The ñ is two bytes in UTF-8 and so becomes %C3%B1.
  EXPECT_EQ(HttpClient::Escape("aZ09-._~ ñ/?&=\""), "aZ09-._~%20%C3%B1%2F%3F%26%3D%22");
  // A space is written %20 here, not the + that forms also allow.
  EXPECT_EQ(HttpClient::FormEncode({{"a", "1"}, {"b c", "x&y"}}), "a=1&b%20c=x%26y");
  EXPECT_EQ(HttpClient::LoggableUrl("https://h/p/.json?auth=tok&x=1"), "https://h/p/.json");
  EXPECT_EQ(HttpClient::LoggableUrl("http://h/p#frag"), "http://h/p");
}

}  // namespace
