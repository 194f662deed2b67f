// AvatarButton: one preset character of the avatar palette, disabled while it stands on the stage.
#pragma once

#include <functional>
#include <memory>

#include "engine/component.h"

namespace engine {
class Button;
class RawImage;
class UIImage;
}  // namespace engine
struct SOData;
struct SOAvatarData;

class AvatarButton : public engine::Component {
 public:
  engine::Button* button = nullptr;   // configured
  engine::UIImage* image = nullptr;   // configured: the character's picture
  engine::RawImage* live = nullptr;   // configured, optional: the character drawn live
  std::shared_ptr<SOAvatarData> data;
  bool available = true;
  // Where a pick goes (the palette).
  std::function<void(const std::shared_ptr<SOData>&)> onPicked;

  void Init(std::function<void(const std::shared_ptr<SOData>&)> picked, const std::shared_ptr<SOAvatarData>& record,
            bool isAvailable);
  void Clicked();

 protected:
  // The live picture follows its record: the stands swap the texture they draw into.
  void LateUpdate() override;

 private:
  void ShowPicture();
};
