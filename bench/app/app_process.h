// What the whole-app benchmarks share: a child process whose output lines are timed as they
// come, and the local server started for a run the way scripts/run starts it, with a seed that
// adds winners (and their busy stories) to the project's own.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../../tests/platform/temp_dir.h"
#include "platform/process.h"

extern char** environ;

namespace bench {

namespace fs = std::filesystem;

// A program started with its stdout on a pipe (stderr into a file), stopped when it goes.
class Process {
 public:
  using Clock = std::chrono::steady_clock;

  Process(std::vector<std::string> args, const fs::path& errFile) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    start_ = Clock::now();
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Process() {
    Stop();
    if (out_ >= 0) close(out_);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Ok() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // The next output line that starts with `prefix`, and the milliseconds from the start to its
  // arrival; nothing when the output ends first or `seconds` pass.
  std::optional<std::pair<std::string, double>> Await(std::string_view prefix, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
      for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (line.compare(0, prefix.size(), prefix) == 0)
          return std::make_pair(std::move(line), std::chrono::duration<double, std::milli>(lineTime_ - start_).count());
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 || out_ < 0) return std::nullopt;
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      lineTime_ = Clock::now();
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Waits for the end; the exit code, or -1 when it did not exit by itself.
  int Wait() {
    if (pid_ <= 0) return -1;
    if (!reaped_) {
      waitpid(pid_, &status_, 0);
      reaped_ = true;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  void Stop() {
    if (pid_ <= 0 || reaped_) return;
    kill(pid_, SIGTERM);
    Wait();
  }

 private:
  pid_t pid_ = 0;
  int out_ = -1;
  int status_ = 0;
  bool reaped_ = false;
  std::string buffer_;
  Clock::time_point start_, lineTime_;
};

inline std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// historias-server on a free loopback port with a fresh data folder and `seed`; the app's
// backend settings for it are written to Config().
class LocalServer {
 public:
  LocalServer(const fs::path& dir, const std::string& seed) : dir_(dir) {
    fs::create_directories(dir / "data");
    fs::permissions(dir / "data", fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(dir / "seed.json") << seed;
    const std::string root = HISTORIAS_ROOT;
    process_ = std::make_unique<Process>(
        std::vector<std::string>{SERVER_BINARY, "--port", "0", "--data", (dir / "data").string(), "--rules",
                                 root + "/server/database.rules.json", "--seed", (dir / "seed.json").string(),
                                 "--settings", root + "/server/settings.json", "--api-key", kApiKey},
        dir / "server.err");
    const auto line = process_->Ok() ? process_->Await("listening on ", 30) : std::nullopt;
    if (!line) return;
    const std::string address = line->first.substr(std::string_view("listening on ").size());
    const std::string base = "http://" + address;
    std::ofstream(dir / "backend.json")
        << "{\"databaseURL\": \"" << base << "\", \"AuthKey\": \"" << kApiKey << "\", \"accountBase\": \"" << base
        << "/www.googleapis.com/\", \"accountsBase\": \"" << base << "/identitytoolkit.googleapis.com/\", \"tokenBase\": \""
        << base << "/securetoken.googleapis.com/\", \"adminIds\": [\"AdminHistoriasDesafiosCuenta\"], "
        << "\"mirelAccountId\": \"MirelOficialHistoriasCuenta1\", \"defaultThemeId\": \"-NhHistoriasPrivadas\", "
        << "\"paginationLimit\": 25, \"videoServiceBase\": \"" << base << "\", \"videoKey\": \"" << kApiKey << "\"}\n";
    ok_ = true;
  }
  bool Ok() const { return ok_; }
  fs::path Config() const { return dir_ / "backend.json"; }

 private:
  static constexpr const char* kApiKey = "AIzaSyBenchHistoriasLocalKey0000000000";
  fs::path dir_;
  std::unique_ptr<Process> process_;
  bool ok_ = false;
};

// What the kernel says of a running process: resident size (KiB) and open file descriptors.
inline long ResidentKiB(pid_t pid) { return platform::ResidentKiB(pid); }
inline long OpenFiles(pid_t pid) {
  std::error_code ec;
  long n = 0;
  for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    ++n;
  return n;
}

}  // namespace bench
