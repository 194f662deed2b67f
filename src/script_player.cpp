/*
 * Reads a script into checked steps and plays them by injecting input and running engine frames.
 * ParseScript settles how many numbers each command carries, so Run indexes them without looking
 * again and must be given steps that came through it. Input is injected first and a frame run
 * after it, so that the app sees each change in turn. Waiting for outside work is measured in real
 * time while HeldClock stops the app's manual clock.
 */
#include "script_player.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/render_backend.h"
#include "engine/render_device.h"
#include "engine/text.h"
#include "platform/http_client.h"
#include "platform/process.h"

// from_chars writes straight into `out`, so "5x" leaves 5 there and still returns false. It also
// reads "inf" and "nan", which is why the result is tested for being finite.
bool ParseNumber(const std::string& s, double* out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, *out);
  return ec == std::errc() && p == end && std::isfinite(*out);
}

// Steps are appended as they are read, so after a failure `steps` still holds those from the lines
// before the bad one.
bool ParseScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read script " + path;
    return false;
  }
  struct Shape {
    const char* name;
    int numbers;
    bool text;
  };
  // Run relies on these counts when it reads n[0] to n[4]. A new command needs a row here and a
  // branch in Run; with the row alone it would do nothing and report success.
  static const Shape kShapes[] = {{"tap", 2, false}, {"drag", 5, false}, {"pinch", 5, false}, {"wait", 1, false},
                                  {"type", 0, true}, {"key", 0, true},   {"screenshot", 0, true}, {"waitclick", 1, false},
                                  {"mark", 0, true}};
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // A file with CRLF line ends would otherwise leave '\r' on the end of a text argument, and a
    // key name or path would no longer match.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const size_t first = raw.find_first_not_of(" \t");
    // '#' starts a comment only as the first thing on a line; later on it belongs to the argument,
    // so text may contain it.
    if (first == std::string::npos || raw[first] == '#') continue;
    const size_t cmdEnd = raw.find_first_of(" \t", first);
    ScriptStep step;
    step.line = lineNo;
    step.command = raw.substr(first, cmdEnd == std::string::npos ? std::string::npos : cmdEnd - first);
    const size_t argStart = cmdEnd == std::string::npos ? std::string::npos : raw.find_first_not_of(" \t", cmdEnd);
    // Only the blanks between command and argument are dropped. Spaces inside and after the text
    // stay, since "type" may mean them.
    const std::string rest = argStart == std::string::npos ? "" : raw.substr(argStart);
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes)
      if (step.command == s.name) shape = &s;
    if (!shape) {
      error = "script line " + std::to_string(lineNo) + ": unknown step \"" + step.command + "\"";
      return false;
    }
    if (shape->text) {
      step.text = rest;
      if (step.text.empty() && step.command != "type") {
        error = "script line " + std::to_string(lineNo) + ": " + step.command + " needs an argument";
        return false;
      }
    } else {
      std::istringstream words(rest);
      std::string w;
      while (words >> w) {
        double d = 0;
        if (!ParseNumber(w, &d)) {
          error = "script line " + std::to_string(lineNo) + ": \"" + w + "\" is not a number";
          return false;
        }
        step.numbers.push_back(d);
      }
      if (static_cast<int>(step.numbers.size()) != shape->numbers) {
        error = "script line " + std::to_string(lineNo) + ": " + step.command + " takes " + std::to_string(shape->numbers) + " numbers";
        return false;
      }
      // The bound also keeps later conversions in range: 100000 seconds is 6,000,000 frames, which
      // fits an int.
      for (double d : step.numbers)
        if (d < -100000 || d > 100000) {
          error = "script line " + std::to_string(lineNo) + ": number out of range";
          return false;
        }
    }
    steps.push_back(std::move(step));
  }
  return true;
}

ScriptPlayer::ScriptPlayer(engine::Engine& engine, bool paced)
    : engine_(engine), paced_(paced), pacer_(engine::FramePacer::Settings{.idle = !engine.GetManualClock()}) {}

