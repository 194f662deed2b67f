/*
 * Maps relative asset paths to files under one root folder and hands back shared textures, CPU
 * images or raw bytes. A texture request looks in the cache first, then checks the path, finds the
 * file, decodes it and stores the result under a key made of path and requested size. A file that
 * is missing or cannot be decoded is stored as a null texture, so the disk is not searched again
 * for that key. Images and raw files are read afresh on each call. A new root empties the cache
 * and the set of reported paths, since both describe files under the old one.
 */
#include "engine/resources.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kExtensions[] = {".svg", ".png", ".jpg", ".jpeg"};

// A dot before the last slash belongs to a folder name: "v1.2/cat" has no extension. "cat.v2" has
// one that is not in the list, so Resolve still tries cat.v2.svg and the rest.
bool HasKnownExtension(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
  std::string ext(path.substr(dot));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : kExtensions)
    if (ext == known) return true;
  return false;
}

bool IsSvg(const std::string& file) {
  return file.size() >= 4 && (file.compare(file.size() - 4, 4, ".svg") == 0 || file.compare(file.size() - 4, 4, ".SVG") == 0);
}

bool IsRegularFile(const std::string& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec);
}

}  // namespace

Resources::Resources(std::string root) : root_(std::move(root)) {}

// This file sits at <source root>/src/engine/, so until the app says otherwise (--assets) the
// source tree's assets serve: tests and tools then find pictures without any setup.
namespace {
// Cuts the tail off the compiled-in path: "/x/src/engine/resources.cpp" gives "/x/assets". If
// __FILE__ ends otherwise, the folder is "assets" under the working directory.
std::string SourceTreeAssets() {
  std::string here = __FILE__;
  const std::string tail = "src/engine/resources.cpp";
  if (here.size() < tail.size() || here.compare(here.size() - tail.size(), tail.size(), tail) != 0) return "assets";
  return here.substr(0, here.size() - tail.size()) + "assets";
}
}  // namespace

Resources& Resources::Default() {
  static Resources instance(SourceTreeAssets());
  return instance;
}

void Resources::SetRoot(std::string root) {
  root_ = std::move(root);
  ClearCache();
}

bool Resources::IsSafePath(std::string_view path) {
  if (path.empty()) return false;
  // HasParentStep splits at "/" alone, so a backslash, a separator on Windows, could hide a ".."
  // step from it; a NUL would cut the name short in the file calls.
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) return false;
  if (path.front() == '/' || path.find(':') != std::string_view::npos) return false;
  return !HasParentStep(path);
}

// Compares whole steps: "a/../b" splits into "a", ".." and "b" and is caught, while "a..b" is a
// single step and passes.
bool Resources::HasParentStep(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

std::optional<std::string> Resources::Resolve(std::string_view path) const {
  if (!IsSafePath(path)) return std::nullopt;
  // No slash is added for an empty root: "/objects/cat" would name a file from the top of the file
  // system instead of the working directory.
  const std::string base = (root_.empty() ? std::string() : root_ + "/") + std::string(path);
  if (HasKnownExtension(path)) {
    if (IsRegularFile(base)) return base;
    return std::nullopt;
  }
  for (const char* ext : kExtensions) {
    std::string file = base + ext;
    if (IsRegularFile(file)) return file;
  }
  return std::nullopt;
}

void Resources::LogMissingOnce(std::string_view path, const std::string& why) {
  if (reported_.find(path) != reported_.end()) return;
  reported_.emplace(path);
  LogWarning(why);
}

std::optional<Image> Resources::Decode(const std::string& file, int width, int height, std::string* error) {
  if (!IsSvg(file)) return Image::DecodeFile(file, error);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + file;
    return std::nullopt;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto image = Image::DecodeSvg(bytes, width, height, error);
  if (image) ++rasterizeCount_;
  return image;
}

TexturePtr Resources::LoadTexture(std::string_view path) { return LoadTexture(path, 0, 0); }

TexturePtr Resources::LoadTexture(std::string_view path, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  const std::string key = std::string(path) + '\n' + std::to_string(width) + 'x' + std::to_string(height);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  if (!IsSafePath(path)) {
    LogMissingOnce(path, "picture path refused: " + std::string(path.substr(0, path.find('\0'))));
    return nullptr;
  }
  const auto file = Resolve(path);
  if (!file) {
    LogMissingOnce(path, "picture not found: " + std::string(path));
    // A file added later is found at this size only after ClearCache or SetRoot.
    cache_.emplace(key, nullptr);
    return nullptr;
  }
  // Raster pictures do not depend on the requested size: share one texture for all sizes.
  if (!IsSvg(*file) && (width || height)) {
    // The recursion goes one level deep, as 0x0 fails the test above. Asking for cat.png at 64x64
    // leaves the same texture under its 64x64 and 0x0 keys.
    TexturePtr natural = LoadTexture(path, 0, 0);
    cache_.emplace(key, natural);
    return natural;
  }
  std::string error;
  auto image = Decode(*file, width, height, &error);
  if (!image) {
    LogMissingOnce(path, "picture unreadable: " + std::string(path) + " (" + error + ")");
    cache_.emplace(key, nullptr);
    return nullptr;
  }
  TexturePtr texture = Texture::FromImage(std::move(*image), std::string(path));
  cache_.emplace(key, texture);
  return texture;
}

std::optional<Image> Resources::LoadImage(std::string_view path, int width, int height) {
  const auto file = Resolve(path);
  if (!file) {
    LogMissingOnce(path, "picture not found or refused: " + std::string(path.substr(0, path.find('\0'))));
    return std::nullopt;
  }
  std::string error;
  auto image = Decode(*file, width, height, &error);
  if (!image) LogMissingOnce(path, "picture unreadable: " + std::string(path) + " (" + error + ")");
  return image;
}

// The path must name the file exactly, extension included. Nothing is logged on failure, and an
// empty file gives an empty vector rather than no value.
std::optional<std::vector<uint8_t>> Resources::ReadFile(std::string_view path) const {
  if (!IsSafePath(path)) return std::nullopt;
  const std::string file = (root_.empty() ? std::string() : root_ + "/") + std::string(path);
  if (!IsRegularFile(file)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> Resources::ReadText(std::string_view path) const {
  auto bytes = ReadFile(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool Resources::Holds(std::string_view path) const {
  // Keys are "path\nWxH": the sizes of one path sit together, after the path and its newline.
  const std::string prefix = std::string(path) + '\n';
  for (auto it = cache_.lower_bound(prefix); it != cache_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
    if (it->second) return true;
  return false;
}

// rasterizeCount_ is kept, so it counts over the object's whole life.
void Resources::ClearCache() {
  cache_.clear();
  reported_.clear();
}

}  // namespace engine
