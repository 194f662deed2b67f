// What the rendering benchmarks share: an X server without a screen for window runs, switching
// SDL's video driver inside one process, and a bare SDL renderer to hold the engine against.
#pragma once

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bench {

// Starts Xvfb on a free display for as long as it lives, unless DISPLAY is already set.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) {
      ok_ = true;
      return;
    }
    for (int n = 90; n < 190 && !pid_; ++n) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      const std::string display = ":" + std::to_string(n);
      char a0[] = "Xvfb", a2[] = "-screen", a3[] = "0", a4[] = "1280x800x24", a5[] = "-nolisten", a6[] = "tcp";
      std::string a1 = display;
      char* argv[] = {a0, a1.data(), a2, a3, a4, a5, a6, nullptr};
      if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, argv, environ) != 0) return;
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ok_ = std::filesystem::exists(socket);
      if (ok_) setenv("DISPLAY", display.c_str(), 1);
    }
  }
  ~VirtualDisplay() {
    if (!pid_) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    unsetenv("DISPLAY");
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  bool Ok() const { return ok_; }

 private:
  pid_t pid_ = 0;
  bool ok_ = false;
};

// Restarts SDL's video on the named driver ("offscreen", "x11"); every window must be gone.
inline bool UseVideoDriver(const char* name) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, name, SDL_HINT_OVERRIDE);
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// The bare loop's renderer: OpenGL on a hidden window drawing into a 1280x720 target (what the
// headless back end does), the software renderer on a surface, or a visible window.
class BareRenderer {
 public:
  enum class Kind { OffscreenGl, Software, Window };

  BareRenderer(Kind kind, int width, int height) : width_(width), height_(height) {
    if (kind == Kind::Software) {
      surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
      renderer_ = SDL_CreateSoftwareRenderer(surface_);
      return;
    }
    const bool hidden = kind == Kind::OffscreenGl;
    window_ = SDL_CreateWindow("bare", 0, 0, hidden ? 1 : width, hidden ? 1 : height,
                               SDL_WINDOW_OPENGL | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN));
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ && hidden) {
      target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
      SDL_SetRenderTarget(renderer_, target_);
    }
  }
  ~BareRenderer() {
    if (renderer_) SDL_DestroyRenderer(renderer_);  // frees its textures
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  BareRenderer(const BareRenderer&) = delete;
  BareRenderer& operator=(const BareRenderer&) = delete;

  SDL_Renderer* Get() const { return renderer_; }
  // Offscreen: reads the frame back (which also waits for the GPU); a window presents.
  void Finish() {
    if (window_ && !target_) {
      SDL_RenderPresent(renderer_);
      return;
    }
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels_.data(), width_ * 4);
  }

 private:
  int width_, height_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* target_ = nullptr;
  std::vector<unsigned char> pixels_;
};

// What a bare SDL program pays to show one frame headless: video (offscreen) or a surface, the
// renderer, a clear and a read-back. Benchmark binaries play it when started with --bare-start.
inline int BareStart(const char* renderer) {
  const bool gl = std::string(renderer) == "gl";
  if (gl && !UseVideoDriver("offscreen")) return 1;
  BareRenderer bare(gl ? BareRenderer::Kind::OffscreenGl : BareRenderer::Kind::Software, 1280, 720);
  if (!bare.Get()) return 1;
  SDL_SetRenderDrawColor(bare.Get(), 40, 80, 160, 255);
  SDL_RenderClear(bare.Get());
  bare.Finish();
  return 0;
}

// CPU time (user + system) this process or another has used, in seconds.
inline double CpuSeconds(pid_t pid = 0) {
  const std::string path = pid ? "/proc/" + std::to_string(pid) + "/stat" : "/proc/self/stat";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return 0.0;
  char buf[1024] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  std::string s(buf, n);
  // Fields after the command name (which may hold spaces) start past the last ')'.
  size_t pos = s.rfind(')');
  if (pos == std::string::npos) return 0.0;
  unsigned long utime = 0, stime = 0;
  if (std::sscanf(s.c_str() + pos + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return 0.0;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace bench
