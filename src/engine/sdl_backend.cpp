/*
 * Opens a resizable SDL window with a renderer, feeds its events to the engine and shows the
 * engine's frames in it. PollEvents deals with quitting, fullscreen, device loss and window
 * changes itself and passes the remaining events to the input. Render builds a frame through
 * SceneRenderer and presents it only if the device reports a change. Code that may spoil the
 * window's contents must therefore call ForgetLastFrame, or an unchanged frame would be left
 * undrawn.
 */
#include "engine/sdl_backend.h"

#include <SDL.h>

#include "engine/engine.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/scene_renderer.h"

namespace engine {

std::unique_ptr<SdlBackend> SdlBackend::Create(const std::string& title, int width, int height, std::string* error,
                                               RendererKind kind) {
  // SDL's error text is read before the return destroys a partly built back end, whose destructor
  // copes with a missing renderer or window.
  auto fail = [&](const std::string& what) -> std::unique_ptr<SdlBackend> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("no display");
  std::unique_ptr<SdlBackend> b(new SdlBackend());
  b->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_RESIZABLE);
  if (!b->window_) return fail("cannot open a window");
  SDL_SetWindowMinimumSize(b->window_, kMinWindowWidth, kMinWindowHeight);
  if (kind != RendererKind::Software)
    b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
  // Must be read before the software attempt below, which fills the same pointer. Gl stops without
  // that attempt, and Software skips the accelerated one.
  b->accelerated_ = b->renderer_ != nullptr;
  if (!b->renderer_ && kind == RendererKind::Gl) return fail("no accelerated renderer");
  if (!b->renderer_) b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (!b->renderer_) return fail("cannot create a renderer");
  SDL_GetWindowSize(b->window_, &b->width_, &b->height_);
  b->device_ = std::make_unique<RenderDevice>(b->renderer_);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(b->renderer_, &info);
  // Asked of the renderer that was made, since SDL may not grant the vsync requested.
  b->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(b->window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) b->refreshRate_ = mode.refresh_rate;
  LogInfo(std::string("window renderer: ") + (info.name ? info.name : "?") + (b->vsync_ ? ", vsync" : ", no vsync") +
          (b->refreshRate_ > 0 ? ", " + std::to_string(b->refreshRate_) + " Hz" : ""));
  return b;
}

bool IsFullscreenToggle(const SDL_Event& ev) {
  // Without the repeat test, holding F11 down would keep switching back and forth.
  return ev.type == SDL_KEYDOWN && ev.key.repeat == 0 && ev.key.keysym.sym == SDLK_F11;
}

bool SdlBackend::SetIcon(const Image& icon) {
  if (icon.Empty()) return false;
  // The surface borrows the image's pixels instead of copying them, so it is freed before this
  // returns and never outlives the image.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.Data()), icon.Width(), icon.Height(), 32,
                                                            icon.Width() * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return false;
  SDL_SetWindowIcon(window_, surface);  // SDL copies the pixels
  SDL_FreeSurface(surface);
  return true;
}

void SdlBackend::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    LogWarning(std::string("fullscreen switch refused: ") + SDL_GetError());
  // Read at once so that the next frame need not wait for the SIZE_CHANGED event to learn the new
  // size.
  SDL_GetWindowSize(window_, &width_, &height_);
  device_->ForgetLastFrame();
}

bool SdlBackend::IsFullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

SdlBackend::~SdlBackend() {
  // Order matters: the device works on the renderer, and the renderer belongs to the window.
  device_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

void SdlBackend::PollEvents(Engine& engine) {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_QUIT) {
      engine.RequestQuit();
      continue;
    }
    // Handled here for every scene; the scenes never see the key.
    if (IsFullscreenToggle(ev)) {
      SetFullscreen(!IsFullscreen());
      continue;
    }
    if (ev.type == SDL_RENDER_DEVICE_RESET) {
      // Every texture died with the device (Direct3D, Android): a new device makes the textures
      // upload again at their next draw instead of using dead handles.
      device_ = std::make_unique<RenderDevice>(renderer_);
      continue;
    }
    if (ev.type == SDL_WINDOWEVENT) {
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: engine.NotifyFocus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Releases made while another window has the focus do not arrive here, so input in
          // progress is cancelled before the engine is told.
          engine.GetInput().CancelAll();
          engine.NotifyFocus(false);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: SDL_GetWindowSize(window_, &width_, &height_); [[fallthrough]];
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          // The window system may have lost what was on screen: draw the next frame anyway.
          device_->ForgetLastFrame();
          break;
        default: break;
      }
      continue;
    }
    engine.GetInput().FeedSdlEvent(ev, width_, height_);
  }
}

bool SdlBackend::Render(Engine& engine) {
  device_->BeginFrame();
  SceneRenderer::RenderFrame(engine, *device_);
  // An unchanged frame is neither drawn nor presented: the window keeps showing it.
  if (!device_->EndFrame()) return false;
  SDL_RenderPresent(renderer_);
  return true;
}

// Rounds to whole milliseconds: 0.0166 seconds gives 17. Under half a millisecond gives 0, which
// does not wait.
void SdlBackend::WaitEvents(double seconds) {
  // Leaves the event queued for PollEvents at the next frame.
  if (seconds > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(seconds * 1000.0 + 0.5));
}

// Skips BeginFrame, EndFrame and the present, so the window keeps its picture. The target is read
// while still bound, and then the device goes back to the window.
std::optional<Image> SdlBackend::CaptureFrame(Engine& engine) {
  TexturePtr target = Texture::CreateTarget(width_, height_, "frame");
  SceneRenderer::RenderFrame(engine, *device_, target.get());
  auto image = device_->ReadTexture(*target);
  device_->SetTarget(nullptr);
  return image;
}

}  // namespace engine
