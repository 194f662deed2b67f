/*
 * Turns drawing calls into SDL renderer calls, at once outside a frame or as a recorded list
 * between BeginFrame and EndFrame. Each recorded command also feeds a running hash, and EndFrame
 * drops the list when that hash equals the last drawn frame's. Textures get their SDL side lazily,
 * when a draw or binding asks for it, and give it up when they meet another device. EndLayer and
 * its helpers rewrite the recorded list before it runs, so they work on commands and not on
 * pixels. A read-back in mid-frame runs the list early, and the rest of that frame draws directly.
 */
#include "engine/render_device.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/log.h"

namespace engine {
namespace {

// Clamping first keeps the cast in range, and the added half rounds to nearest: 0.5 gives 127.5 +
// 0.5 = 128, while 1.0 gives 255.5, cut to 255.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// Both counters start at 1, which leaves 0 free to mean "no device" in nativeDevice_ and "no
// texture" in the hashes.
std::atomic<uint64_t> nextSerial{1};
std::atomic<uint64_t> nextTextureId{1};
std::atomic<long> liveTextures{0};
std::atomic<long> deviceTextures{0};

constexpr uint64_t kHashSeed = 14695981039346656037ull;  // FNV-1a

// Each byte is xored in before the multiply, so order counts: the same draws in another order give
// another sum.
void MixInto(uint64_t& hash, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= p[i];
    hash *= 1099511628211ull;
  }
}

// Destination = source + destination * (1 - source alpha): how a picture of premultiplied
// colours goes over what is behind it.
const SDL_BlendMode kPremultipliedBlend =
    SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                               SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);

}  // namespace

// ---------------------------------------------------------------- Texture

Texture::Texture() : id_(nextTextureId++) { ++liveTextures; }

long Texture::LiveCount() { return liveTextures; }
long Texture::OnDeviceCount() { return deviceTextures; }

// The size is taken before the image is moved from. No device is involved yet; the upload waits
// for Native.
TexturePtr Texture::FromImage(Image image, std::string name) {
  TexturePtr t(new Texture());
  t->width_ = image.Width();
  t->height_ = image.Height();
  t->image_ = std::move(image);
  t->name_ = std::move(name);
  return t;
}

// Negative sizes become 0, and Native returns nullptr for such a target, so it can be neither
// bound nor drawn.
TexturePtr Texture::CreateTarget(int width, int height, std::string name) {
  TexturePtr t(new Texture());
  t->width_ = std::max(width, 0);
  t->height_ = std::max(height, 0);
  t->target_ = true;
  t->name_ = std::move(name);
  return t;
}

Texture::~Texture() {
  Release();
  --liveTextures;
}

// The count goes down even when the device is gone, since the texture no longer exists either way.
// Zeroing layerSum_ keeps EndLayer from taking a later, still blank texture for a finished layer
// picture.
void Texture::Release() {
  if (native_) --deviceTextures;
  if (native_ && !deviceAlive_.expired()) SDL_DestroyTexture(native_);
  native_ = nullptr;
  nativeDevice_ = 0;
  layerSum_ = 0;
  deviceAlive_.reset();
}

void Texture::SetImage(Image image) {
  image_ = std::move(image);
  // Compared with the old size, so this must come before width_ and height_ are set. A picture of
  // the same size keeps its device texture, and Native uploads the new pixels into it.
  if (image_.Width() != width_ || image_.Height() != height_) Release();
  width_ = image_.Width();
  height_ = image_.Height();
}

