/*
 * Renders a preset character's icon from a camera after an avatar's look has changed. The event
 * handler only notes the avatar and LateUpdate takes the picture, so several changes before it
 * cost one capture, and the last avatar noted wins. The icon goes to the preset whose itemName
 * matches that of the avatar's record.
 */
#include "editor/capture_avatar_icon.h"

#include "app/data.h"
#include "app/events.h"
#include "economy/items.h"
#include "editor/avatar.h"
#include "engine/camera.h"
#include "engine/node.h"
#include "engine/scene_renderer.h"
#include "platform/log.h"
#include "records/so_data.h"

namespace {

std::shared_ptr<SOAvatarData> PresetNamed(const std::string& name) {
  Data* app = Data::Instance();
  if (!app || !app->items || name.empty()) return nullptr;
  for (const auto& preset : app->items->avatars)
    if (preset && preset->itemName == name) return preset;
  return nullptr;
}

}  // namespace

void CaptureAvatarIcon::Start() {
  if (!cam) cam = GetComponent<engine::Camera>();
  Events::OnUpdateAvatarIcon.Add(this, &CaptureAvatarIcon::OnUpdateAvatarIcon);
  subscribed_ = true;
}

void CaptureAvatarIcon::OnDestroy() {
  if (subscribed_) Events::OnUpdateAvatarIcon.Remove(this, &CaptureAvatarIcon::OnUpdateAvatarIcon);
  subscribed_ = false;
}

void CaptureAvatarIcon::OnUpdateAvatarIcon(Avatar* avatar) {
  if (!avatar || !avatar->data) return;
  // While no filmed avatar is set, a change is taken from any avatar that has a record.
  if (Avatar* f = filmed.Get(); f && f->Id() != avatar->Id()) return;
  changed_ = avatar;
}

void CaptureAvatarIcon::LateUpdate() {
  Avatar* avatar = changed_.Get();
  // Cleared before the checks below, so a change that cannot be filmed now is dropped, not tried
  // again on later frames.
  changed_.Reset();
  if (!avatar || !avatar->data) return;
  const std::shared_ptr<SOAvatarData> preset = PresetNamed(avatar->data->itemName);
  if (!preset) return;  // not a preset character: no icon
  if (!cam || !cam->GetNode()->ActiveInHierarchy()) return;  // not filming now
  auto shot = engine::SceneRenderer::RenderCameraToImage(GetEngine(), *cam, kWidth, kHeight);
  if (!shot) {
    platform::Log::Warning("CaptureAvatarIcon: the camera could not be captured");
    return;
  }
  // An icon has no transparency (RGB): what the camera did not cover shows its background.
  uint8_t* px = shot->Data();
  // Each pixel is four bytes with alpha last, so the loop sets bytes 3, 7, 11 and so on.
  for (size_t i = 3; i < shot->ByteSize(); i += 4) px[i] = 255;
  shot->Touch();
  preset->icon = engine::Texture::FromImage(std::move(*shot), "avatar_icon_" + preset->itemName);
  ++captures_;
}
