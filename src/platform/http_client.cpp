/*
 * Runs HTTP requests without blocking, on one libcurl multi handle per client. Send checks the
 * address and registers a Transfer, or queues a failure; Collect lets curl work and has Finish
 * turn an ended transfer into a Completion; Pump then takes completions from ready_ and runs their
 * callbacks. A request therefore sits in transfers_ or ready_ until it is delivered or cancelled.
 * Transfers advance only while Pump is called repeatedly, and a client's own members have no lock,
 * so its calls belong on one thread.
 */
#include "platform/http_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <mutex>
#include <set>

#include "platform/log.h"

namespace platform {

// State of one request while curl works on it. Curl keeps raw pointers to this object, its error
// buffer and its request body, so a unique_ptr holds it and its address stays fixed when
// transfers_ changes. Destroying it does not free the curl handle or header list: Release must run
// first.
struct HttpClient::Transfer {
  HttpRequestId id = 0;
  HttpRequest request;
  HttpSuccess onSuccess;
  HttpFailure onFailure;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string received;
  bool tooLarge = false;
  char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

CURLM* Multi(void* handle) { return static_cast<CURLM*>(handle); }

// Curl passes bytes without a terminating zero, so the length is size * count; returning that same
// number tells curl the chunk was taken.
size_t Receive(char* data, size_t size, size_t count, void* user) {
  auto* received = static_cast<std::string*>(user);
  size_t bytes = size * count;
  received->append(data, bytes);
  return bytes;
}

// Literal loopback addresses and "localhost" only: a name such as "127.0.0.1.example" is remote.
bool IsLoopbackHost(const std::string& host) {
  // Curl's URL parser leaves the brackets on an IPv6 host, hence both spellings of ::1.
  if (host == "localhost" || host == "[::1]" || host == "::1") return true;
  in_addr address{};
  return ::inet_pton(AF_INET, host.c_str(), &address) == 1 &&
         (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace

const char* HttpClient::MethodName(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Put: return "PUT";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Patch: return "PATCH";
    case HttpMethod::Delete: return "DELETE";
  }
  return "GET";
}

std::string HttpClient::Escape(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // Bytes are read as unsigned so that c >> 4 stays within 0 to 15 for values above 127; the two
  // UTF-8 bytes of "é" become "%C3%A9".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string HttpClient::FormEncode(const HttpFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    // Even a field with an empty name and value adds "=", so `out` is empty only before the first
    // field.
    if (!out.empty()) out.push_back('&');
    out += Escape(name) + "=" + Escape(value);
  }
  return out;
}

std::string HttpClient::LoggableUrl(std::string_view url) {
  size_t cut = url.find_first_of("?#");
  return std::string(url.substr(0, cut));
}

namespace {
// Every live client, so a scripted run can tell whether any answer is still on its way.
std::mutex& ClientsMutex() {
  // Created on first use inside the HttpClient constructor, so the mutex and the set outlive even
  // a client with static lifetime.
  static std::mutex m;
  return m;
}
std::set<const HttpClient*>& Clients() {
  static std::set<const HttpClient*> clients;
  return clients;
}
}  // namespace

HttpClient::HttpClient() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // This may yield null; Send then queues a Network failure, and Collect and Wait return at once.
  multi_ = curl_multi_init();
  std::lock_guard lock(ClientsMutex());
  Clients().insert(this);
}

size_t HttpClient::PendingEverywhere() {
  std::lock_guard lock(ClientsMutex());
  size_t n = 0;
  for (const HttpClient* c : Clients()) n += c->PendingCount();
  return n;
}

HttpClient::~HttpClient() {
  {
    // Leaving the set comes first, so PendingEverywhere cannot reach a client that is being torn
    // down.
    std::lock_guard lock(ClientsMutex());
    Clients().erase(this);
  }
  // Easy handles have to leave the multi handle before it is cleaned up.
  CancelAll();
  if (multi_) curl_multi_cleanup(Multi(multi_));
}

// Stores a failure with `ok` left false for a later Pump to deliver, which is how Send reports
// errors without calling back itself.
void HttpClient::QueueFailure(HttpRequestId id, HttpErrorKind kind, std::string message,
                              HttpSuccess onSuccess, HttpFailure onFailure) {
  Completion done;
  done.id = id;
  done.error.id = id;
  done.error.kind = kind;
  done.error.message = std::move(message);
  done.onSuccess = std::move(onSuccess);
  done.onFailure = std::move(onFailure);
  ready_.push_back(std::move(done));
}

HttpRequestId HttpClient::Send(HttpRequest request, HttpSuccess onSuccess, HttpFailure onFailure) {
  HttpRequestId id = nextId_++;
  // Built before `request` is moved into the Transfer, because the messages below still need it.
  const std::string where =
      std::string(MethodName(request.method)) + " " + LoggableUrl(request.url);

  // Only http and https, and plain http only where nothing leaves the machine.
  CURLU* parsed = curl_url();
  char* scheme = nullptr;
  char* host = nullptr;
  // With flags 0 curl does not guess a scheme, so "example.com/x" fails to parse and is refused.
  // The texts are copied before curl_free releases them.
  bool valid = parsed && curl_url_set(parsed, CURLUPART_URL, request.url.c_str(), 0) == CURLUE_OK &&
               curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
               curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK;
  std::string schemeText = scheme ? scheme : "";
  std::string hostText = host ? host : "";
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(parsed);
  if (!valid || (schemeText != "http" && schemeText != "https")) {
    QueueFailure(id, HttpErrorKind::Refused, where + ": not an http or https address",
                 std::move(onSuccess), std::move(onFailure));
    return id;
  }
  if (schemeText == "http" && !allowPlainHttpRemote_ && !IsLoopbackHost(hostText)) {
    QueueFailure(id, HttpErrorKind::Refused, where + ": plain HTTP is allowed only to loopback",
                 std::move(onSuccess), std::move(onFailure));
    return id;
  }

  auto transfer = std::make_unique<Transfer>();
  Transfer& t = *transfer;
  t.id = id;
  t.request = std::move(request);
  t.onSuccess = std::move(onSuccess);
  t.onFailure = std::move(onFailure);
  t.easy = curl_easy_init();
  if (!t.easy || !multi_) {
    QueueFailure(id, HttpErrorKind::Network, where + ": cannot start a transfer",
                 std::move(t.onSuccess), std::move(t.onFailure));
    if (t.easy) curl_easy_cleanup(t.easy);
    return id;
  }
  CURL* e = t.easy;
  const HttpRequest& r = t.request;
  // curl_easy_setopt is variadic and does no conversion, so numeric options must be passed as long
  // or curl_off_t, hence the L suffixes and casts.
  curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Redirects are not followed: a 302 reaches Finish as an ordinary answer below 400.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, r.timeoutMs);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, r.connectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
  // Collect reads this pointer back to find the Transfer that belongs to a finished handle.
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  // This limit can stop a transfer by its announced size; the write callback below counts the
  // bytes that really arrive.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxResponseBytes));
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION,
                   +[](char* data, size_t size, size_t count, void* user) -> size_t {
                     auto* self = static_cast<Transfer*>(user);
                     size_t bytes = size * count;
                     // Tested before appending, so `received` never exceeds the limit. With a
                     // limit of 10 and 8 bytes held, a chunk of 2 fits, but a chunk of 3 makes 11
                     // and aborts the transfer.
                     if (self->received.size() + bytes > self->request.maxResponseBytes) {
                       self->tooLarge = true;
                       return 0;  // makes curl abort with a write error
                     }
                     return Receive(data, size, count, &self->received);
                   });

  bool sendsBody = r.method != HttpMethod::Get && (r.method != HttpMethod::Delete || !r.body.empty());
  if (r.method == HttpMethod::Get) {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (sendsBody) {
    // Curl does not copy POSTFIELDS. The body must stay unchanged in the Transfer until the handle
    // is released.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
  }
  // Setting POSTFIELDS turns the request into a POST, so PUT, PATCH and DELETE need their method
  // name put back. A DELETE without a body gets just the name.
  if (r.method != HttpMethod::Get && r.method != HttpMethod::Post)
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, MethodName(r.method));

  for (const auto& [name, value] : r.headers) {
    std::string line = name + ": " + value;
    if (line.find_first_of("\r\n") != std::string::npos) continue;  // no header injection
    // curl_slist_append copies the line, but the handle only borrows the finished list, so Release
    // frees it after the handle.
    t.headers = curl_slist_append(t.headers, line.c_str());
  }
  // No "Expect: 100-continue" round trip before large bodies.
  t.headers = curl_slist_append(t.headers, "Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

  if (curl_multi_add_handle(Multi(multi_), e) != CURLM_OK) {
    QueueFailure(id, HttpErrorKind::Network, where + ": cannot start a transfer",
                 std::move(t.onSuccess), std::move(t.onFailure));
    // The callbacks have already moved into ready_; what remains is to free the curl objects
    // before `transfer` goes out of scope.
    Release(t);
    return id;
  }
  Log::Debug("HTTP " + where);
  transfers_.emplace(id, std::move(transfer));
  return id;
}