SDL_Texture* Texture::Native(RenderDevice& device) {
  if (width_ <= 0 || height_ <= 0) return nullptr;
  // A texture made by another device cannot be used here. CPU pixels are simply uploaded again
  // below, but a render target starts over without what was drawn into it.
  if (native_ && (nativeDevice_ != device.Serial() || deviceAlive_.expired())) Release();
  if (target_) {
    if (!native_) {
      native_ = SDL_CreateTexture(device.Native(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width_, height_);
      if (!native_) {
        LogWarning(std::string("render target ") + name_ + " could not be made: " + SDL_GetError());
        return nullptr;
      }
      ++deviceTextures;
      // A layer picture is shown 1:1, texel for pixel; a renderer refusing premultiplied
      // blending leaves it in BLEND, which EndLayer checks for.
      if (!premultiplied_ || SDL_SetTextureBlendMode(native_, kPremultipliedBlend) != 0)
        SDL_SetTextureBlendMode(native_, SDL_BLENDMODE_BLEND);
      if (premultiplied_) SDL_SetTextureScaleMode(native_, SDL_ScaleModeNearest);
      nativeDevice_ = device.Serial();
      deviceAlive_ = device.AliveToken();
    }
    return native_;
  }
  if (!native_) {
    native_ = image_.ToTexture(device.Native());
    if (!native_) return nullptr;
    ++deviceTextures;
    nativeDevice_ = device.Serial();
    deviceAlive_ = device.AliveToken();
    uploadedVersion_ = image_.Version();
  } else if (uploadedVersion_ != image_.Version()) {
    // The pitch is in bytes, four per pixel.
    SDL_UpdateTexture(native_, nullptr, image_.Data(), image_.Width() * 4);
    uploadedVersion_ = image_.Version();
  }
  return native_;
}

// Turns the part into a pixel box with its margin and scans the alpha bytes. For an 8x8 picture
// and uv {0.25, 0, 0.5, 1}, columns 2 to 5 grow to 1 to 6, and the rows stay 0 to 7 because the
// margin is cut at the edges.
bool Texture::OpaqueIn(Rect uv) const {
  if (target_ || image_.Empty()) return false;
  const float w = static_cast<float>(image_.Width()), h = static_cast<float>(image_.Height());
  // A filtered sample reaches half a texel past the part: one texel of margin covers it.
  const int x0 = std::max(0, static_cast<int>(std::floor(uv.x * w)) - 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(uv.y * h)) - 1);
  const int x1 = std::min(image_.Width(), static_cast<int>(std::ceil((uv.x + uv.w) * w)) + 1);
  const int y1 = std::min(image_.Height(), static_cast<int>(std::ceil((uv.y + uv.h) * h)) + 1);
  if (x1 <= x0 || y1 <= y0) return false;
  // The version is part of the key, so answers for older pixels never match and just age out of
  // the list.
  for (const OpaqueAnswer& a : opaque_)
    if (a.version == image_.Version() && a.x0 == x0 && a.y0 == y0 && a.x1 == x1 && a.y1 == y1) return a.opaque;
  bool opaque = true;
  for (int y = y0; y < y1 && opaque; ++y) {
    const uint8_t* row = image_.Data() + (static_cast<size_t>(y) * image_.Width() + x0) * 4;
    for (int x = x0; x < x1; ++x, row += 4)
      if (row[3] != 255) {
        opaque = false;
        break;
      }
  }
  // At most 16 answers are kept. The one added first goes first, however often it was used since.
  if (opaque_.size() >= 16) opaque_.erase(opaque_.begin());
  opaque_.push_back({image_.Version(), x0, y0, x1, y1, opaque});
  return opaque;
}

// ---------------------------------------------------------------- RenderDevice

