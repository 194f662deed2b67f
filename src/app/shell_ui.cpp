/*
 * Builds the pieces the shell's screens are put together from. The builders create a node, add its
 * component, fill in the fields and hand back what the caller may still adjust, except Backdrop,
 * which returns nothing. They keep no state, and RoundButton builds its caption through Label.
 */
#include "app/shell_ui.h"

#include "engine/camera.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "ui/kit_core.h"

namespace shell_ui {

engine::Text* Label(engine::Node* parent, const std::string& text, int size, engine::Color color,
                    engine::TextAnchor alignment) {
  engine::Node* n = ui::Box(parent, "Label");
  auto* t = n->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = alignment;
  // Text that took raycasts would catch taps meant for what lies under it, such as the button
  // RoundButton puts it on.
  t->raycastTarget = false;
  return t;
}

engine::Button* RoundButton(engine::Node* parent, const std::string& name, const std::string& text,
                            engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 position, engine::Color color) {
  engine::Node* n = ui::Pinned(parent, name, anchor, size, position);
  n->AddComponent<engine::UIImage>()->color = color;
  auto* b = n->AddComponent<engine::Button>();
  Label(n, text, 32, kWhite);
  return b;
}

engine::Camera* SkyCamera(engine::Engine& engine) {
  auto* cam = engine.CreateNode("Main Camera")->AddComponent<engine::Camera>();
  cam->isMain = true;
  cam->backgroundColor = kSky;
  return cam;
}

engine::Node* ScreenCanvas(engine::Engine& engine, const std::string& name, int order) {
  engine::Node* n = engine.CreateNode(name);
  n->AddComponent<engine::Canvas>()->sortingOrder = order;
  return n;
}

void Backdrop(engine::Node* canvas, const char* picture) {
  engine::Node* n = ui::Box(canvas, "Backdrop");
  auto* image = n->AddComponent<engine::UIImage>();
  image->SetSpritePathToFit(picture);
  image->raycastTarget = false;
  // The colour is set only without a sprite, because on a loaded picture it would act as a tint.
  if (!image->sprite) image->color = kSky;
}

}  // namespace shell_ui