HttpRequestId HttpClient::SendJson(HttpMethod method, std::string url, std::string jsonBody,
                                   HttpSuccess onSuccess, HttpFailure onFailure) {
  HttpRequest request;
  request.method = method;
  request.url = std::move(url);
  request.body = std::move(jsonBody);
  request.expectJson = true;
  request.headers.emplace_back("Accept", "application/json");
  // A GET or DELETE without a body carries no Content-Type.
  if (!request.body.empty() || method == HttpMethod::Put || method == HttpMethod::Post ||
      method == HttpMethod::Patch)
    request.headers.emplace_back("Content-Type", "application/json");
  return Send(std::move(request), std::move(onSuccess), std::move(onFailure));
}

HttpRequestId HttpClient::GetText(std::string url, HttpSuccess onSuccess, HttpFailure onFailure) {
  HttpRequest request;
  request.url = std::move(url);
  return Send(std::move(request), std::move(onSuccess), std::move(onFailure));
}

HttpRequestId HttpClient::PostForm(std::string url, const HttpFields& fields, HttpSuccess onSuccess,
                                   HttpFailure onFailure) {
  HttpRequest request;
  request.method = HttpMethod::Post;
  request.url = std::move(url);
  request.body = FormEncode(fields);
  request.expectJson = true;
  request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  return Send(std::move(request), std::move(onSuccess), std::move(onFailure));
}

