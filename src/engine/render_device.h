// RenderDevice and Texture: textured quads, fills, clipping and render targets on an SDL renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/math.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class RenderDevice;

// A picture the renderer can draw, shared by reference. Either backed by CPU pixels (uploaded to
// the device on first use and again after every change) or a render target living on a device.
class Texture : public std::enable_shared_from_this<Texture> {
 public:
  static std::shared_ptr<Texture> FromImage(Image image, std::string name = {});
  // A render target: cameras draw into it, RawImage shows it, ReadPixels copies it back.
  static std::shared_ptr<Texture> CreateTarget(int width, int height, std::string name = {});
  ~Texture();
  Texture(const Texture&) = delete;
  // Pictures alive in this process, and how many of them hold a device texture: what a long
  // session watches for growth.
  static long LiveCount();
  static long OnDeviceCount();
  Texture& operator=(const Texture&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsTarget() const { return target_; }
  // The resource path it came from ("objects/cat"), or whatever its maker called it.
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // CPU pixels; empty for a render target (read it back with RenderDevice::ReadTexture).
  const Image& GetImage() const { return image_; }
  // Changes made through this reference reach the screen at the next draw.
  Image& MutableImage() { return image_; }
  void SetImage(Image image);

  // The device's texture for this picture, made or refreshed as needed; nullptr on failure.
  SDL_Texture* Native(RenderDevice& device);

  // Changes whenever what the texture shows may have changed: a new picture version, or for a
  // render target a draw into it outside a recorded frame. With Id() it tells frames apart.
  uint64_t Id() const { return id_; }
  uint64_t ContentStamp() const { return target_ ? drawStamp_ : image_.Version(); }
  // A layer picture (RenderDevice::Layer) holds premultiplied colours and is composed so.
  bool Premultiplied() const { return premultiplied_; }
  // True when every pixel that drawing the part `uv` (texture coordinates, origin top-left)
  // can sample is opaque; false for render targets. Remembered per picture version.
  bool OpaqueIn(Rect uv) const;

 private:
  Texture();
  void Release();

  friend class RenderDevice;

  int width_ = 0;
  int height_ = 0;
  uint64_t id_;
  uint64_t drawStamp_ = 0;
  bool target_ = false;
  bool premultiplied_ = false;
  uint64_t layerSum_ = 0;  // the sum of the draws a layer picture holds; 0: none
  struct OpaqueAnswer {
    uint64_t version;
    int x0, y0, x1, y1;
    bool opaque;
  };
  mutable std::vector<OpaqueAnswer> opaque_;
  std::string name_;
  Image image_;
  SDL_Texture* native_ = nullptr;
  uint64_t nativeDevice_ = 0;
  uint64_t uploadedVersion_ = 0;
  // Expires with the device; SDL frees a renderer's textures with it, so we must not.
  std::weak_ptr<void> deviceAlive_;
};

using TexturePtr = std::shared_ptr<Texture>;

// One textured vertex in output pixels (y down) with texture coordinates 0..1.
struct QuadCorner {
  Vec2 position;
  Vec2 uv;
};

// Thin layer over one SDL_Renderer (window or offscreen surface). Coordinates are pixels of the
// current output, origin top-left, y down. Does not own the renderer.
//
// A back end brackets each frame with BeginFrame/EndFrame: the draws in between are recorded
// and summed up, and only executed when they differ from the last frame executed, so a screen
// where nothing moves costs no rasterizing at all. Outside a frame every call draws at once.
class RenderDevice {
 public:
  explicit RenderDevice(SDL_Renderer* renderer);
  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  SDL_Renderer* Native() const { return renderer_; }
  uint64_t Serial() const { return serial_; }
  const std::shared_ptr<void>& AliveToken() const { return alive_; }

  // Size of the current output: the bound render target, or the window/surface.
  int OutputWidth() const;
  int OutputHeight() const;

  void Clear(Color color);
  // Corners in order top-left, top-right, bottom-right, bottom-left of the picture. A null
  // texture fills the quad with the tint.
  void DrawQuad(Texture* texture, const QuadCorner corners[4], Color tint);
  void FillRect(Rect rect, Color color);
  // Sets every pixel of the rectangle to the colour, alpha included (no blending): clears one
  // part of a target, e.g. one cell of a picture atlas, to transparent.
  void ClearRect(Rect rect, Color color);
  void DrawTexture(Texture* texture, Rect dest, Color tint, Rect uv = {0, 0, 1, 1});

