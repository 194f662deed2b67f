/*
 * Accepts TCP connections, reads HTTP requests off them, hands complete ones to a callback and
 * writes the answers back. The acceptor has its own io context and deals sockets round-robin to
 * single-threaded contexts; a Session then moves through Next, ReadHeader, OnHeader, ReadBody,
 * OnBody, Handle and Finish, and back to Next while the connection is kept alive. Requests other
 * than GET and HEAD run their handler on the worker pool and return to the session's thread to be
 * answered. Sessions share Impl, whose mutex-guarded counters cap connections in total and per
 * address. Listen must succeed before Run, and the callbacks must be set by then, because Run
 * copies them.
 */
#include "http_server.h"

// Boost 1.74's Asio uses std::exchange without including its header under C++20.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

namespace server::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

bool EqualsIgnoringCase(const std::string& a, const char* b) { return beast::iequals(a, b); }

// Returns 0 to 15, or -1 for a character that is no hex digit; PercentDecode tests for the -1
// before it uses the value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class Inflated { kOk, kTooLarge, kCorrupt };

// Decodes a gzip or zlib body (raw deflate too, which some clients send as "deflate") and stops
// as soon as the output passes `cap`: a small compressed body cannot expand past the limit.
Inflated Inflate(const std::string& in, size_t cap, std::string* out, bool raw = false) {
  z_stream zs{};
  // In zlib, 15 is the largest window, adding 32 detects a gzip or zlib header by itself, and a
  // negative value means a bare deflate stream with no header to detect. That is why raw needs a
  // separate call.
  if (inflateInit2(&zs, raw ? -15 : 15 + 32) != Z_OK) return Inflated::kCorrupt;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  out->clear();
  char chunk[64 * 1024];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    // Z_BUF_ERROR also ends here: inflate returns it when it can make no progress, as when the
    // input stops before the stream's end.
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      return Inflated::kCorrupt;
    }
    size_t produced = sizeof chunk - zs.avail_out;
    // Tested before the append, so out never grows past cap; the excess is at most the one 64 KB
    // chunk on the stack.
    if (out->size() + produced > cap) {
      inflateEnd(&zs);
      return Inflated::kTooLarge;
    }
    out->append(chunk, produced);
    if (rc == Z_OK && produced == 0 && zs.avail_in == 0) {  // truncated stream
      inflateEnd(&zs);
      return Inflated::kCorrupt;
    }
  }
  inflateEnd(&zs);
  return Inflated::kOk;
}

// The message goes in unescaped, so it must hold no quotes, backslashes or control characters; the
// callers here pass fixed text.
std::string ErrorBody(const std::string& message) { return "{\n  \"error\": \"" + message + "\"\n}"; }

// A complete answer sent as raw bytes, without a Session. Content-Length is counted by hand: the
// JSON body is 54 bytes, newlines included, and must be recounted when the text changes.
const std::string kBusy =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json; charset=utf-8\r\n"
    "Connection: close\r\nContent-Length: 54\r\n\r\n"
    "{\n  \"error\": \"Too many connections; try again later\"\n}";
const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

}  // namespace

// An absent name and an empty value both give an empty string; has_param tells them apart.
std::string Request::get_param_value(const std::string& name) const {
  auto it = params.find(name);
  return it == params.end() ? std::string() : it->second;
}

// When a header is repeated, the first one in arrival order wins.
std::string Request::get_header_value(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (beast::iequals(key, name)) return value;
  return {};
}

std::string PercentDecode(const std::string& text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Both digits must lie inside the text: for "%41" at i = 0, i + 2 is 2, below the size of 3,
    // while "%4" fails the test and is copied as it stands. "%2F" gives 2 * 16 + 15 = 47, a slash.
    if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

void ParseQueryText(const std::string& text, std::multimap<std::string, std::string>& params) {
  size_t start = 0;
  // The last pair sets end to text.size(), so start becomes size + 1 and the loop stops; an empty
  // text makes one pass that adds nothing.
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    std::string pair = text.substr(start, end - start);
    // Pairs are split before they are decoded, so an escaped "%26" or "%3D" stays part of its key
    // or value. "a=b=c" splits at the first "=" into "a" and "b=c", "flag" gets an empty value,
    // and the gap in "a=1&&b=2" is skipped.
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      std::string key = eq == std::string::npos ? pair : pair.substr(0, eq);
      std::string value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
      params.emplace(PercentDecode(key, true), PercentDecode(value, true));
    }
    start = end + 1;
  }
}

