// A journey through the real app binary against the shared test server: a private folder with
// the app's data folder and backend settings, and runs of the app on a script, headless.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../platform/shell_quote.h"
#include "../platform/temp_dir.h"
#include "backend_env.h"

namespace backend_test {

class AppJourney {
 public:
  explicit AppJourney(const BackendEnv& env) {
    std::filesystem::create_directories(Data());
    WriteAppBackendConfig(env, Config().string());
  }

  std::filesystem::path Data() const { return dir.path() / "data"; }
  std::filesystem::path Config() const { return dir.path() / "backend.json"; }
  // A file of the journey's own, e.g. a screenshot: <folder>/<name>.
  std::string File(const std::string& name) const { return (dir.path() / name).string(); }

  // Runs `app` headless on the steps (kept as <name>.txt, the output as <name>.log) with the
  // extra arguments; the exit code, or -1 when it did not exit.
  int Run(const std::string& app, const std::string& name, const std::string& steps, const std::string& args = "") const {
    const std::string script = File(name + ".txt");
    std::ofstream(script) << steps;
    const std::string cmd = platform_test::ShellQuote(app) + " --headless " + args + " --data-dir " +
                            platform_test::ShellQuote(Data().string()) + " --config " +
                            platform_test::ShellQuote(Config().string()) + " --script " +
                            platform_test::ShellQuote(script) + " >" + platform_test::ShellQuote(File(name + ".log")) +
                            " 2>&1";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  // What the run `name` printed.
  std::string Log(const std::string& name) const {
    std::ifstream in(File(name + ".log"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  platform_test::TempDir dir;
};

}  // namespace backend_test
