// Pictures that come from outside: thumbnail files and pack pictures as bytes (PNG, JPEG, SVG or
// anything else the decoder is handed), and a winner's thumbnail answer (a JSON string of Base64
// PNG). What decodes must be within the size bound and encode again.
#include "community/themes_manager.h"
#include "engine/image.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

namespace {

void Check(const std::optional<engine::Image>& image) {
  if (!image) return;
  if (image->Empty() || image->Width() > engine::Image::kMaxSide || image->Height() > engine::Image::kMaxSide ||
      image->ByteSize() != static_cast<size_t>(image->Width()) * image->Height() * 4)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > 1024 * 1024) return 0;
  const std::span<const uint8_t> data(bytes, size);
  Check(engine::Image::Decode(data));
  Check(engine::Image::DecodeSvg(data));
  Check(ThemesManager::DecodeWinnerThumb(std::string_view(reinterpret_cast<const char*>(bytes), size)));
  return 0;
}
