// The device film index ("id#speed#name#keyframes|" per film) on arbitrary text: whatever reads
// must write out as an index that reads back to the same films.
#include "film/scenes_data.h"
#include "platform/log.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const bool quiet = (platform::Log::SetLevel(platform::LogLevel::Error), true);
  (void)quiet;
  if (size > 256 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  const auto films = ScenesData::ParseDeviceIndex(text);
  if (films.size() > ScenesData::kDeviceIdCount) std::abort();
  const std::string again = ScenesData::IndexText(films);
  const auto back = ScenesData::ParseDeviceIndex(again);
  if (back.size() != films.size()) std::abort();
  for (size_t i = 0; i < films.size(); ++i) {
    const auto& a = *films[i];
    const auto& b = *back[i];
    if (!ScenesData::IsDeviceFilmId(a.id) || a.id != b.id || a.speed != b.speed || a.name != b.name ||
        a.framecount != b.framecount || a.framecount < 0 || a.framecount > ScenesData::kMaxStoredKeyframes)
      std::abort();
  }
  return 0;
}