// State shared by the acceptor, the sessions and the workers. Sessions hold a raw pointer to it,
// so it must outlive them; the order of the members below sees to that when it is destroyed.
struct Server::Impl {
  Impl(Limits l, int io, int workerThreads)
      : limits(l), ioThreads(std::max(1, io)), workers(static_cast<size_t>(std::max(1, workerThreads))) {
    for (int i = 0; i < ioThreads; ++i) {
      contexts.push_back(std::make_unique<asio::io_context>(1));
      // The guard keeps a context's run() from returning while it has no connections; only stop()
      // ends it.
      guards.emplace_back(contexts.back()->get_executor());
    }
  }

  // Takes one connection slot. Each true must be matched by one Release, which the Session's
  // destructor makes.
  bool Admit(const std::string& address) {
    std::lock_guard lock(countMutex);
    int& mine = perAddress[address];
    if (total >= limits.maxConnections || mine >= limits.maxConnectionsPerAddress) {
      // The lookup above creates an entry at 0. Removing it on refusal keeps turned-away addresses
      // from filling the map.
      if (mine == 0) perAddress.erase(address);
      return false;
    }
    ++mine;
    ++total;
    return true;
  }
  void Release(const std::string& address) {
    std::lock_guard lock(countMutex);
    --total;
    auto it = perAddress.find(address);
    // An address leaves the map with its last connection, so the map holds only addresses that are
    // connected now.
    if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
  }
  void Accept();
  void OnAccept(tcp::socket socket);

  Limits limits;
  int ioThreads;
  Handler handler;
  Screen screen;
  Logger logger;
  std::mutex countMutex;
  std::map<std::string, int> perAddress;
  int total = 0;
  // Destroyed in reverse: queued work and pending handlers (which own sessions) go before the
  // counters they release into, and while the io contexts their sockets belong to still exist.
  // One single-threaded context per io thread: a connection's handlers all run on its thread, so
  // a request costs no hand-over between threads (which doubled the latency of a small GET).
  // Declared before the acceptor's context: a pending accept there holds a socket of one of these.
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  asio::io_context ioc;  // the acceptor's
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  // Counts accepts for the round-robin; only Accept touches it, so it needs no lock.
  size_t next = 0;
  asio::thread_pool workers;
  tcp::acceptor acceptor{ioc};
  asio::steady_timer retry{ioc};
};

namespace {

// One connection, serving its requests one after another. It is kept alive by the shared_ptr in
// whichever handler is pending: when a step starts no further operation, the last reference goes
// and the destructor gives the slot back. One step is under way at a time, so the members need no
// lock even though Handle may run on a worker.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, Server::Impl* server, std::string address)
      : stream_(std::move(socket)), server_(server), address_(std::move(address)) {
    beast::error_code ec;
    auto local = stream_.socket().local_endpoint(ec);
    if (!ec) {
      localAddress_ = local.address().to_string();
      localPort_ = local.port();
    }
  }
  ~Session() { server_->Release(address_); }

