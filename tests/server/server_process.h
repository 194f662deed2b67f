// Starts a private historias-server for a test (own data folder, own rules) and talks to it.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backend_env.h"

namespace backend_test {

// A loopback port that was free a moment ago (for a server that must come back on the same one).
inline int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

inline std::string MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "historias-server-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}

class ServerProcess {
 public:
  ~ServerProcess() { Kill(); }

  // Runs the server on a free port and waits for its "listening on" line. False if it exits.
  bool Start(const std::string& dataDir, std::vector<std::string> args = {}) {
    int out[2];
    if (::pipe(out) != 0) return false;
    // HISTORIAS_SERVER_UNDER_TEST runs these tests against another build of the server.
    const char* other = std::getenv("HISTORIAS_SERVER_UNDER_TEST");
    std::vector<std::string> argv = {other ? other : HISTORIAS_SERVER_BIN, "--port", "0", "--data", dataDir, "--api-key", kApiKey,
                                     "--rules", HISTORIAS_TEST_RULES};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = ::fork();
    if (pid_ == 0) {
      if (!errFile_.empty()) {
        int err = ::open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) ::dup2(err, 2);
      }
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char*> raw;
      for (auto& a : argv) raw.push_back(a.data());
      raw.push_back(nullptr);
      ::execv(raw[0], raw.data());
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1) {
      if (c != '\n') {
        line += c;
        continue;
      }
      if (line.rfind("listening on ", 0) == 0) {
        port_ = std::atoi(line.substr(line.rfind(':') + 1).c_str());
        break;
      }
      line.clear();
    }
    ::close(out[0]);
    if (port_ == 0) {
      Wait();
      return false;
    }
    return true;
  }

  // SIGTERM, then the exit status (-1 when it died by a signal).
  int Stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    return Wait();
  }
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    Wait();
  }
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    port_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int port() const { return port_; }
  httplib::Client Client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(30, 0);
    return c;
  }

  static constexpr const char* kApiKey = "test-api-key";
  // Where the next Start sends the server's stderr (inherited when empty).
  void set_stderr_file(std::string file) { errFile_ = std::move(file); }

 private:
  std::string errFile_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// How an app reaches a running private server (its address and key), e.g. for
// WriteAppBackendConfig.
inline BackendEnv EnvOf(const ServerProcess& server) {
  BackendEnv env;
  env.host = "127.0.0.1";
  env.port = server.port();
  env.baseUrl = "http://127.0.0.1:" + std::to_string(env.port);
  env.apiKey = ServerProcess::kApiKey;
  return env;
}

struct Reply {
  int status = 0;
  std::string body;
  nlohmann::ordered_json json() const { return nlohmann::ordered_json::parse(body, nullptr, false); }
};

inline Reply Send(httplib::Client& c, const std::string& method, const std::string& target,
                  const std::string& body = "", const std::string& type = "application/json") {
  auto call = [&]() -> httplib::Result {
    if (method == "PUT") return c.Put(target.c_str(), body, type.c_str());
    if (method == "POST") return c.Post(target.c_str(), body, type.c_str());
    if (method == "PATCH") return c.Patch(target.c_str(), body, type.c_str());
    if (method == "DELETE") return c.Delete(target.c_str());
    return c.Get(target.c_str());
  };
  httplib::Result r = call();
  if (!r) return {};
  return {r->status, r->body};
}

// A plain TCP connection for what an HTTP client library will not send: odd framing, pipelined
// requests, trickled bytes.
class RawConnection {
 public:
  // Connects to 127.0.0.1:port from `source` (any loopback address).
  explicit RawConnection(int port, const char* source = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool ok() const { return fd_ >= 0; }
  bool Write(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }
  // Reads until `done` says the bytes so far are complete, the peer closes, or `seconds` pass.
  template <typename Done>
  std::string ReadUntil(Done done, int seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done(buffer_) && !closed_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, seconds > 0 ? 100 : 0) <= 0) {
        if (std::chrono::steady_clock::now() >= deadline) break;
        continue;
      }
      char chunk[65536];
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      buffer_.append(chunk, static_cast<size_t>(n));
    }
    return buffer_;
  }
  // One response: status and body (Content-Length framed); status 0 when none came.
  Reply ReadResponse(int seconds = 10) {
    auto complete = [](const std::string& b) {
      size_t end = b.find("\r\n\r\n");
      if (end == std::string::npos) return false;
      return b.size() >= end + 4 + BodyLength(b.substr(0, end));
    };
    ReadUntil(complete, seconds);
    Reply r;
    size_t end = buffer_.find("\r\n\r\n");
    if (!complete(buffer_) || buffer_.rfind("HTTP/1.", 0) != 0) return r;
    r.status = std::atoi(buffer_.c_str() + 9);
    size_t length = BodyLength(buffer_.substr(0, end));
    r.body = buffer_.substr(end + 4, length);
    buffer_.erase(0, end + 4 + length);
    return r;
  }
  // True once the server has closed the connection (within `seconds`).
  bool Closed(int seconds = 10) {
    ReadUntil([](const std::string&) { return false; }, seconds);
    return closed_;
  }

 private:
  static size_t BodyLength(const std::string& head) {
    std::string lower;
    for (char c : head) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t at = lower.find("\r\ncontent-length:");
    return at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 17, nullptr, 10);
  }

  int fd_ = -1;
  std::string buffer_;
  bool closed_ = false;
};

}  // namespace backend_test
