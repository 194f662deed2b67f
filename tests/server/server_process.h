// Starts a private historias-server for a test (own data folder, own rules) and talks to it.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace backend_test {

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
    std::vector<std::string> argv = {HISTORIAS_SERVER_BIN, "--port", "0", "--data", dataDir, "--api-key", kApiKey,
                                     "--rules", HISTORIAS_TEST_RULES};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = ::fork();
    if (pid_ == 0) {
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

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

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

}  // namespace backend_test
