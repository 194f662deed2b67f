/*
 * Assembles a hidden layer from the kit's backdrop, a spinner that turns itself each update and a
 * message pill.
 */
#include "ui/loading_overlay.h"

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "ui/kit_core.h"

namespace ui {

void Spinner::Update() {
  engine::Node* n = GetNode();
  // Scaled by frame time, so the speed does not depend on the frame rate: 240 degrees per second
  // is 4 degrees in a sixtieth of a second.
  n->SetLocalRotation(n->LocalRotation() - degreesPerSecond * GetEngine().DeltaTime());
}

engine::Node* MakeLoadingOverlay(engine::Node* parent, const std::string& message) {
  const Theme& theme = Kit::For(parent->GetEngine()).GetTheme();
  engine::Node* overlay = Backdrop(parent, "LoadingOverlay");
  engine::Node* spin = Pinned(overlay, "Spinner", {0.5f, 0.5f}, {150, 150});
  auto* picture = spin->AddComponent<engine::UIImage>();
  picture->SetSpritePath("ui/spinner");
  picture->raycastTarget = false;
  // Without the picture, a radius of 75 on a 150 square draws a disc in its place.
  if (!picture->sprite) Kit::For(parent->GetEngine()).Paint(picture, {theme.accent, 75});
  spin->AddComponent<Spinner>();
  engine::Node* pill = Pinned(overlay, "Message", {0.5f, 0.5f}, {520, 84}, {0, -150});
  Flat(pill, {theme.paper, 42})->raycastTarget = false;
  Label(pill, message, TextRole::Heading);
  overlay->SetActive(false);
  return overlay;
}

}  // namespace ui
