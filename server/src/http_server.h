// The server's HTTP/1.1 front: event-driven connections on Boost.Beast, request limits enforced
// before any handler runs, handlers on a worker pool so a slow write never stalls the readers.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace server::http {

struct Request {
  std::string method;  // as sent: GET, PUT, ...
  std::string target;  // path and query as sent
  std::string path;    // percent-decoded, without the query
  std::multimap<std::string, std::string> params;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;     // decoded (no transfer or content encoding left)
  std::string address;  // the peer's IP address
  std::string localAddress;  // the address and port the request came in on
  int localPort = 0;

  bool has_param(const std::string& name) const { return params.count(name) > 0; }
  std::string get_param_value(const std::string& name) const;
  std::string get_header_value(const std::string& name) const;  // case-insensitive; "" when absent
};

struct Response {
  int status = 200;
  std::string body;
  std::map<std::string, std::string> headers;
  std::string note;  // for the request log only, never sent
  void set_content(std::string content, const std::string& type) {
    body = std::move(content);
    headers["Content-Type"] = type;
  }
};

struct Limits {
  size_t maxBody = 16u * 1024 * 1024;  // after transfer and content decoding
  size_t maxHeader = 64u * 1024;
  // From a request's first byte to its last; a client trickling bytes loses its connection.
  std::chrono::milliseconds requestDeadline{30000};
  // How long a kept-alive connection may wait for its next request.
  std::chrono::milliseconds idleTimeout{30000};
  std::chrono::milliseconds writeTimeout{30000};
  int maxConnectionsPerAddress = 128;
  int maxConnections = 4096;
};

using Handler = std::function<void(const Request&, Response&)>;

// Fixed routes beside the database's catch-all: exact paths, or prefixes ending in "/".
class Router {
 public:
  void Post(const std::string& path, Handler handler) { Add("POST", path, std::move(handler)); }
  void Get(const std::string& path, Handler handler) { Add("GET", path, std::move(handler)); }
  void Add(const std::string& method, const std::string& path, Handler handler) {
    routes_[{method, path}] = std::move(handler);
  }
  // The handler for the request's method and path, or null.
  const Handler* Find(const Request& req) const {
    auto it = routes_.find({req.method, req.path});
    if (it != routes_.end()) return &it->second;
    size_t slash = req.path.rfind('/');
    if (slash == std::string::npos) return nullptr;
    it = routes_.find({req.method, req.path.substr(0, slash + 1)});
    return it != routes_.end() ? &it->second : nullptr;
  }

 private:
  std::map<std::pair<std::string, std::string>, Handler> routes_;
};

// Parses "a=1&b=x+y" into params (plus as space, percent escapes decoded).
void ParseQueryText(const std::string& text, std::multimap<std::string, std::string>& params);
// Decodes %XX escapes; a malformed escape stays as it is.
std::string PercentDecode(const std::string& text, bool plusIsSpace);

class Server {
 public:
  using Handler = http::Handler;
  // Sees a request once its headers are in, before its body is read: returning true answers
  // with `res` and closes the connection without storing the body anywhere.
  using Screen = std::function<bool(const Request&, Response&)>;
  using Logger = std::function<void(const Request&, const Response&)>;

  Server(Limits limits, int ioThreads, int workerThreads);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  Handler handler;
  Screen screen;
  Logger logger;

  // Binds and listens; returns the port (the chosen one for port 0) or -1 with *error.
  int Listen(const std::string& host, int port, std::string* error);
  // Serves until Stop(); requests already running finish before it returns.
  void Run();
  // Safe from any thread.
  void Stop();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace server::http
