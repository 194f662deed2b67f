// Asynchronous HTTP(S) client on libcurl's multi interface; completions run inside Pump().
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json.h"

namespace platform {

enum class HttpMethod { Get, Put, Post, Patch, Delete };

using HttpRequestId = uint64_t;
using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  HttpFields headers;            // e.g. {"Content-Type", "application/json"}
  std::string body;              // sent for PUT, POST, PATCH (and DELETE when not empty)
  bool expectJson = false;       // a body that does not parse as JSON is a failure
  long timeoutMs = 30000;        // whole transfer
  long connectTimeoutMs = 10000;
  size_t maxResponseBytes = 32u << 20;
};

struct HttpResponse {
  HttpRequestId id = 0;
  long status = 0;
  std::string body;
  Json json;  // the parsed body when the request expected JSON, null otherwise
};

enum class HttpErrorKind {
  Network,   // refused, unreachable, DNS, TLS, reset...
  Timeout,   // connect or whole-transfer timeout
  Status,    // the server answered 400 or above; `status` and `body` are set
  Parse,     // the request expected JSON and the body is not; `status` and `body` are set
  TooLarge,  // the answer passed maxResponseBytes
  Refused,   // the request was never sent: bad address, or plain HTTP to a remote host
};

struct HttpError {
  HttpRequestId id = 0;
  HttpErrorKind kind = HttpErrorKind::Network;
  long status = 0;
  std::string body;
  std::string message;  // safe to log: the address appears without its query string
  bool IsHttpStatus() const { return kind == HttpErrorKind::Status; }
};

using HttpSuccess = std::function<void(const HttpResponse&)>;
using HttpFailure = std::function<void(const HttpError&)>;

class HttpClient {
 public:
  HttpClient();
  // Drops every pending request without calling anything back.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Exactly one of the two callbacks runs, later, from Pump() on the caller's thread, unless
  // the request is cancelled first (then neither runs). Never calls back from inside Send.
  HttpRequestId Send(HttpRequest request, HttpSuccess onSuccess, HttpFailure onFailure);
  // A JSON request: the body goes with "Content-Type: application/json"; an empty body is
  // sent as no body. The answer must be JSON.
  HttpRequestId SendJson(HttpMethod method, std::string url, std::string jsonBody,
                         HttpSuccess onSuccess, HttpFailure onFailure);
  // GET whose answer is taken as raw text (expectJson = false).
  HttpRequestId GetText(std::string url, HttpSuccess onSuccess, HttpFailure onFailure);
  // POST of url-encoded fields, "Content-Type: application/x-www-form-urlencoded"; JSON answer.
  HttpRequestId PostForm(std::string url, const HttpFields& fields, HttpSuccess onSuccess,
                         HttpFailure onFailure);

  // Advances transfers and runs the callbacks of those that finished. Once per frame.
  void Pump();
  // Sleeps until a transfer has something to do or `maxMs` passes (headless loops and tests).
  void Wait(int maxMs);
  bool Cancel(HttpRequestId id);
  void CancelAll();
  size_t PendingCount() const { return transfers_.size() + ready_.size(); }
  // Requests still pending on every client of this process (scripted runs wait for answers).
  // Call it on the thread that pumps the clients.
  static size_t PendingEverywhere();

  // Plain HTTP goes to loopback only, so tokens never cross a network in the clear.
  void SetAllowPlainHttpRemote(bool allow) { allowPlainHttpRemote_ = allow; }

  // Percent-encodes everything but RFC 3986 unreserved characters (as curl_easy_escape).
  static std::string Escape(std::string_view text);
  // "a=1&b=x%20y" with names and values escaped.
  static std::string FormEncode(const HttpFields& fields);
  // The address without query or fragment, for logs and error messages.
  static std::string LoggableUrl(std::string_view url);
  static const char* MethodName(HttpMethod method);

 private:
  struct Transfer;
  struct Completion {
    HttpRequestId id = 0;
    bool ok = false;
    HttpResponse response;
    HttpError error;
    HttpSuccess onSuccess;
    HttpFailure onFailure;
  };
  void Collect();
  void Finish(Transfer& transfer, int curlCode);
  void QueueFailure(HttpRequestId id, HttpErrorKind kind, std::string message, HttpSuccess onSuccess,
                    HttpFailure onFailure);
  void Release(Transfer& transfer);

  void* multi_ = nullptr;
  HttpRequestId nextId_ = 1;
  std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers_;
  std::deque<Completion> ready_;
  bool allowPlainHttpRemote_ = false;
};

}  // namespace platform
