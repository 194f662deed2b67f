// TextureUtils: loading a picture file from the device (local film thumbnails).
#pragma once

#include <string>

#include "engine/render_device.h"

class TextureUtils {
 public:
  TextureUtils() = delete;

  // The PNG or JPEG at `path` as a texture of the file's size; none (and one log line
  // "FILE NOT FOUND AT: " + path) when there is no file, none (logged) when it does not decode.
  static engine::TexturePtr LoadLocal(const std::string& path);
  // The same; the texture argument is not used.
  static engine::TexturePtr LoadLocal(const std::string& path, const engine::TexturePtr& ignored);
};
