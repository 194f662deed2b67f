/*
 * Turns a picture file into a texture, answering null with a log line when the file is absent or
 * its decoded image is empty.
 */
#include "backend/texture_utils.h"

#include <filesystem>
#include <system_error>

#include "engine/image.h"
#include "platform/log.h"

engine::TexturePtr TextureUtils::LoadLocal(const std::string& path) {
  std::error_code ec;
  // Passing `ec` makes a failing status check count as no file instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) {
    platform::Log::Info("FILE NOT FOUND AT: " + path);
    return nullptr;
  }
  std::string error;
  auto image = engine::Image::DecodeFile(path, &error);
  if (!image || image->Empty()) {
    platform::Log::Warning("TextureUtils: " + path + " is not a readable picture (" + error + ")");
    return nullptr;
  }
  return engine::Texture::FromImage(std::move(*image), path);
}

engine::TexturePtr TextureUtils::LoadLocal(const std::string& path, const engine::TexturePtr&) {
  return LoadLocal(path);
}
