// The avatar customization string ("id*action*b|g*kind:id:colorID*...*ex_expression*") on
// arbitrary text, read into a figure of the shipped model with the shipped items, garments and
// palettes, as the stage reads an avatar's line; what the figure wears then writes out as a
// string that reads back to the same look.
#include "customization/avatar_customizer.h"
#include "customization/avatar_model.h"
#include "customization/colors_manager.h"
#include "customization/customization_string.h"
#include "customization/customizer.h"
#include "economy/items.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "platform/log.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kAssets = std::string(HISTORIAS_ROOT) + "/assets";

// Hands what the reader finds to the figure, as the avatar actor does.
struct Figure : CustomizationTarget {
  AvatarCustomizer* dresser = nullptr;
  int recordId = 0;
  int shown = 0;
  void SetRecordId(int id) override { recordId = id; }
  void ShowExpression(const std::shared_ptr<SOExpData>& e) override { shown += e ? 1 : 0; }
  void PlayAction(const std::shared_ptr<SOActionData>& a) override { shown += a ? 1 : 0; }
  void SetSex(sexs s) override { dresser->data.sex = s; }
  sexs GetSex() const override { return dresser->data.sex; }
  void Dress(const std::vector<std::shared_ptr<CustomizationData>>& items, int colorIndex) override {
    dresser->OnCustomize(dresser->standaloneId, items);
    dresser->OnColorize(dresser->standaloneId, items, colorIndex);
  }
};

struct Harness {
  Harness() {
    platform::Log::SetLevel(platform::LogLevel::Error);
    engine::Resources::Default().SetRoot(kAssets);
    engine::Node* app = engine.CreateNode("app");
    items = app->AddComponent<Items>();
    items->LoadConfigured(kAssets + "/data");
    colors = app->AddComponent<ColorsManager>();
    colors->LoadFolder(kAssets + "/palettes");
    customizer = app->AddComponent<Customizer>();
    customizer->LoadShipped();
    for (sexs sex : {sexs::GIRL, sexs::BOY}) {
      auto model = AvatarModel::Shipped(sex);
      if (!model) std::abort();
      engine::Node* holder = engine.CreateNode("figure");
      model->Instantiate(engine, holder, engine::Resources::Default(), &AvatarModel::ShippedClips());
      auto* dresser = holder->AddComponent<AvatarCustomizer>();
      dresser->standaloneId = 1;
      dresser->colorsManager = colors;
      dresser->data.sex = sex;
      dresser->Init();
      figures.push_back(dresser);
    }
    engine.Step(1.0 / 60.0);
  }
  engine::Engine engine{std::make_unique<engine::ManualClock>(1.0 / 60.0)};
  Items* items = nullptr;
  ColorsManager* colors = nullptr;
  Customizer* customizer = nullptr;
  std::vector<AvatarCustomizer*> figures;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static Harness h;
  if (size > 64 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  const sexs sex = CustomizationString::GetSexByString(text);
  Figure figure;
  figure.dresser = h.figures[sex == sexs::BOY ? 1 : 0];
  figure.dresser->allStyles.clear();
  if (!CustomizationString::Read(text, *h.items, *h.customizer, figure)) return 0;

  // The look as worn, written and read again onto the same figure, must write the same.
  const auto worn = figure.dresser->allStyles;
  const std::string again = CustomizationString::Write(figure.recordId, 0, figure.GetSex(), worn, 0);
  figure.dresser->allStyles.clear();
  if (!CustomizationString::Read(again, *h.items, *h.customizer, figure)) std::abort();
  if (CustomizationString::Write(figure.recordId, 0, figure.GetSex(), figure.dresser->allStyles, 0) != again)
    std::abort();
  return 0;
}
