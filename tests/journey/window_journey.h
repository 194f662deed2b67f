// Journeys of the real app binary in a real X window: an Xvfb of the test's own on a free display,
// the app started in it with a --script, clicks through X by xdotool, the screen read back from
// Xvfb's framebuffer file, and regions of screenshots compared with small reference pictures.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/image.h"

namespace journey {

namespace fs = std::filesystem;

// A child process with extra environment, its output in a file; it dies with the test process
// (so nothing outlives a crashed test) and is stopped when destroyed.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Stop(); }

  // `keepFd`: a descriptor the child keeps (Xvfb's -displayfd); every other one it does not need
  // is closed on exec by its own flags.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& log,
             int keepFd = -1) {
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::setpgid(0, 0);
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
      const int in = ::open("/dev/null", O_RDONLY);
      if (in >= 0) ::dup2(in, 0);
      if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
      for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> raw;
      for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
      raw.push_back(nullptr);
      ::execvp(raw[0], raw.data());
      ::_exit(127);
    }
    return true;
  }
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      Reap(status);
      return false;
    }
    return true;
  }
  // The exit code once it ends; -1 when it died by a signal or was still running after
  // `limitSeconds` (a hang guard for a broken build, far above any journey's length).
  int Wait(int limitSeconds = 600) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (Running() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (pid_ > 0) Stop();
    return code_;
  }
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 250 && Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (pid_ > 0) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      Reap(status);
    }
  }

 private:
  void Reap(int status) {
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
  }
  pid_t pid_ = -1;
  int code_ = -1;
};

// An X server without a screen, for one test: -displayfd has it pick a free display number
// itself, so parallel tests never fight over one; -fbdir keeps its screen in a file we read.
class Xvfb {
 public:
  bool Start(const fs::path& dir, int width, int height, std::string* error) {
    fbdir_ = dir / "xvfb";
    fs::create_directories(fbdir_);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return Fail(error, "no pipe");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const bool started = server_.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-fbdir",
                                        fbdir_.string(), "-nolisten", "tcp", "-noreset"},
                                       {}, dir / "xvfb.log", fds[1]);
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (started && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return Fail(error, "Xvfb did not start (see " + (dir / "xvfb.log").string() + ")");
    display_ = ":" + number;
    return true;
  }
  const std::string& Display() const { return display_; }

  // What the X server shows now, the whole screen.
  std::optional<engine::Image> Screen() const { return ReadXwd(fbdir_ / "Xvfb_screen0"); }

 private:
  static bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
  }
  // The framebuffer file is an X window dump (XWD, version 7): a big-endian header, the colour
  // map, then the pixel rows.
  static std::optional<engine::Image> ReadXwd(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto word = [&](size_t i) -> uint32_t {
      const size_t at = i * 4;
      if (at + 4 > bytes.size()) return 0;
      return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    const uint32_t headerSize = word(0), width = word(4), height = word(5), byteOrder = word(7), bits = word(11),
                   stride = word(12), redMask = word(14), greenMask = word(15), blueMask = word(16), colours = word(19);
    if (word(1) != 7 || bits != 32 || width == 0 || height == 0 || width > 16384 || height > 16384) return std::nullopt;
    const size_t start = size_t(headerSize) + size_t(colours) * 12;
    if (start + size_t(stride) * height > bytes.size() || stride < width * 4) return std::nullopt;
    auto channel = [](uint32_t pixel, uint32_t mask) {
      if (mask == 0) return uint8_t(0);
      int shift = 0;
      while (!((mask >> shift) & 1)) ++shift;
      return uint8_t((pixel & mask) >> shift);
    };
    engine::Image image(static_cast<int>(width), static_cast<int>(height));
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) {
        const uint8_t* p = &bytes[start + size_t(y) * stride + size_t(x) * 4];
        const uint32_t pixel = byteOrder == 0 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                                              : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
        image.SetPixel(static_cast<int>(x), static_cast<int>(y),
                       {channel(pixel, redMask), channel(pixel, greenMask), channel(pixel, blueMask), 255});
      }
    return image;
  }

  Child server_;
  fs::path fbdir_;
  std::string display_;
};