  // Separate from the constructor because shared_from_this needs an owning shared_ptr first. The
  // dispatch moves the session from the acceptor's thread to that of its own context.
  void Start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Next(); });
  }

 private:
  const Limits& limits() const { return server_->limits; }

  void Next() {
    // A Beast parser handles a single message, so each request gets a new one. buffer_ is kept,
    // since it may already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits().maxHeader));
    parser_->body_limit(limits().maxBody);
    request_ = Request{};
    request_.address = address_;
    request_.localAddress = localAddress_;
    request_.localPort = localPort_;
    headerRead_ = false;
    if (buffer_.size() > 0) {  // a pipelined request is already here
      ReadHeader();
      return;
    }
    // Waiting for the first bytes is a read of its own so that the idle timeout covers just the
    // wait; ReadHeader then replaces it with the request's deadline.
    stream_.expires_after(limits().idleTimeout);
    stream_.async_read_some(buffer_.prepare(16 * 1024),
                            [self = shared_from_this()](beast::error_code ec, size_t n) {
                              if (ec) return self->Close();
                              self->buffer_.commit(n);
                              self->ReadHeader();
                            });
  }

  void ReadHeader() {
    // One deadline from here to the request's last byte, whatever pace the bytes come at.
    stream_.expires_after(limits().requestDeadline);
    bhttp::async_read_header(stream_, buffer_, *parser_,
                             [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(ec); });
  }

  static bool ProtocolError(const beast::error_code& ec) {
    // All of Beast's HTTP errors share one category, so any of its codes serves to fetch it. The
    // two exceptions mean the client closed the connection, between requests or in the middle of
    // one, and get no 400.
    return ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category() &&
           ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message;
  }

  void OnHeader(beast::error_code ec) {
    if (ec) {
      if (ec == bhttp::error::header_limit) return Refuse(431, "Request headers too large");
      if (ec == bhttp::error::body_limit) return Refuse(413, "Payload too large: requests are limited to 16 MB");
      if (ProtocolError(ec)) return Refuse(400, "Bad request");
      return Close();
    }
    // From here on Finish logs the request; before this the method and path are still empty.
    headerRead_ = true;
    auto& head = parser_->get();
    request_.method = std::string(head.method_string());
    request_.target = std::string(head.target());
    size_t question = request_.target.find('?');
    // With no "?" the position is npos and substr takes the whole target. A plus stays a plus in
    // the path but becomes a space in the query.
    request_.path = PercentDecode(request_.target.substr(0, question), false);
    if (question != std::string::npos) ParseQueryText(request_.target.substr(question + 1), request_.params);
    int lengths = 0;
    bool malformed = false;
    for (const auto& field : head) {
      request_.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
      if (field.name() == bhttp::field::content_length) {
        ++lengths;
        auto value = field.value();
        // Digits only, and at most 19 of them: the largest such number, just under 10^19, still
        // fits an unsigned 64-bit integer.
        malformed = malformed || value.empty() || value.size() > 19 ||
                    value.find_first_not_of("0123456789") != beast::string_view::npos;
      }
      if (field.name() == bhttp::field::transfer_encoding && !beast::iequals(field.value(), "chunked"))
        malformed = true;
    }
    // One framing only: a second or odd length is how requests get smuggled past a proxy.
    if (lengths > 1 || malformed) return Refuse(400, "Bad request: malformed framing headers");
    // Refuses on the announced length, before any more of the body is read. A chunked body
    // announces none and is stopped by the parser's body_limit in OnBody.
    if (auto length = parser_->content_length(); length && *length > limits().maxBody)
      return Refuse(413, "Payload too large: requests are limited to 16 MB");
    // Runs on the connection's io thread with request_.body still empty, so a slow screen holds up
    // the other connections of that thread.
    if (server_->screen) {
      Response res;
      if (server_->screen(request_, res)) return Finish(std::move(res), /*refused=*/true);
    }
    // Sent only after the checks above, so a client that waits for it does not upload a body that
    // would be refused. is_done is true when no body is to come, and then nothing needs inviting.
    if (beast::iequals(request_.get_header_value("Expect"), "100-continue") && !parser_->is_done()) {
      asio::async_write(stream_, asio::buffer(kContinue),
                        [self = shared_from_this()](beast::error_code ec, size_t) {
                          if (ec) return self->Close();
                          self->ReadBody();
                        });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    // Sets no new timeout: the deadline from ReadHeader goes on running through the body.
    bhttp::async_read(stream_, buffer_, *parser_,
                      [self = shared_from_this()](beast::error_code ec, size_t) { self->OnBody(ec); });
  }

  void OnBody(beast::error_code ec) {
    if (ec) {
      if (ec == bhttp::error::body_limit) return Refuse(413, "Payload too large: requests are limited to 16 MB");
      if (ProtocolError(ec)) return Refuse(400, "Bad request");
      return Close();
    }
    request_.body = std::move(parser_->get().body());
    std::string encoding = request_.get_header_value("Content-Encoding");
    if (!encoding.empty() && !EqualsIgnoringCase(encoding, "identity")) {
      bool gzip = EqualsIgnoringCase(encoding, "gzip") || EqualsIgnoringCase(encoding, "x-gzip");
      bool deflate = EqualsIgnoringCase(encoding, "deflate");
      if (!gzip && !deflate) return Refuse(415, "Unsupported content encoding");
      std::string decoded;
      Inflated result = Inflate(request_.body, limits().maxBody, &decoded);
      // "deflate" is tried with a zlib header first, then as a raw stream. The size limit holds
      // twice, for the bytes received and for the decoded result.
      if (result == Inflated::kCorrupt && deflate) result = Inflate(request_.body, limits().maxBody, &decoded, true);
      if (result == Inflated::kTooLarge) return Refuse(413, "Payload too large: requests are limited to 16 MB");
      if (result == Inflated::kCorrupt) return Refuse(400, "Bad request: the body does not decode");
      request_.body = std::move(decoded);
    }
    keepAlive_ = parser_->keep_alive();
    version_ = parser_->get().version();
    if (request_.method == "GET" || request_.method == "HEAD") {
      Handle();  // reads never wait on the writer lock, so they run here
      return;
    }
    asio::post(server_->workers, [self = shared_from_this()] { self->Handle(); });
  }

  void Handle() {
    Response res;
    try {
      if (server_->handler) server_->handler(request_, res);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "request failed: %s\n", e.what());
      // Drops whatever the handler had filled in before it threw. The exception's text goes to
      // stderr and the client gets a fixed message.
      res = Response{};
      res.status = 500;
      res.set_content(ErrorBody("Internal error"), "application/json; charset=utf-8");
    }
    // For a GET this runs at once, being on the right thread already; from a worker it queues the
    // answer on the connection's own thread, where the stream must be used.
    asio::dispatch(stream_.get_executor(), [self = shared_from_this(), res = std::move(res)]() mutable {
      self->Finish(std::move(res), false);
    });
  }

  void Refuse(int status, const std::string& message) {
    Response res;
    res.status = status;
    res.set_content(ErrorBody(message), "application/json; charset=utf-8");
    Finish(std::move(res), true);
  }

  // Sends the answer. A refused request's body may still be on its way: the connection is closed
  // after a short drain, so the client reads the answer instead of a reset.
  void Finish(Response res, bool refused) {
    // Called before the body is moved out below. Sessions on different io threads may call it at
    // the same moment, so the logger must cope with concurrent calls.
    if (server_->logger && headerRead_) server_->logger(request_, res);
    // async_write keeps only a reference to the message, so the completion handler holds the
    // shared_ptr until the last byte is out.
    auto message = std::make_shared<bhttp::response<bhttp::string_body>>();
    message->version(version_ ? version_ : 11);
    message->result(static_cast<unsigned>(res.status));
    for (const auto& [name, value] : res.headers) message->set(name, value);
    bool keepAlive = keepAlive_ && !refused;
    // Set after the handler's own headers, as is the length below, so Connection and
    // Content-Length follow what is really sent.
    message->keep_alive(keepAlive);
    if (request_.method == "HEAD") {
      // HEAD announces the length that the body would have had, but sends no body.
      message->content_length(res.body.size());
    } else {
      message->body() = std::move(res.body);
      message->prepare_payload();
    }
    stream_.expires_after(limits().writeTimeout);
    bhttp::async_write(stream_, *message,
                       [self = shared_from_this(), message, keepAlive, refused](beast::error_code ec, size_t) {
                         if (ec) return self->Close();
                         if (refused) return self->Drain();
                         if (!keepAlive) return self->Close();
                         self->Next();
                       });
  }

  void Drain() {
    beast::error_code ignored;
    // Tells the client that the answer is complete while its remaining bytes can still be read.
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    // Set once for the whole drain and not renewed per read, so a refused client holds its slot
    // for about two more seconds at most.
    stream_.expires_after(std::chrono::seconds(2));
    drained_ = 0;
    DrainSome();
  }
  void DrainSome() {
    if (!drainBuffer_) drainBuffer_ = std::make_unique<std::array<char, 16 * 1024>>();
    stream_.async_read_some(asio::buffer(*drainBuffer_), [self = shared_from_this()](beast::error_code ec, size_t n) {
      self->drained_ += n;
      // With the default 16 MB limit, a client still sending after 32 MB is cut off.
      if (ec || self->drained_ > 2 * self->limits().maxBody) return self->Close();
      self->DrainSome();
    });
  }

  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  Server::Impl* server_;
  std::string address_;
  std::string localAddress_;
  int localPort_ = 0;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  Request request_;
  bool headerRead_ = false;
  bool keepAlive_ = false;
  unsigned version_ = 11;
  size_t drained_ = 0;
  // Allocated on the first drain, so connections that are never refused do not carry the 16 KB.
  std::unique_ptr<std::array<char, 16 * 1024>> drainBuffer_;
};

}  // namespace

