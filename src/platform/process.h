// Starting other programs by argument list, never through a shell, so no file name or text can
// turn into a command.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Runs argv[0] (looked up on PATH) and waits; its standard output goes to *out. False when it
// could not start or did not exit with 0.
bool RunAndRead(const std::vector<std::string>& argv, std::string* out, std::string* error = nullptr);
// Starts argv[0] and does not wait for it.
bool Launch(const std::vector<std::string>& argv, std::string* error = nullptr);

// A process's resident memory in KiB (what benchmarks sample), this one's for pid 0; 0 where it
// cannot be read.
long ResidentKiB(int pid = 0);

// A program running beside the app whose standard output is read without blocking (progress
// lines), and which can be asked to stop.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();  // a child still running is stopped
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start(const std::vector<std::string>& argv, std::string* error = nullptr);
  // What it wrote since the last call.
  std::string ReadAvailable();
  // False once it has exited (and been collected); ExitCode then tells how.
  bool Running();
  int ExitCode() const { return exitCode_; }
  // SIGTERM; the program may clean up before it goes.
  void Terminate();
  // Blocks until it has exited.
  int Wait();
  // Children of this process started and not yet collected (scripted runs wait for them).
  static int RunningEverywhere();

 private:
  int pid_ = -1;
  int out_ = -1;
  int exitCode_ = -1;
  void Collected(int exitCode);
};

}  // namespace platform