RenderDevice::RenderDevice(SDL_Renderer* renderer)
    : renderer_(renderer), serial_(nextSerial++), alive_(std::make_shared<int>(0)) {
  // Fills and untextured quads rely on this mode being set, which is why the ClearRect command
  // puts it back after switching blending off.
  if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

RenderDevice::~RenderDevice() {
  // The renderer outlives this object, so it should not be left drawing into a texture. It must
  // therefore still exist here if a target is bound.
  if (renderer_ && target_) SDL_SetRenderTarget(renderer_, nullptr);
}

// Read from target_ and not from SDL: while recording, SetTarget has already changed target_, but
// SDL switches only when the list runs.
int RenderDevice::OutputWidth() const {
  if (target_) return target_->Width();
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int RenderDevice::OutputHeight() const {
  if (target_) return target_->Height();
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void RenderDevice::Mix(const void* data, size_t size) { MixInto(hash_, data, size); }

// Serves both the whole frame's hash and a layer's own sum. Values are first copied into plain
// arrays, so padding bytes in Command never reach the hash. The content stamp counts for quads
// alone, because binding a target does not depend on what it shows.
uint64_t RenderDevice::Sum(const Command& c, uint64_t hash) {
  const uint64_t head[3] = {static_cast<uint64_t>(c.op), c.texture ? c.texture->Id() : 0,
                            c.texture && c.op == Op::Quad ? c.texture->ContentStamp() : 0};
  MixInto(hash, head, sizeof head);
  float f[24];
  for (int i = 0; i < 4; ++i) {
    f[i * 4] = c.corners[i].position.x;
    f[i * 4 + 1] = c.corners[i].position.y;
    f[i * 4 + 2] = c.corners[i].uv.x;
    f[i * 4 + 3] = c.corners[i].uv.y;
  }
  const float rest[8] = {c.color.r, c.color.g, c.color.b, c.color.a, c.rect.x, c.rect.y, c.rect.w, c.rect.h};
  // The 4 corners fill f[0] to f[15], four floats each, and colour and rectangle take the last 8.
  std::copy(rest, rest + 8, f + 16);
  MixInto(hash, f, sizeof f);
  return hash;
}

// The hash is taken first because the command is moved away afterwards.
void RenderDevice::Record(Command c) {
  hash_ = Sum(c, hash_);
  commands_.push_back(std::move(c));
}

void RenderDevice::Execute(const Command& c) {
  switch (c.op) {
    case Op::Clear: {
      const SDL_Color k = ToSdl(c.color);
      SDL_SetRenderDrawColor(renderer_, k.r, k.g, k.b, k.a);
      // Clearing ignores the clip in some renderers and not in others; make it always whole.
      // The clip in force comes back with the Clip command that follows every Clear.
      SDL_RenderSetClipRect(renderer_, nullptr);
      SDL_RenderClear(renderer_);
      break;
    }
    case Op::Quad: {
      // Asked for again although DrawQuad already did: the pixels may have changed between
      // recording and now, and this uploads the latest version.
      SDL_Texture* native = c.texture ? c.texture->Native(*this) : nullptr;
      if (c.texture && !native) return;
      const SDL_Color k = ToSdl(c.color);
      SDL_Vertex v[4];
      for (int i = 0; i < 4; ++i) {
        v[i].position = {c.corners[i].position.x, c.corners[i].position.y};
        v[i].color = k;
        v[i].tex_coord = {c.corners[i].uv.x, c.corners[i].uv.y};
      }
      // Two triangles sharing the diagonal from corner 0 to corner 2.
      static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
      SDL_RenderGeometry(renderer_, native, v, 4, kIndices, 6);
      break;
    }
    case Op::Fill: {
      const SDL_Color k = ToSdl(c.color);
      SDL_SetRenderDrawColor(renderer_, k.r, k.g, k.b, k.a);
      const SDL_FRect r{c.rect.x, c.rect.y, c.rect.w, c.rect.h};
      SDL_RenderFillRectF(renderer_, &r);
      break;
    }
    case Op::ClearRect: {
      const SDL_Color k = ToSdl(c.color);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer_, k.r, k.g, k.b, k.a);
      const SDL_FRect r{c.rect.x, c.rect.y, c.rect.w, c.rect.h};
      SDL_RenderFillRectF(renderer_, &r);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      break;
    }
    case Op::Clip: {
      if (c.rect.w < 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        break;
      }
      // The casts lose nothing, as clip rectangles reach this point already rounded to whole
      // pixels.
      const SDL_Rect r{static_cast<int>(c.rect.x), static_cast<int>(c.rect.y), static_cast<int>(c.rect.w), static_cast<int>(c.rect.h)};
      SDL_RenderSetClipRect(renderer_, &r);
      break;
    }
    case Op::Target: {
      SDL_Texture* native = c.texture ? c.texture->Native(*this) : nullptr;
      if (SDL_SetRenderTarget(renderer_, native) != 0) LogWarning(std::string("cannot bind render target: ") + SDL_GetError());
      break;
    }
    case Op::Stamp:
      if (c.texture) c.texture->layerSum_ = c.sum;
      ++layerRedraws_;
      break;
  }
}

void RenderDevice::Submit(Command c) {
  if (recording_) {
    Record(std::move(c));
    return;
  }
  Execute(c);
  // A draw outside a recorded frame: a target shows something new; the screen no longer
  // holds the last frame.
  if (c.op == Op::Target || c.op == Op::Clip) return;
  // The new stamp changes the sum of the next frame that shows this target. Without it EndFrame
  // could take that frame for unchanged and skip it.
  if (target_)
    target_->drawStamp_++;
  else
    haveLast_ = false;
}

// Clearing the list also drops the references that kept the drawn textures alive.
void RenderDevice::ExecuteRecorded() {
  for (const Command& c : commands_) Execute(c);
  commands_.clear();
}

void RenderDevice::Clear(Color color) {
  if (!renderer_) return;
  Command c{Op::Clear, nullptr, {}, color, {}};
  Submit(std::move(c));
  ApplyClip();
}

void RenderDevice::DrawQuad(Texture* texture, const QuadCorner corners[4], Color tint) {
  if (!renderer_ || tint.a <= 0.0f) return;
  std::shared_ptr<Texture> held;
  if (texture) {
    // Kept alive until the recorded frame is drawn, and uploaded now so a failure skips it.
    held = texture->weak_from_this().lock();
    // A texture not owned by a shared_ptr locks to null here and is not drawn.
    if (!held || !texture->Native(*this)) return;
  }
  Command c{Op::Quad, std::move(held), {}, tint, {}};
  for (int i = 0; i < 4; ++i) c.corners[i] = corners[i];
  Submit(std::move(c));
}

void RenderDevice::FillRect(Rect rect, Color color) {
  if (!renderer_ || color.a <= 0.0f || rect.w <= 0 || rect.h <= 0) return;
  Submit(Command{Op::Fill, nullptr, {}, color, rect});
}

// Unlike FillRect this accepts alpha 0, since writing transparent pixels is a normal use of it.
void RenderDevice::ClearRect(Rect rect, Color color) {
  if (!renderer_ || rect.w <= 0 || rect.h <= 0) return;
  Submit(Command{Op::ClearRect, nullptr, {}, color, rect});
}

void RenderDevice::DrawTexture(Texture* texture, Rect dest, Color tint, Rect uv) {
  const QuadCorner q[4] = {
      {{dest.x, dest.y}, {uv.x, uv.y}},
      {{dest.x + dest.w, dest.y}, {uv.x + uv.w, uv.y}},
      {{dest.x + dest.w, dest.y + dest.h}, {uv.x + uv.w, uv.y + uv.h}},
      {{dest.x, dest.y + dest.h}, {uv.x, uv.y + uv.h}},
  };
  DrawQuad(texture, q, tint);
}

void RenderDevice::PushClip(Rect rect) {
  if (!clips_.empty()) {
    const Rect& o = clips_.back();
    const float x0 = std::max(rect.x, o.x), y0 = std::max(rect.y, o.y);
    const float x1 = std::min(rect.x + rect.w, o.x + o.w), y1 = std::min(rect.y + rect.h, o.y + o.h);
    // Clips that do not overlap give size 0, never a negative one. With {10, 10, 50, 50} in force,
    // pushing {40, 0, 40, 30} leaves {40, 10, 20, 20}.
    rect = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  clips_.push_back(rect);
  ApplyClip();
}

void RenderDevice::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
  ApplyClip();
}

// Rounds outwards so that partly covered edge pixels still draw: x from 10.2 to 19.7 becomes 10 to
// 20. A width of -1 stands for "no clip", which Execute tells apart by its sign.
Rect RenderDevice::ClipInForce() const {
  if (clips_.empty()) return {0, 0, -1, -1};  // no clip
  const Rect& c = clips_.back();
  const float x0 = std::floor(c.x), y0 = std::floor(c.y);
  const float x1 = std::ceil(c.x + c.w), y1 = std::ceil(c.y + c.h);
  // SDL treats an empty clip rectangle as "no clip", so a fully hidden area gets a 1px
  // rectangle outside the output instead.
  const Rect r{x0, y0, x1 - x0, y1 - y0};
  return r.w <= 0 || r.h <= 0 ? Rect{-10, -10, 1, 1} : r;
}

void RenderDevice::ApplyClip() {
  if (!renderer_) return;
  Submit(Command{Op::Clip, nullptr, {}, {}, ClipInForce()});
}

bool RenderDevice::SetTarget(Texture* target) {
  if (!renderer_) return false;
  std::shared_ptr<Texture> held;
  if (target) {
    if (!target->IsTarget()) return false;
    held = target->weak_from_this().lock();
    // Making the device texture before anything changes means a failure leaves the old binding and
    // its clips in place.
    if (!held || !target->Native(*this)) return false;
  }
  if (recording_) {
    // Recorded directly and not through Submit, because outside a frame SDL's result is needed to
    // report a failed binding.
    Record(Command{Op::Target, std::move(held), {}, {}, {}});
  } else if (SDL_SetRenderTarget(renderer_, target ? target->Native(*this) : nullptr) != 0) {
    LogWarning(std::string("cannot bind render target: ") + SDL_GetError());
    return false;
  }
  // A plain pointer: the recorded command holds the texture only until it runs, so the caller
  // keeps the target alive for as long as it is bound.
  target_ = target;
  // Clips pushed under the previous binding are gone, also when that target is bound again later.
  clips_.clear();
  ApplyClip();
  return true;
}

// With recording_ off, later draws of this frame go straight to SDL. flushed_ tells EndFrame that
// the output has already changed.
void RenderDevice::Flush() {
  if (!recording_) return;
  ExecuteRecorded();
  recording_ = false;
  flushed_ = true;
}

bool RenderDevice::Finish() {
  if (!renderer_) return false;
  Flush();
  uint32_t pixel = 0;
  const SDL_Rect one{0, 0, 1, 1};
  return SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4) == 0;
}

std::optional<Image> RenderDevice::ReadPixels() {
  if (!renderer_) return std::nullopt;
  Flush();
  const int w = OutputWidth(), h = OutputHeight();
  if (w <= 0 || h <= 0) return std::nullopt;
  Image image(w, h);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.Data(), w * 4) != 0) {
    LogWarning(std::string("cannot read pixels: ") + SDL_GetError());
    return std::nullopt;
  }
  image.Touch();
  return image;
}