void Server::Impl::Accept() {
  // The new socket belongs to this context from the start, though the completion handler runs on
  // the acceptor's. With 4 contexts, the fifth connection goes to the first again.
  asio::io_context& home = *contexts[next++ % contexts.size()];
  acceptor.async_accept(home, [this](beast::error_code ec, tcp::socket socket) {
    // Stop has closed the acceptor; returning without another Accept ends the chain.
    if (!acceptor.is_open()) return;
    if (ec) {
      // Out of descriptors, most likely: pause instead of spinning on the error.
      retry.expires_after(std::chrono::milliseconds(50));
      retry.async_wait([this](beast::error_code) { Accept(); });
      return;
    }
    OnAccept(std::move(socket));
    Accept();
  });
}

void Server::Impl::OnAccept(tcp::socket socket) {
  beast::error_code ec;
  auto peer = socket.remote_endpoint(ec);
  if (ec) return;
  socket.set_option(tcp::no_delay(true), ec);  // small answers must not wait for a delayed ACK
  std::string address = peer.address().to_string();
  if (!Admit(address)) {
    // No Session exists and no slot was taken, so nothing is released here. The handler's
    // shared_ptr keeps the socket open until the write ends.
    auto refused = std::make_shared<tcp::socket>(std::move(socket));
    asio::async_write(*refused, asio::buffer(kBusy), [refused](beast::error_code, size_t) {
      beast::error_code ignored;
      refused->shutdown(tcp::socket::shutdown_both, ignored);
      refused->close(ignored);
    });
    return;
  }
  std::make_shared<Session>(std::move(socket), this, std::move(address))->Start();
}

