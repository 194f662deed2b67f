/*
 * Films dressed preset avatars into the cells of a shared texture, which their records hand to the
 * palette. Start builds the stands and assigns the cells. While the palette is shown, LateUpdate
 * dresses a stand again when its customization string changed, and calls DrawAll when pictures are
 * due. Two textures alternate: the hidden one is drawn, then becomes the shown one, and the
 * records are pointed at it. Once Start is done the stands are active only while one is being
 * dressed, and DrawAll advances their animators itself.
 */
#include "editor/avatars_in_inventory.h"

#include <algorithm>
#include <cmath>

#include "app/data.h"
#include "customization/customization_string.h"
#include "economy/items.h"
#include "editor/avatar.h"
#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/node.h"
#include "engine/scene_renderer.h"
#include "engine/ui_canvas.h"
#include "platform/log.h"
#include "records/so_data.h"

namespace {

// A palette closed for long resumes where it stopped rather than jumping a whole idle loop on.
constexpr double kLongestStep = 0.25;

Items* AppItems() {
  Data* app = Data::Instance();
  return app ? app->items : nullptr;
}

}  // namespace

void UIAvatar::Init(const engine::TexturePtr& texture, engine::Rect cell) {
  target = texture;
  if (engine::Camera* c = cam.Get()) c->viewport = cell;
}

// Films this one stand by itself; the palette's regular refresh goes through DrawAll, which films
// the stands in a single call.
bool UIAvatar::Draw() {
  Avatar* a = avatar.Get();
  engine::Camera* c = cam.Get();
  if (!a || !c || !target) return false;
  return engine::SceneRenderer::RenderSubtreeToTexture(GetEngine(), *c, *a->GetNode(), *target);
}

void AvatarsInInventory::Start() {
  Items* items = AppItems();
  if (!items || !avatar_to_instantiate) return;
  engine::Node* stands = GetNode()->CreateChild("Stands");
  stands_ = stands;
  const auto presets = items->avatars;
  // Ten presets with columns at 4 give 4 columns and (10 + 3) / 4 = 3 rows. With no presets both
  // come out as 1, so the divisions and texture sizes never meet a zero.
  const int cols = cols_ = std::max(1, std::min(columns, static_cast<int>(presets.size())));
  const int rows = rows_ = std::max(1, static_cast<int>((presets.size() + static_cast<size_t>(cols) - 1) / static_cast<size_t>(cols)));
  MakeTextures();
  for (size_t i = 0; i < presets.size(); ++i) {
    const auto& record = presets[i];
    if (!record) continue;
    engine::Node* node = avatar_to_instantiate(GetEngine(), stands);
    auto* stand = node ? node->GetComponentInChildren<UIAvatar>(true) : nullptr;
    if (!stand) {
      platform::Log::Warning("AvatarsInInventory: the stand template has no camera stand");
      if (node) node->Destroy();
      continue;
    }
    // The new stand is not in the list yet, so with x at 20 the first one stands at 20 and the
    // second at 40.
    node->SetLocalPosition(engine::Vec3(x * static_cast<float>(all.size() + 1), 0.0f, 0.0f));
    const int cell = static_cast<int>(all.size());
    record->renderTexture = textures_[shown_];
    // In a grid of 4 columns and 3 rows, cell 5 is column 1, row 1: its rectangle starts at (0.25,
    // 0.333) and measures 0.25 by 0.333.
    record->renderRect = {static_cast<float>(cell % cols) / static_cast<float>(cols),
                          static_cast<float>(cell / cols) / static_cast<float>(rows), 1.0f / static_cast<float>(cols),
                          1.0f / static_cast<float>(rows)};
    stand->Init(textures_[shown_], record->renderRect);
    all.emplace_back(stand);
    // Dress writes to looks_ at the stand's index, so the entry has to exist before the call.
    looks_.emplace_back();
    Dress(all.size() - 1);
  }
  // Out of every camera's and every hit test's way; the stands are filmed one by one.
  stands->SetActive(false);
}

bool AvatarsInInventory::MakeTextures() {
  float scale = 1.0f;
  if (engine::Node* shown = shownWith.Get())
    if (auto* canvas = shown->GetComponentInParent<engine::Canvas>()) scale = canvas->Scale();
  // At a canvas scale of 1.5 a picture of 60 by 100 takes 90 by 150 pixels, so 4 columns and 3
  // rows need a texture of 360 by 450.
  const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
  if (textures_[0] && textures_[0]->Width() == cols_ * w && textures_[0]->Height() == rows_ * h) return false;
  for (int t = 0; t < 2; ++t)
    textures_[t] = engine::Texture::CreateTarget(cols_ * w, rows_ * h, "preset_avatars_" + std::to_string(t));
  return true;
}