// Flushing first makes SetTarget bind at once instead of recording, so its failure shows here. The
// earlier binding comes back even if reading fails, but with an empty clip stack.
std::optional<Image> RenderDevice::ReadTexture(Texture& target) {
  Flush();
  Texture* previous = target_;
  if (!SetTarget(&target)) return std::nullopt;
  auto image = ReadPixels();
  SetTarget(previous);
  return image;
}

namespace {

// The upright box around the corners' positions, or around their texture coordinates.
Rect Bounds(const QuadCorner q[4], bool uv = false) {
  auto at = [uv](const QuadCorner& c) { return uv ? c.uv : c.position; };
  float x0 = at(q[0]).x, x1 = x0, y0 = at(q[0]).y, y1 = y0;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, at(q[i]).x), x1 = std::max(x1, at(q[i]).x);
    y0 = std::min(y0, at(q[i]).y), y1 = std::max(y1, at(q[i]).y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Rectangles that are apart or only touch give a zero width or height, which callers test for.
Rect Meet(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// A quad whose corners are those of an upright rectangle, in either winding.
bool Upright(const QuadCorner q[4]) {
  auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
  // Either the first edge runs across and the next one down, or the other way round. A quad turned
  // by 45 degrees fits neither.
  const bool a = same(q[0].position.y, q[1].position.y) && same(q[1].position.x, q[2].position.x) &&
                 same(q[2].position.y, q[3].position.y) && same(q[3].position.x, q[0].position.x);
  const bool b = same(q[0].position.x, q[1].position.x) && same(q[1].position.y, q[2].position.y) &&
                 same(q[2].position.x, q[3].position.x) && same(q[3].position.y, q[0].position.y);
  return a || b;
}

}  // namespace

// Sums the layer's commands from a fresh seed, so what was drawn before it does not matter, then
// leaves them alone, replaces them with one quad, or also puts draws into the picture ahead of
// that quad. An empty layer, or one whose frame was flushed meanwhile, returns at once.
void RenderDevice::EndLayer(size_t begin, Layer& layer) {
  if (!recording_ || begin == kNoLayer || begin >= commands_.size() || layer.unusable) return;
  uint64_t sum = kHashSeed;
  bool keepable = true;
  // The bounds start inside out, so a layer with nothing but clips ends with right below left and
  // is left alone.
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (size_t i = begin; i < commands_.size(); ++i) {
    const Command& c = commands_[i];
    sum = Sum(c, sum);
    if (c.op == Op::Quad || c.op == Op::Fill) {
      if (c.texture && c.texture->IsTarget()) keepable = false;
      const Rect r = c.op == Op::Fill ? c.rect : Bounds(c.corners);
      x0 = std::min(x0, r.x), x1 = std::max(x1, r.x + r.w);
      y0 = std::min(y0, r.y), y1 = std::max(y1, r.y + r.h);
    } else if (c.op != Op::Clip) {
      keepable = false;
    }
  }
  // Stored before the early returns below, so the next frame has something to compare with even if
  // this one keeps nothing.
  const uint64_t lastSum = layer.lastSum;
  layer.lastSum = sum;
  // The picture is the output's size and the draws go into it where they stand: moved, the
  // renderer's sampling puts some edges a pixel off. Only their bounds are cleared and shown.
  const float outW = static_cast<float>(OutputWidth()), outH = static_cast<float>(OutputHeight());
  const float left = std::max(0.0f, std::floor(x0)), top = std::max(0.0f, std::floor(y0));
  const float right = std::min(outW, std::ceil(x1)), bottom = std::min(outH, std::ceil(y1));
  if (!keepable || right <= left || bottom <= top) return;
  Texture* picture = layer.picture.get();
  const bool holds = picture && picture->layerSum_ == sum && picture->native_ &&
                     picture->nativeDevice_ == serial_ && !picture->deviceAlive_.expired();
  // With sums A, B, B, B over four executed frames, the first two draw directly, the third draws
  // into the picture and shows it, and the fourth only shows it.
  if (!holds && sum != lastSum) return;  // still changing: drawn as it is
  // Under the picture's opaque part nothing drawn before it shows.
  const size_t count = commands_.size() - begin;
  if (const Rect cover = OpaquePart(begin); cover.w > 0) HideUnder(cover, begin);
  // HideUnder may drop or add commands before the layer but leaves the layer's own at the end, so
  // the start is found by counting back. With 10 commands and begin 6, one dropped draw moves
  // begin to 5.
  begin = commands_.size() - count;

  std::vector<Command> draws;
  if (!holds) {
    if (!picture || picture->Width() != static_cast<int>(outW) || picture->Height() != static_cast<int>(outH)) {
      layer.picture = Texture::CreateTarget(static_cast<int>(outW), static_cast<int>(outH), "layer");
      // Must be set before Native runs, because the blend mode is chosen when the device texture
      // is made.
      layer.picture->premultiplied_ = true;
      picture = layer.picture.get();
    }
    SDL_BlendMode mode = SDL_BLENDMODE_INVALID;
    SDL_Texture* native = picture->Native(*this);
    if (!native || SDL_GetTextureBlendMode(native, &mode) != 0 || mode != kPremultipliedBlend) {
      LogInfo("layers are drawn as they are: this renderer has no premultiplied blending");
      layer.unusable = true;
      layer.picture.reset();
      return;
    }
    picture->layerSum_ = 0;  // until the draws into it have run
    std::shared_ptr<Texture> back = target_ ? target_->weak_from_this().lock() : nullptr;
    // The 7 extra places are for the commands put around the draws: two Targets, two Clips,
    // ClearRect, Stamp and the final quad.
    draws.reserve(commands_.size() - begin + 7);
    draws.push_back(Command{Op::Target, layer.picture, {}, {}, {}});
    draws.push_back(Command{Op::Clip, nullptr, {}, {}, {0, 0, -1, -1}});
    draws.push_back(Command{Op::ClearRect, nullptr, {}, {0, 0, 0, 0}, {left, top, right - left, bottom - top}});
    for (size_t i = begin; i < commands_.size(); ++i) draws.push_back(commands_[i]);
    // The sum is set when the Stamp executes, not here. If EndFrame skips this frame as unchanged,
    // the picture stays unmarked and the next EndLayer prepares it again.
    Command stamp{Op::Stamp, layer.picture, {}, {}, {}};
    stamp.sum = sum;
    draws.push_back(std::move(stamp));
    draws.push_back(Command{Op::Target, std::move(back), {}, {}, {}});
    // The target switches left another clip in SDL, so the current one is set again before the
    // picture is shown.
    draws.push_back(Command{Op::Clip, nullptr, {}, {}, ClipInForce()});
  }
  Command show{Op::Quad, layer.picture, {}, {1, 1, 1, 1}, {}};
  // Position over output size keeps texels on their pixels: on an output 800 wide, left = 200
  // samples from u = 0.25.
  show.corners[0] = {{left, top}, {left / outW, top / outH}};
  show.corners[1] = {{right, top}, {right / outW, top / outH}};
  show.corners[2] = {{right, bottom}, {right / outW, bottom / outH}};
  show.corners[3] = {{left, bottom}, {left / outW, bottom / outH}};
  draws.push_back(std::move(show));
  // hash_ is left as it was. It describes the draws as they were asked for, so swapping in the
  // picture does not by itself make a frame count as changed.
  commands_.erase(commands_.begin() + static_cast<std::ptrdiff_t>(begin), commands_.end());
  for (Command& c : draws) commands_.push_back(std::move(c));
}

// Looks for the best single rectangle and does not join neighbouring ones. A textured quad counts
// only when it is upright, its tint is opaque and the part of the texture it samples is too.
Rect RenderDevice::OpaquePart(size_t begin) const {
  Rect best{}, clip{0, 0, -1, -1};
  for (size_t i = begin; i < commands_.size(); ++i) {
    const Command& c = commands_[i];
    if (c.op == Op::Clip) clip = c.rect;
    Rect r;
    if (c.op == Op::Fill && c.color.a >= 1.0f) {
      r = c.rect;
    } else if (c.op == Op::Quad && c.color.a >= 1.0f && Upright(c.corners) &&
               (!c.texture || c.texture->OpaqueIn(Bounds(c.corners, true)))) {
      r = Bounds(c.corners);
    } else {
      continue;
    }
    if (clip.w >= 0) r = Meet(r, clip);
    // Only pixels the shape covers whole.
    const float x0 = std::ceil(r.x), y0 = std::ceil(r.y);
    // Rounded inwards, unlike a clip: a shape from 10.3 to 20.7 counts as 11 to 20, since its edge
    // pixels may let something through.
    const float x1 = std::floor(r.x + r.w), y1 = std::floor(r.y + r.h);
    if (x1 - x0 <= 0 || y1 - y0 <= 0) continue;
    if ((x1 - x0) * (y1 - y0) > best.w * best.h) best = {x0, y0, x1 - x0, y1 - y0};
  }
  return best;
}

// Replays binding and clip from the start of the frame to know where each earlier draw lands.
// Draws into other targets, or under a clip not yet known, are passed on unchanged, as are clears.
void RenderDevice::HideUnder(Rect cover, size_t end) {
  // Draws this small are left as they are unless wholly hidden: cutting them costs more draws.
  constexpr float kWorthCutting = 4096.0f;
  std::vector<Command> out;
  out.reserve(end + 16);
  Texture* bound = frameTarget_;
  Rect clip{0, 0, -1, -1};
  bool clipKnown = false;
  const float cx1 = cover.x + cover.w, cy1 = cover.y + cover.h;
  for (size_t i = 0; i < end; ++i) {
    Command& c = commands_[i];
    // A new binding makes the tracked clip void until the next Clip command, which SetTarget
    // issues right after it.
    if (c.op == Op::Target) bound = c.texture.get(), clipKnown = false;
    if (c.op == Op::Clip) clip = c.rect, clipKnown = true;
    if (bound != target_ || !clipKnown || (c.op != Op::Quad && c.op != Op::Fill)) {
      out.push_back(std::move(c));
      continue;
    }
    Rect shape = c.op == Op::Fill ? c.rect : Bounds(c.corners);
    if (clip.w >= 0) shape = Meet(shape, clip);
    const Rect hidden = Meet(shape, cover);
    // The test uses the bounding box, so a rotated quad is dropped only when its whole box is
    // covered.
    if (shape.w > 0 && shape.h > 0 && hidden.w >= shape.w && hidden.h >= shape.h) {
      ++hiddenDraws_;
      continue;
    }
    // Cutting needs at least 4096 hidden pixels and a quarter of the shape. A hidden 100x100 part
    // of a 300x300 shape passes the first test but fails the second, as 40000 is below 90000.
    if (hidden.w * hidden.h < kWorthCutting || hidden.w * hidden.h * 4 < shape.w * shape.h) {
      out.push_back(std::move(c));
      continue;
    }
    // The parts of the shape around the cover, whole pixels, each through a clip of its own.
    const float x0 = std::floor(shape.x), y0 = std::floor(shape.y);
    const float x1 = std::ceil(shape.x + shape.w), y1 = std::ceil(shape.y + shape.h);
    const float my0 = std::max(y0, cover.y), my1 = std::min(y1, cy1);
    // Above, below, left and right of the cover, without overlap, so blended draws never hit a
    // pixel twice. A 200x200 shape at the origin under cover {50, 40, 100, 120} gives {0, 0, 200,
    // 40}, {0, 160, 200, 40}, {0, 40, 50, 120} and {150, 40, 50, 120}.
    const Rect parts[4] = {{x0, y0, x1 - x0, cover.y - y0},
                           {x0, cy1, x1 - x0, y1 - cy1},
                           {x0, my0, cover.x - x0, my1 - my0},
                           {cx1, my0, x1 - cx1, my1 - my0}};
    for (const Rect& part : parts) {
      const Rect p = clip.w >= 0 ? Meet(part, clip) : part;
      // Where the cover reaches past the shape, that side has no size left and needs no draw.
      if (p.w <= 0 || p.h <= 0) continue;
      out.push_back(Command{Op::Clip, nullptr, {}, {}, p});
      // The draw is repeated whole and only the clip differs, so positions and texture sampling
      // stay exactly as they were.
      out.push_back(c);
    }
    // Later commands expect the clip that was in force before the cut.
    out.push_back(Command{Op::Clip, nullptr, {}, {}, clip});
    ++hiddenDraws_;
  }
  for (size_t i = end; i < commands_.size(); ++i) out.push_back(std::move(commands_[i]));
  commands_ = std::move(out);
}

void RenderDevice::BeginFrame() {
  if (!renderer_) return;
  Flush();
  recording_ = true;
  flushed_ = false;
  // HideUnder starts from this binding, because a target bound before the frame has no Target
  // command in the list.
  frameTarget_ = target_;
  commands_.clear();
  hash_ = kHashSeed;
  // The frame starts where the last one ended (same output, same binding): part of the sum.
  int size[2] = {0, 0};
  SDL_GetRendererOutputSize(renderer_, &size[0], &size[1]);
  Mix(size, sizeof size);
  const uint64_t bound = target_ ? target_->Id() : 0;
  Mix(&bound, sizeof bound);
}

bool RenderDevice::EndFrame(bool force) {
  if (!recording_) {
    // Never begun, or drawn part way by a read-back: whatever is on screen is new.
    const bool drew = flushed_;
    // What is on screen now matches no stored hash, so the next frame must be drawn even if its
    // sum equals lastHash_.
    if (flushed_) haveLast_ = false;
    flushed_ = false;
    return drew;
  }
  recording_ = false;
  // Equal sums are taken as equal frames; the commands themselves are not compared.
  if (!force && haveLast_ && hash_ == lastHash_) {
    commands_.clear();
    return false;
  }
  ExecuteRecorded();
  lastHash_ = hash_;
  haveLast_ = true;
  return true;
}

}  // namespace engine