Server::Server(Limits limits, int ioThreads, int workerThreads)
    : impl_(std::make_shared<Impl>(limits, ioThreads, workerThreads)) {}

Server::~Server() = default;

int Server::Listen(const std::string& host, int port, std::string* error) {
  beast::error_code ec;
  auto address = asio::ip::make_address(host, ec);
  if (ec) {
    *error = "bad host " + host;
    return -1;
  }
  tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  auto& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  // Each step runs only if the ones before it worked, so ec still holds the first failure at the
  // end.
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    *error = ec.message();
    return -1;
  }
  return acceptor.local_endpoint().port();
}

void Server::Run() {
  impl_->handler = handler;
  impl_->screen = screen;
  impl_->logger = logger;
  impl_->Accept();
  // One thread per context, while the calling thread runs the acceptor and blocks until Stop. The
  // io threads are joined before the pool, so a write that finishes late only queues its answer on
  // a stopped context.
  std::vector<std::thread> threads;
  for (auto& context : impl_->contexts) threads.emplace_back([&context] { context->run(); });
  impl_->ioc.run();
  for (auto& t : threads) t.join();
  impl_->workers.join();  // writes under way finish and are answered to nobody
}

void Server::Stop() {
  // Posted so that the acceptor and the timer are touched only by the thread that runs ioc.
  // Stopping a context makes its run() return in spite of the guard and leaves its pending
  // handlers to be destroyed with it.
  asio::post(impl_->ioc, [impl = impl_.get()] {
    beast::error_code ignored;
    impl->acceptor.close(ignored);
    impl->retry.cancel();
    impl->ioc.stop();
    for (auto& context : impl->contexts) context->stop();
  });
}

}  // namespace server::http