// Frees the curl side of a transfer, in the order curl needs: out of the multi handle, then the
// handle, then the header list it borrowed. The pointers are cleared, so a second call does
// nothing.
void HttpClient::Release(Transfer& transfer) {
  if (transfer.easy) {
    if (multi_) curl_multi_remove_handle(Multi(multi_), transfer.easy);
    curl_easy_cleanup(transfer.easy);
    transfer.easy = nullptr;
  }
  curl_slist_free_all(transfer.headers);
  transfer.headers = nullptr;
}

// Turns an ended transfer into one Completion in ready_. It reads the status from the easy handle,
// so it must run before Release.
void HttpClient::Finish(Transfer& t, int curlCode) {
  Completion done;
  done.id = t.id;
  done.onSuccess = std::move(t.onSuccess);
  done.onFailure = std::move(t.onFailure);
  HttpError& error = done.error;
  error.id = t.id;
  const std::string where = std::string(MethodName(t.request.method)) + " " + LoggableUrl(t.request.url);
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  auto code = static_cast<CURLcode>(curlCode);

  if (code != CURLE_OK) {
    std::string reason = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
    // Size is tested first because the abort from the write callback arrives as a write error,
    // which would otherwise count as Network.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      error.kind = HttpErrorKind::TooLarge;
      reason = "the answer is larger than " + std::to_string(t.request.maxResponseBytes) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      error.kind = HttpErrorKind::Timeout;
    } else {
      error.kind = HttpErrorKind::Network;
    }
    error.message = where + ": " + reason;
  } else if (status >= 400) {
    error.kind = HttpErrorKind::Status;
    error.status = status;
    error.body = std::move(t.received);
    error.message = where + ": HTTP " + std::to_string(status);
  } else {
    done.response.id = t.id;
    done.response.status = status;
    done.response.body = std::move(t.received);
    // An empty body is not valid JSON, so a 204 answer to a request that expects JSON ends as a
    // Parse failure.
    if (t.request.expectJson) {
      std::string parseError;
      auto json = ParseJson(done.response.body, &parseError);
      if (json) {
        done.response.json = std::move(*json);
        done.ok = true;
      } else {
        error.kind = HttpErrorKind::Parse;
        error.status = status;
        error.body = std::move(done.response.body);
        error.message = where + ": the answer is not JSON: " + parseError;
      }
    } else {
      done.ok = true;
    }
  }
  if (!done.ok) Log::Debug("HTTP failed: " + error.message);
  ready_.push_back(std::move(done));
}

void HttpClient::Collect() {
  if (!multi_ || transfers_.empty()) return;
  int running = 0;
  curl_multi_perform(Multi(multi_), &running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
    // Copied now because removing the handle from the multi handle, as Release does, invalidates
    // `message`.
    int code = message->data.result;
    if (!t) continue;
    auto it = transfers_.find(t->id);
    Finish(*t, code);
    Release(*t);
    // Erasing destroys *t, so it comes after Finish and Release.
    if (it != transfers_.end()) transfers_.erase(it);
  }
}

void HttpClient::Pump() {
  Collect();
  // Failures queued by callbacks (Send from inside a callback) wait for the next Pump, so one
  // Pump always ends.
  size_t count = ready_.size();
  for (size_t k = 0; k < count && !ready_.empty(); ++k) {
    // The entry leaves the queue before its callback runs, so the callback may call Send, Cancel
    // or CancelAll. If it empties the queue, the loop condition stops the round early.
    Completion done = std::move(ready_.front());
    ready_.pop_front();
    if (done.ok) {
      if (done.onSuccess) done.onSuccess(done.response);
    } else if (done.onFailure) {
      done.onFailure(done.error);
    }
  }
}

void HttpClient::Wait(int maxMs) {
  // Queued completions need no network activity, so there is nothing to sleep for; the next Pump
  // can deliver them.
  if (!ready_.empty() || !multi_) return;
  curl_multi_poll(Multi(multi_), nullptr, 0, maxMs, nullptr);
}

// Finds a request that is still running or one that has finished but is not yet delivered. Once
// its callback has started, the id is in neither container and the result is false.
bool HttpClient::Cancel(HttpRequestId id) {
  auto it = transfers_.find(id);
  if (it != transfers_.end()) {
    Release(*it->second);
    transfers_.erase(it);
    return true;
  }
  for (auto r = ready_.begin(); r != ready_.end(); ++r) {
    if (r->id == id) {
      ready_.erase(r);
      return true;
    }
  }
  return false;
}

void HttpClient::CancelAll() {
  for (auto& [id, transfer] : transfers_) Release(*transfer);
  transfers_.clear();
  ready_.clear();
}

}  // namespace platform
