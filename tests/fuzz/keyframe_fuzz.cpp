// The keyframe text readers on arbitrary text: a whole keyframe ("bgID#line&line"), each of its
// stage-object lines as any record and as an avatar, and the float fields; what reads back must
// write out and read back again the same.
#include "film/scene_data.h"
#include "records/so_data.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > 256 * 1024) return 0;
  std::string text(reinterpret_cast<const char*>(bytes), size);
  SceneData scene;
  if (scene.Deserialize(text)) {
    std::string again = scene.Serialize();
    SceneData copy;
    if (!copy.Deserialize(again) || copy.Serialize() != again) std::abort();
    if (scene.all)
      for (const auto& line : *scene.all) {
        SceneData::KindOf(line);
        SOData record;
        SceneData::SetSOData(line, record);
        SceneData::GetAvatarFromSring(line);
      }
  }
  SOData record;
  SceneData::SetSOData(text, record);
  SceneData::GetAvatarFromSring(text);
  float value = 0;
  if (SceneData::ParseFloat(text, &value)) {
    float back = 0;
    if (!SceneData::ParseFloat(SceneData::FormatFloat(value), &back)) std::abort();
  }
  return 0;
}
