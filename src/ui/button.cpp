/*
 * Builds the kit's buttons and keeps their look in step with their state. MakeButton creates the
 * node tree, stores references to its parts in the button and ends with ApplyLook, which paints
 * face and label from the theme. From then on LateUpdate compares the current state with the last
 * one shown and changes the drawing only when they differ, while the hit area is refitted every
 * frame. The part references may be empty, so the methods check them before use.
 */
#include "ui/button.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/text.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"

namespace ui {

void Button::Start() {
  engine::Button::Start();
  FitHitArea();
}

void Button::LateUpdate() {
  engine::Button::LateUpdate();
  FitHitArea();
  if (interactable != shownInteractable_) {
    shownInteractable_ = interactable;
    ApplyLook();
  }
  // A button disabled while held counts as released, so its face comes back up.
  const bool pressed = IsPressed() && interactable;
  if (pressed != shownPressed_) {
    shownPressed_ = pressed;
    // The face sinks onto its shadow, as the art's buttons do when pushed.
    const float drop = Kit::For(GetEngine()).GetTheme().dropDepth;
    // Both offsets shift by `drop` together, so the face moves without changing height: with a
    // drop of 6 the vertical pair goes from (6, 0) to (0, -6).
    if (engine::UIImage* face = face_.Get())
      face->GetNode()->GetComponent<engine::RectTransform>()->SetOffsets({0, pressed ? 0.0f : drop},
                                                                        {0, pressed ? -drop : 0.0f});
  }
}

void Button::FitHitArea() {
  engine::RectTransform* hit = hit_.Get();
  engine::RectTransform* own = GetNode()->GetComponent<engine::RectTransform>();
  if (!hit || !own) return;
  const engine::Canvas* canvas = own->GetCanvas();
  const float scale = canvas ? std::max(canvas->Scale(), 1e-3f) : 1.0f;
  // The minimum is in screen pixels and the layout in canvas units. With a minimum of 48 and a
  // scale of 0.5 that is 96 units, so a 200 by 60 button grows by 18 above and below and not
  // sideways. The floor on `scale` avoids dividing by zero.
  const float minUnits = Kit::For(GetEngine()).GetTheme().minTouchTarget / scale;
  const engine::Rect r = own->LocalRect();
  const float gx = std::max(0.0f, (minUnits - r.w) * 0.5f), gy = std::max(0.0f, (minUnits - r.h) * 0.5f);
  hit->SetOffsets({-gx, -gy}, {gx, gy});
}

void Button::OnPointerClick(const engine::PointerEvent& e) {
  if (!interactable || !IsActiveAndEnabled()) return;
  Kit::For(GetEngine()).PlaySound(sound);
  engine::Button::OnPointerClick(e);
}

void Button::SetTone(Tone tone) {
  tone_ = tone;
  ApplyLook();
}

// Does nothing on a button made without a word, as it has no label. The width was fitted in
// MakeButton and is not fitted again.
void Button::SetText(const std::string& text) {
  if (engine::Text* t = label_.Get()) t->text = text;
}

void Button::ApplyLook() {
  engine::UIImage* face = face_.Get();
  if (!face) return;
  Kit& kit = Kit::For(GetEngine());
  // `tone_` survives being disabled, so a tone set meanwhile shows once the button is interactable
  // again.
  const Swatch& swatch = kit.GetTheme().SwatchFor(interactable ? tone_ : Tone::Disabled);
  // Pills and circles: the radius is half the face's height.
  kit.Paint(face, {swatch, std::max(4.0f, faceHeight_ * 0.5f), true});
  if (engine::Text* t = label_.Get()) t->color = swatch.text;
}

Button* MakeButton(engine::Node* parent, const std::string& name, const ButtonSpec& spec) {
  Kit& kit = Kit::For(parent->GetEngine());
  const Theme& theme = kit.GetTheme();
  engine::Vec2 size = spec.size;
  // Height is settled first because the round and fitted widths are derived from it.
  if (size.y <= 0) size.y = theme.buttonHeight;
  if (spec.round) size.x = size.y - theme.dropDepth;  // the face, above its drop, is a circle
  if (size.x <= 0) {
    // Wide enough for the word and the rounded ends, never narrower than it is tall.
    engine::TextStyle style;
    style.size = theme.SizeFor(spec.role);
    style.bold = theme.BoldFor(spec.role);
    int w = 0, h = 0;
    engine::TextCache::Default().Measure(spec.text, style, &w, &h);
    // With a height of 60 and a word 100 wide this gives 160, or 196 with an icon.
    size.x = std::max(size.y, static_cast<float>(w) + size.y + (spec.icon.empty() && !spec.iconSlot ? 0.0f : size.y * 0.6f));
  }
  engine::Node* node = Pinned(parent, name, spec.anchor, size, spec.position);
  auto* button = node->AddComponent<Button>();
  // Hit area first so the drawn parts stay on top of it; it answers for the button either way.
  engine::Node* hitNode = Box(node, "HitArea");
  hitNode->AddComponent<HitArea>();
  button->hit_ = hitNode->GetComponent<engine::RectTransform>();

  const float faceH = size.y - theme.dropDepth;
  engine::UIImage* face = Raised(node, {theme.SwatchFor(spec.tone), faceH * 0.5f, true});
  button->face_ = face;
  button->targetGraphic = face;
  button->pressedColor = theme.pressedTint;
  button->disabledColor = theme.disabledTint;  // over the disabled swatch
  button->tone_ = spec.tone;
  button->faceHeight_ = faceH;
  button->sound = spec.sound;

  engine::Node* faceNode = face->GetNode();
  if (!spec.icon.empty() || spec.iconSlot) {
    // An icon alone sits in the middle; beside a word it takes the left end.
    const float iconSide = faceH * 0.62f;
    engine::Node* slot = Pinned(faceNode, "IconSlot", {0.5f, 0.5f}, {iconSide, iconSide});
    if (!spec.text.empty()) {
      auto* rt = slot->GetComponent<engine::RectTransform>();
      rt->anchorMin = rt->anchorMax = {0.0f, 0.5f};
      rt->pivot = {0.0f, 0.5f};
      rt->anchoredPosition = {faceH * 0.3f, 0.0f};
    }
    button->icon_ = Icon(slot, spec.icon);
  }
  if (!spec.text.empty()) {
    engine::Node* textBox = Box(faceNode, "Text");
    // On a face 50 high the text starts 45 in beside an icon, 15 without one.
    const float left = spec.icon.empty() && !spec.iconSlot ? faceH * 0.3f : faceH * 0.9f;
    textBox->GetComponent<engine::RectTransform>()->SetOffsets({left, 0}, {-faceH * 0.3f, 0});
    engine::Text* label = Label(textBox, spec.text, spec.role);
    label->wrap = false;
    button->label_ = label;
  }
  // Must come last: it reads the face, label, tone and face height set above.
  button->ApplyLook();
  return button;
}

}  // namespace ui
