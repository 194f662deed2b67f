#include "customization/avatar_button.h"

#include "engine/ui_button.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "records/so_data.h"

void AvatarButton::Init(std::function<void(const std::shared_ptr<SOData>&)> picked,
                        const std::shared_ptr<SOAvatarData>& record, bool isAvailable) {
  onPicked = std::move(picked);
  data = record;
  available = isAvailable;
  ShowPicture();
  if (button) button->interactable = available;
}

void AvatarButton::ShowPicture() {
  // The character drawn live where its stand films it, else its still picture.
  const bool isLive = live && data && data->renderTexture;
  if (live) {
    live->texture = isLive ? data->renderTexture : nullptr;
    if (isLive) live->uvRect = data->renderRect;
    live->GetNode()->SetActive(isLive);
  }
  if (image) {
    // The still picture is only loaded when it is what shows.
    image->sprite = !data ? nullptr : isLive ? data->icon : data->LoadIcon();
    image->GetNode()->SetActive(!isLive);
  }
}

void AvatarButton::LateUpdate() {
  if (live && data && live->texture != data->renderTexture) ShowPicture();
}

void AvatarButton::Clicked() {
  if (!available || !data || !onPicked) return;
  onPicked(data);
}
