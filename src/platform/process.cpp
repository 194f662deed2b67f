/*
 * Starts programs with posix_spawnp and an argument vector, and reads what they print through a
 * pipe. RunAndRead and ChildProcess::Start share SpawnReading: the first drains the pipe to its
 * end and then waits, while the second makes the pipe non-blocking so that a caller can poll
 * ReadAvailable and Running. A ChildProcess is reaped in Running or Wait, and both go through
 * Collected so that pid_ and the process-wide count gChildren change together.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// The pointers borrow the caller's strings, so `argv` must outlive the spawn call. The closing
// null is the end mark an exec-style array needs.
std::vector<char*> Argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// Starts argv[0] with its standard output on a new pipe; *readEnd is ours to read.
bool SpawnReading(const std::vector<std::string>& argv, pid_t* pid, int* readEnd, std::string* error) {
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the started program; the dup2 copy on its standard
  // output does not carry the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  auto args = Argv(argv);
  int rc = posix_spawnp(pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  // The parent's write end goes next: while it stayed open, reading would never reach end of file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    // posix_spawnp returns the error number, so the text comes from rc and not errno.
    if (error) *error = argv[0] + ": " + std::strerror(rc);
    return false;
  }
  *readEnd = fds[0];
  return true;
}

}  // namespace

bool RunAndRead(const std::vector<std::string>& argv, std::string* out, std::string* error) {
  if (argv.empty()) return false;
  pid_t pid = 0;
  int pipe = -1;
  if (!SpawnReading(argv, &pid, &pipe, error)) return false;
  std::string text;
  char buffer[4096];
  ssize_t n;
  // Reading to the end comes before waitpid, because a child that fills the pipe blocks until
  // someone reads it.
  while ((n = ::read(pipe, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) text.append(buffer, size_t(n));
  ::close(pipe);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (out) *out = std::move(text);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    if (error) *error = argv[0] + " failed";
    return false;
  }
  return true;
}

bool Launch(const std::vector<std::string>& argv, std::string* error) {
  if (argv.empty()) return false;
  pid_t pid = 0;
  auto args = Argv(argv);
  int rc = posix_spawnp(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    if (error) *error = argv[0] + ": " + std::strerror(rc);
    return false;
  }
  // Collected by a thread of its own, so no finished child lingers as a zombie.
  std::thread([pid] {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

namespace {
std::atomic<int> gChildren{0};
}  // namespace

long ResidentKiB(int pid) {
  std::ifstream in("/proc/" + (pid > 0 ? std::to_string(pid) : std::string("self")) + "/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    // A line such as "VmRSS: 5120 kB" yields 5120; for other keys the rest of the line is skipped.
    if (key == "VmRSS:" && in >> value) return value;
    in.ignore(1 << 12, '\n');
  }
  return 0;
}

int ChildProcess::RunningEverywhere() { return gChildren.load(); }

void ChildProcess::Collected(int exitCode) {
  exitCode_ = exitCode;
  pid_ = -1;
  --gChildren;
}

ChildProcess::~ChildProcess() {
  if (Running()) {
    Terminate();
    Wait();
  }
  if (out_ >= 0) ::close(out_);
}

bool ChildProcess::Start(const std::vector<std::string>& argv, std::string* error) {
  if (argv.empty() || pid_ > 0) return false;
  pid_t pid = 0;
  int out = -1;
  if (!SpawnReading(argv, &pid, &out, error)) return false;
  ::fcntl(out, F_SETFL, ::fcntl(out, F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  out_ = out;
  exitCode_ = -1;
  ++gChildren;
  return true;
}

std::string ChildProcess::ReadAvailable() {
  std::string text;
  if (out_ < 0) return text;
  char buffer[4096];
  // Stops when the pipe is empty for now, at its end or on an error. Empty text therefore does not
  // mean the child has exited; Running tells that.
  while (true) {
    ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return text;
}

bool ChildProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done == 0) return true;
  // An exit with 3 is stored as 3; death by a signal or a failed wait becomes 128.
  Collected(done == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : 128);
  return false;
}

void ChildProcess::Terminate() {
  if (pid_ > 0) ::kill(pid_, SIGTERM);
}

int ChildProcess::Wait() {
  // After collection this returns the stored code at once, or -1 if nothing was ever started.
  if (pid_ <= 0) return exitCode_;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  Collected(WIFEXITED(status) ? WEXITSTATUS(status) : 128);
  return exitCode_;
}

}  // namespace platform