void ScriptPlayer::Frame() {
  engine_.RunFrame();
  if (paced_) pacer_.AfterFrame(engine_);
}

bool ScriptPlayer::Settle() {
  using Clock = std::chrono::steady_clock;
  // The limit uses the steady clock because app time does not advance while `held` exists.
  const auto deadline = Clock::now() + std::chrono::seconds(kSettleSeconds);
  bool waited = false;
  const HeldClock held(engine_);
  while ((platform::HttpClient::PendingEverywhere() > 0 || platform::ChildProcess::RunningEverywhere() > 0) &&
         Clock::now() < deadline && !Quit()) {
    waited = true;
    Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // True means only that something was pending at the start; the time limit or a quit may have
  // ended the wait with work still outstanding.
  return waited;
}

namespace {
size_t CountNodes(const engine::Node& node) {
  size_t n = 1;
  for (size_t i = 0; i < node.ChildCount(); ++i) n += CountNodes(*node.GetChild(i));
  return n;
}
}  // namespace

void ScriptPlayer::Mark(const std::string& text) const {
  size_t nodes = 0;
  for (const engine::Node* root : engine_.RootNodes()) nodes += CountNodes(*root);
  std::printf("mark %s textures=%ld device_textures=%ld text_strings=%zu nodes=%zu resident_kib=%ld\n", text.c_str(),
              engine::Texture::LiveCount(), engine::Texture::OnDeviceCount(), engine::TextCache::Default().CachedStrings(),
              nodes, platform::ResidentKiB());
  // Output to a pipe is buffered in blocks, so without the flush a reader timing the run would get
  // the line late.
  std::fflush(stdout);
}

// The app's clock stands still while a script waits on the outside world (the server, a click),
// so how long that takes on a loaded machine changes nothing the script sees: timers such as
// the loading overlay's watchdog count script time only. Frames still run, so answers and
// events are taken in.
ScriptPlayer::HeldClock::HeldClock(engine::Engine& engine) : clock_(engine.GetManualClock()) {
  // There is no manual clock when the engine runs on real time; holding then does nothing.
  if (clock_) clock_->SetStep(0.0);
}
// Restores kFrameStep, not the step it found, so holders must not nest: the inner one ending would
// restart time under the outer one.
ScriptPlayer::HeldClock::~HeldClock() {
  if (clock_) clock_->SetStep(kFrameStep);
}

bool ScriptPlayer::Quit() const { return engine_.QuitRequested(); }

// Rounds to the nearest frame and gives at least one: 0.5 s is 30 frames, 0.001 s is 1. Drag and
// pinch divide by this count, so it must not be 0.
int ScriptPlayer::FramesFor(double seconds) { return std::max(1, static_cast<int>(std::lround(seconds / kFrameStep))); }

bool ScriptPlayer::Screenshot(const std::string& path) {
  auto* rb = dynamic_cast<engine::RenderBackend*>(engine_.GetBackend());
  // A backend that cannot capture leaves `image` empty, reported below as "no frame".
  auto image = rb ? rb->CaptureFrame(engine_) : std::nullopt;
  std::string error;
  if (!image || !image->SavePng(path, &error)) {
    std::fprintf(stderr, "app: cannot write screenshot %s: %s\n", path.c_str(), error.empty() ? "no frame" : error.c_str());
    return false;
  }
  return true;
}

bool ScriptPlayer::Run(const ScriptStep& s) {
  engine::Input& in = engine_.GetInput();
  const auto& n = s.numbers;
  if (s.command == "tap") {
    in.InjectMouseMove({static_cast<float>(n[0]), static_cast<float>(n[1])});
    in.InjectMouseDown({static_cast<float>(n[0]), static_cast<float>(n[1])});
    Frame();
    // The release waits for a frame of its own, so the app has a frame in which the button is
    // down.
    in.InjectMouseUp({static_cast<float>(n[0]), static_cast<float>(n[1])});
    Frame();
  } else if (s.command == "drag") {
    const engine::Vec2 a{static_cast<float>(n[0]), static_cast<float>(n[1])}, b{static_cast<float>(n[2]), static_cast<float>(n[3])};
    const int frames = FramesFor(n[4]);
    in.InjectMouseMove(a);
    in.InjectMouseDown(a);
    Frame();
    // Counting from 1 makes the last move land on the end point. "drag 0 0 60 0 0.1" takes 6
    // frames and moves 10 a frame.
    for (int i = 1; i <= frames; ++i) {
      in.InjectMouseMove(engine::Vec2::Lerp(a, b, static_cast<float>(i) / frames));
      Frame();
    }
    in.InjectMouseUp(b);
    Frame();
  } else if (s.command == "pinch") {
    // Two fingers on a horizontal line through (X, Y), FROM apart, spreading to TO apart.
    const engine::Vec2 c{static_cast<float>(n[0]), static_cast<float>(n[1])};
    // Half the distance goes to each side of the centre. "pinch 100 200 40 120 0.5" starts the
    // fingers at x 80 and 120 and brings them to 40 and 160 in 30 frames.
    const float from = static_cast<float>(n[2]) * 0.5f, to = static_cast<float>(n[3]) * 0.5f;
    const int frames = FramesFor(n[4]);
    constexpr int64_t kA = 9001, kB = 9002;
    in.InjectTouchDown(kA, {c.x - from, c.y});
    in.InjectTouchDown(kB, {c.x + from, c.y});
    Frame();
    for (int i = 1; i <= frames; ++i) {
      const float h = from + (to - from) * static_cast<float>(i) / frames;
      in.InjectTouchMove(kA, {c.x - h, c.y});
      in.InjectTouchMove(kB, {c.x + h, c.y});
      Frame();
    }
    in.InjectTouchUp(kA, {c.x - to, c.y});
    in.InjectTouchUp(kB, {c.x + to, c.y});
    Frame();
  } else if (s.command == "type") {
    in.InjectText(s.text);
    Frame();
  } else if (s.command == "key") {
    const SDL_Keycode key = SDL_GetKeyFromName(s.text.c_str());
    if (key == SDLK_UNKNOWN) {
      std::fprintf(stderr, "app: script line %d: unknown key \"%s\"\n", s.line, s.text.c_str());
      return false;
    }
    in.InjectKey(key, true);
    Frame();
    in.InjectKey(key, false);
    Frame();
  } else if (s.command == "wait") {
    // App time alone does not wait for the server: a fast machine runs a scripted second in a
    // few milliseconds. So a wait also lets outstanding answers arrive (and a running export
    // finish), before and after its frames, and gives what an answer started a moment on screen.
    const int frames = n[0] > 0 ? FramesFor(n[0]) : 0;
    Settle();
    for (int i = 0; i < frames && !Quit(); ++i) Frame();
    // The extra frames match the wait but stop at one second: "wait 0.5" adds 30, "wait 5" adds
    // 60.
    if (Settle())
      for (int i = 0; i < std::min(frames, FramesFor(1.0)) && !Quit(); ++i) Frame();
  } else if (s.command == "waitclick") {
    // A click from outside (xdotool on the window) comes in real time, so this waits in real
    // time, with the app's clock held.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::max(0.0, n[0]));
    const HeldClock held(engine_);
    // A quit ends the loop and falls through to success; only the deadline counts as a failure.
    // With a time of 0 one frame still runs before the deadline is checked.
    while (!Quit()) {
      Frame();
      if (in.GetMouseButtonUp(engine::mouse::kLeft)) return true;
      if (std::chrono::steady_clock::now() >= deadline) {
        std::fprintf(stderr, "app: script line %d: no click came through the window\n", s.line);
        return false;
      }
      // Paced frames are already spaced out by the pacer; unpaced ones would spin a core until the
      // click comes.
      if (!paced_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  } else if (s.command == "screenshot") {
    return Screenshot(s.text);
  } else if (s.command == "mark") {
    Mark(s.text);
  }
  return true;
}