void AvatarsInInventory::Dress(size_t i) {
  Items* items = AppItems();
  Data* app = Data::Instance();
  UIAvatar* stand = all[i].Get();
  Avatar* avatar = stand ? stand->avatar.Get() : nullptr;
  if (!items || !app || !app->customizer || !avatar || i >= items->avatars.size()) return;
  const auto record = items->avatars[i];
  // The dresser finds its layers among the shown parts: the stands show while they dress.
  engine::Node* stands = stands_.Get();
  // The previous state is restored afterwards: during Start the stands are still active and have
  // to stay so until the last one is dressed.
  const bool hidden = stands && !stands->ActiveSelf();
  if (hidden) stands->SetActive(true);
  avatar->Init(record);
  if (record->customizationSerialized.size() > 1)
    CustomizationString::Read(record->customizationSerialized, *items, *app->customizer, *avatar);
  // Reading the string can play an action on the avatar, so idle is started after it.
  if (engine::Animator* body = avatar->GetAnimator(); body && body->HasState("idle")) body->Play("idle");
  if (hidden) stands->SetActive(false);
  // Remembering the string keeps LateUpdate from dressing this stand again on the next frame.
  looks_[i] = record->customizationSerialized;
}

void AvatarsInInventory::DrawAll(double now) {
  // A gap of 0.08 seconds is advanced in full, one of 3 seconds by 0.25 only.
  const double step = std::clamp(now - animated_, 0.0, kLongestStep);
  animated_ = now;
  const engine::TexturePtr& hidden = textures_[1 - shown_];
  std::vector<engine::SceneRenderer::Shot> shots;
  for (const auto& ref : all) {
    UIAvatar* stand = ref.Get();
    Avatar* avatar = stand ? stand->avatar.Get() : nullptr;
    if (!avatar || !stand->cam) continue;
    for (engine::Animator* a : avatar->GetNode()->GetComponentsInChildren<engine::Animator>(true)) a->Advance(step);
    stand->target = hidden;
    shots.push_back({stand->cam.Get(), avatar->GetNode()});
  }
  if (!hidden || !engine::SceneRenderer::RenderSubtreesToTexture(GetEngine(), shots, *hidden)) {
    // No render targets here: the palette keeps the still pictures from its next opening.
    platform::Log::Warning("AvatarsInInventory: the stands cannot be filmed; the palette shows still pictures");
    // Nothing clears this flag, so LateUpdate returns early from now on and the warning is logged
    // once.
    failed_ = true;
    if (Items* items = AppItems())
      for (const auto& record : items->avatars)
        if (record) record->renderTexture.reset();
    return;
  }
  draws_ += static_cast<long>(shots.size());
  ++batches_;
  // Swapped only after the drawing succeeded; until here the records still hold the previous
  // texture.
  shown_ = 1 - shown_;
  if (Items* items = AppItems())
    for (const auto& record : items->avatars)
      if (record && record->renderTexture) record->renderTexture = textures_[shown_];
}

void AvatarsInInventory::LateUpdate() {
  engine::Node* shown = shownWith.Get();
  if (failed_ || !shown || !shown->ActiveInHierarchy()) {
    // Makes the first frame after a reopening count as due, whatever next_ says.
    wasShown_ = false;
    return;
  }
  Items* items = AppItems();
  if (!items) return;
  const double now = GetEngine().Time();
  // At 12 pictures a second the period is about 0.083 seconds. Rates below 1 count as 1, which
  // also rules out a division by zero.
  const double period = 1.0 / std::max(1.0f, fps);
  bool due = !wasShown_ || now >= next_;
  if (!wasShown_) {
    animated_ = now;  // a palette opened again goes on from where it stopped
    next_ = now;
    // The window changed size while the palette was closed: pictures at its new pixels.
    if (MakeTextures())
      for (size_t i = 0; i < all.size() && i < items->avatars.size(); ++i) {
        // The new textures hold no pictures yet, but an opening is always due, so DrawAll follows
        // in this same call.
        if (items->avatars[i] && items->avatars[i]->renderTexture) items->avatars[i]->renderTexture = textures_[shown_];
        if (UIAvatar* stand = all[i].Get()) stand->target = textures_[shown_];
      }
  }
  for (size_t i = 0; i < all.size() && i < items->avatars.size(); ++i)
    if (items->avatars[i] && items->avatars[i]->customizationSerialized != looks_[i]) {
      Dress(i);
      // A changed look is drawn at once instead of waiting for next_.
      due = true;
    }
  wasShown_ = true;
  if (!due) return;
  // With a period of 0.08, pictures due at 10.00 and drawn at 10.01 are next due at 10.08; drawn
  // late at 10.50, they are next due at 10.54.
  DrawAll(now);
  // On the beat of the rate; a late frame does not make the next pictures come in a rush.
  next_ = std::max(next_ + period, now + period * 0.5);
}