// True once `file` exists; false when `app` ended first or `limitSeconds` passed (a hang guard).
inline bool WaitForFile(const fs::path& file, Child& app, int limitSeconds = 300) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  while (std::chrono::steady_clock::now() < until) {
    if (fs::exists(file)) return true;
    if (!app.Running()) return fs::exists(file);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A rectangle of the 1280x720 screen.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

// How much of `box` in `shot` is within `tolerance` (each channel) of `colour`, 0 to 1.
inline double ShareNear(const engine::Image& shot, Box box, engine::Rgba8 colour, int tolerance = 24) {
  long near = 0, all = 0;
  for (int y = box.y; y < box.y + box.h; ++y)
    for (int x = box.x; x < box.x + box.w; ++x) {
      if (x < 0 || y < 0 || x >= shot.Width() || y >= shot.Height()) continue;
      const engine::Rgba8 p = shot.GetPixel(x, y);
      ++all;
      near += std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
              std::abs(p.b - colour.b) <= tolerance;
    }
  return all ? double(near) / double(all) : 0.0;
}

// The share of pixels of `box` that differ between two pictures by more than `tolerance`.
inline double ShareChanged(const engine::Image& a, const engine::Image& b, Box box, int tolerance = 40) {
  long changed = 0, all = 0;
  for (int y = box.y; y < box.y + box.h; ++y)
    for (int x = box.x; x < box.x + box.w; ++x) {
      if (x < 0 || y < 0 || x >= a.Width() || y >= a.Height() || x >= b.Width() || y >= b.Height()) continue;
      const engine::Rgba8 p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      ++all;
      changed += std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance;
    }
  return all ? double(changed) / double(all) : 0.0;
}

// Compares `box` of `shot` with the reference picture `name` (references/NAME.png beside this
// file), trying every placement within `slack` pixels each way (the two renderers and a font's
// hinting move things by a pixel or two); it matches when at most `maxShare` of the pixels
// differ by more than 48 in a channel. `inkOnly` compares only the reference's dark pixels (text
// and outlines), for a label over a moving picture. A failure leaves what was seen as NAME.seen.png in
// `keep`. HISTORIAS_JOURNEY_REFERENCES=write saves the box as the new reference instead; look at
// it before committing it.
inline ::testing::AssertionResult MatchesReference(const engine::Image& shot, const std::string& name, Box box,
                                                  const fs::path& keep, bool inkOnly = false, int slack = 6,
                                                  double maxShare = 0.04, bool mayWrite = true) {
  const fs::path file = fs::path(JOURNEY_REFERENCES) / (name + ".png");
  auto crop = [&](int ox, int oy) {
    engine::Image out(box.w, box.h);
    for (int y = 0; y < box.h; ++y)
      for (int x = 0; x < box.w; ++x) {
        const int sx = box.x + ox + x, sy = box.y + oy + y;
        if (sx >= 0 && sy >= 0 && sx < shot.Width() && sy < shot.Height()) out.SetPixel(x, y, shot.GetPixel(sx, sy));
      }
    return out;
  };
  const char* mode = std::getenv("HISTORIAS_JOURNEY_REFERENCES");
  if (mayWrite && mode && std::string(mode) == "write") {
    std::string error;
    if (!crop(0, 0).SavePng(file.string(), &error)) return ::testing::AssertionFailure() << "cannot write " << file << ": " << error;
    return ::testing::AssertionSuccess() << "wrote " << file;
  }
  const auto reference = engine::Image::DecodeFile(file.string());
  if (!reference || reference->Width() != box.w || reference->Height() != box.h)
    return ::testing::AssertionFailure() << "no reference " << file << " of " << box.w << "x" << box.h;
  auto ink = [](engine::Rgba8 p) { return p.r + p.g + p.b < 300; };
  long counted = 0;
  for (int y = 0; y < box.h; ++y)
    for (int x = 0; x < box.w; ++x) counted += !inkOnly || ink(reference->GetPixel(x, y));
  if (counted == 0) return ::testing::AssertionFailure() << file << " has no dark pixels to compare";
  double best = 1.0;
  int bestX = 0, bestY = 0;
  const long limit = static_cast<long>(maxShare * counted);
  for (int oy = -slack; oy <= slack; ++oy)
    for (int ox = -slack; ox <= slack; ++ox) {
      long bad = 0;
      for (int y = 0; y < box.h && bad <= limit; ++y)
        for (int x = 0; x < box.w; ++x) {
          const int sx = box.x + ox + x, sy = box.y + oy + y;
          const engine::Rgba8 want = reference->GetPixel(x, y);
          if (inkOnly && !ink(want)) continue;
          const engine::Rgba8 got = sx >= 0 && sy >= 0 && sx < shot.Width() && sy < shot.Height() ? shot.GetPixel(sx, sy)
                                                                                                   : engine::Rgba8{};
          bad += std::abs(want.r - got.r) > 48 || std::abs(want.g - got.g) > 48 || std::abs(want.b - got.b) > 48;
        }
      const double share = double(bad) / double(counted);
      if (share < best) {
        best = share;
        bestX = ox;
        bestY = oy;
      }
    }
  if (best <= maxShare) return ::testing::AssertionSuccess();
  if (!keep.empty()) crop(bestX, bestY).SavePng((keep / (name + ".seen.png")).string());
  return ::testing::AssertionFailure() << name << ": best fit " << bestX << "," << bestY << " still differs in "
                                       << static_cast<int>(best * 100) << "% of the pixels (see " << keep / (name + ".seen.png")
                                       << "; HISTORIAS_JOURNEY_REFERENCES=write makes new references)";
}

// Whether `box` of `shot` looks like the reference `name`, for what must NOT be shown: never
// writes a reference, keeps nothing.
inline bool LooksLike(const engine::Image& shot, const std::string& name, Box box) {
  return MatchesReference(shot, name, box, fs::path(), false, 6, 0.04, false);
}

}  // namespace journey
