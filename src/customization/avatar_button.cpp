#include "customization/avatar_button.h"

#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "records/so_data.h"

void AvatarButton::Init(std::function<void(const std::shared_ptr<SOData>&)> picked,
                        const std::shared_ptr<SOAvatarData>& record, bool isAvailable) {
  onPicked = std::move(picked);
  data = record;
  available = isAvailable;
  if (image && data) image->sprite = data->icon;
  if (button) button->interactable = available;
}

void AvatarButton::Clicked() {
  if (!available || !data || !onPicked) return;
  onPicked(data);
}
