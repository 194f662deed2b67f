// Resources: pictures and data files loaded by path from the assets folder, cached and shared.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image.h"
#include "engine/render_device.h"

namespace engine {

// Paths are relative to the assets root and may leave out the extension ("objects/cat" finds
// objects/cat.svg, .png, .jpg or .jpeg, in that order). Paths arrive inside other users' films,
// so anything that could leave the root (absolute, "..", a NUL byte, a backslash) is refused.
// A missing or refused picture is an empty (null) picture plus one log line per path, never
// an error: the caller simply shows nothing.
class Resources {
 public:
  explicit Resources(std::string root = {});

  // The app's shared instance, rooted where the app was told (--assets); before that, at the
  // source tree's assets folder.
  static Resources& Default();

  const std::string& Root() const { return root_; }
  void SetRoot(std::string root);

  static bool IsSafePath(std::string_view path);
  // Whether a "/"-separated path has a ".." step: the one rule for everything that must stay
  // inside a folder (the assets, the asset packs).
  static bool HasParentStep(std::string_view path);
  // The file a path names, or nothing when it is refused or absent.
  std::optional<std::string> Resolve(std::string_view path) const;

  // The picture at its natural size (SVG at the size it declares). Cached by path.
  TexturePtr LoadTexture(std::string_view path);
  // SVG rasterized once per requested size (0 for one side keeps the aspect ratio); raster
  // pictures come at their own size whatever is asked, the renderer scales them.
  TexturePtr LoadTexture(std::string_view path, int width, int height);
  // CPU pixels of a picture (not cached: callers usually edit them).
  std::optional<Image> LoadImage(std::string_view path, int width = 0, int height = 0);
  // Raw bytes of any file under the root (clips, palettes, lists).
  std::optional<std::vector<uint8_t>> ReadFile(std::string_view path) const;
  std::optional<std::string> ReadText(std::string_view path) const;

  // How many times an SVG was rasterized (the cache makes repeats free).
  int RasterizeCount() const { return rasterizeCount_; }
  // Whether a picture of this path, at any size, is decoded and cached.
  bool Holds(std::string_view path) const;
  void ClearCache();

 private:
  std::optional<Image> Decode(const std::string& file, int width, int height, std::string* error);
  void LogMissingOnce(std::string_view path, const std::string& why);

  std::string root_;
  std::map<std::string, TexturePtr, std::less<>> cache_;
  std::set<std::string, std::less<>> reported_;
  int rasterizeCount_ = 0;
};

}  // namespace engine