  // Clip rectangles nest: each new one is intersected with the one in force.
  void PushClip(Rect rect);
  void PopClip();

  // Binds a render target (nullptr: back to the screen). The clip stack is kept per binding.
  bool SetTarget(Texture* target);
  Texture* Target() const { return target_; }

  // Pixels of the current output, or of a render target texture. Inside a frame, what was
  // recorded so far is drawn first and the rest of the frame draws at once.
  std::optional<Image> ReadPixels();
  std::optional<Image> ReadTexture(Texture& target);
  // Returns once everything drawn so far has reached the output (as a window's buffer swap
  // waits for it): one pixel is read back. For measuring whole frames.
  bool Finish();

  // A layer: part of a recorded frame kept as a picture of its own, so a panel of many shapes
  // costs one quad a frame while it looks the same. The draws between BeginLayer and EndLayer are
  // recorded as usual; EndLayer then shows them from the layer's picture when it holds them,
  // draws them into it once they stayed the same for two frames (a moving part never pays for
  // both), and else leaves them drawing as they are. The picture is composed with premultiplied
  // alpha, so it looks as the draws would on their own. Draws of render targets (their pictures
  // change unseen), clears and target changes keep a part drawing as it is; so does drawing
  // outside a recorded frame, or a renderer without premultiplied blending.
  struct Layer {
    TexturePtr picture;
    uint64_t lastSum = 0;  // what the draws summed to the last time
    bool unusable = false;
  };
  static constexpr size_t kNoLayer = static_cast<size_t>(-1);
  // Where the layer starts in the recording; kNoLayer outside a recorded frame.
  size_t BeginLayer() const { return recording_ ? commands_.size() : kNoLayer; }
  void EndLayer(size_t begin, Layer& layer);
  // Layer pictures drawn anew since the device was made, and draws before a kept layer left
  // out or cut down for lying under its opaque part (tests).
  long LayerRedraws() const { return layerRedraws_; }
  long HiddenDraws() const { return hiddenDraws_; }

  void BeginFrame();
  // Draws the recorded frame unless it equals the last one drawn (force: draw anyway). True
  // when the output changed.
  bool EndFrame(bool force = false);
  // The next frame is drawn even if it looks the same (the output was lost or resized).
  void ForgetLastFrame() { haveLast_ = false; }
  bool Recording() const { return recording_; }

 private:
  // Stamp: marks the texture as holding the layer sum `sum` once the draws before it ran.
  enum class Op { Clear, Quad, Fill, Clip, Target, ClearRect, Stamp };
  struct Command {
    Op op;
    std::shared_ptr<Texture> texture;  // Quad (may be null: a filled quad), Target and Stamp
    QuadCorner corners[4];
    Color color;
    Rect rect;  // Fill, ClearRect; Clip (w < 0: no clip)
    uint64_t sum = 0;  // Stamp
  };

  void ApplyClip();
  // The Clip command's rectangle for the clip in force.
  Rect ClipInForce() const;
  // The largest axis-aligned opaque rectangle the commands from `begin` on draw, whole pixels;
  // w = 0 when there is none.
  Rect OpaquePart(size_t begin) const;
  // What the commands before `end` draw on the output under `cover` (opaque, whole pixels)
  // cannot show: draws wholly under it are left out, large ones only draw around it.
  void HideUnder(Rect cover, size_t end);
  // Records inside a frame, executes outside one.
  void Submit(Command command);
  void Record(Command command);
  void Execute(const Command& command);
  void ExecuteRecorded();
  // Draws what was recorded and leaves the rest of the frame drawing at once.
  void Flush();
  void Mix(const void* data, size_t size);
  // `hash` with the command added: what it draws and with which picture version.
  static uint64_t Sum(const Command& command, uint64_t hash);

  SDL_Renderer* renderer_;
  uint64_t serial_;
  std::shared_ptr<void> alive_;
  Texture* target_ = nullptr;
  std::vector<Rect> clips_;
  bool recording_ = false;
  bool flushed_ = false;  // the frame was drawn part way by a read-back
  std::vector<Command> commands_;
  uint64_t hash_ = 0;
  uint64_t lastHash_ = 0;
  bool haveLast_ = false;
  Texture* frameTarget_ = nullptr;  // bound when the frame began
  long layerRedraws_ = 0;
  long hiddenDraws_ = 0;
};

}  // namespace engine
