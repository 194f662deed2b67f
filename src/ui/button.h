// ui::Button: the kit's raised, rounded button (a word, an icon, or both), with its pressed
// look, a touch target of at least the theme's minimum and an interface sound.
#pragma once

#include <string>

#include "engine/handle.h"
#include "engine/ui_button.h"
#include "ui/kit_core.h"

namespace ui {

struct ButtonSpec;

// Answers pointer hits for its button over an area that may be larger than what is drawn.
class HitArea : public engine::Graphic {
 public:
  void Draw(engine::RenderDevice&, float) override {}
};

// Laid out as: the button's node (the size given), a "HitArea" child grown to the minimum
// touch target in screen pixels whatever the canvas scale, the raised "Shadow" and "Face", and
// on the face an optional "Icon" and "Label". Pressed, the face sinks onto its shadow and
// darkens; not interactable, it turns the theme's disabled grey. A tap raises the kit's onSound with `sound` (none by default: most screens' own
// handlers ask for their sound), then onClick.
class Button : public engine::Button {
 public:
  Sound sound = Sound::None;

  void SetTone(Tone tone);
  Tone GetTone() const { return tone_; }
  void SetText(const std::string& text);
  engine::Text* GetLabel() const { return label_.Get(); }
  engine::UIImage* GetIcon() const { return icon_.Get(); }
  engine::UIImage* GetFace() const { return face_.Get(); }
  engine::RectTransform* GetHitArea() const { return hit_.Get(); }
  // Keeps the hit area at the minimum touch target; done every frame, callable at once.
  void FitHitArea();

  void OnPointerClick(const engine::PointerEvent& e) override;

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  friend Button* MakeButton(engine::Node*, const std::string&, const ButtonSpec&);
  void ApplyLook();

  Tone tone_ = Tone::Primary;
  float faceHeight_ = 0.0f;
  bool shownPressed_ = false;
  bool shownInteractable_ = true;
  engine::Ref<engine::UIImage> face_;
  engine::Ref<engine::Text> label_;
  engine::Ref<engine::UIImage> icon_;
  engine::Ref<engine::RectTransform> hit_;
};

// What a button shows and where it goes. Filled field by field or chained:
//   ui::ButtonSpec().Text("¡Listo!").Toned(ui::Tone::Confirm).At({0.5f, 0.0f}, {0, 28})
struct ButtonSpec {
  std::string text;              // may be empty for an icon button
  std::string icon;              // asset path ("icons/home"), may be empty
  bool iconSlot = false;         // an icon place whose picture the caller sets later (GetIcon)
  Tone tone = Tone::Primary;
  engine::Vec2 anchor{0.5f, 0.5f};
  engine::Vec2 size{0, 0};       // 0 height: the theme's button height; 0 width: fits the text
  engine::Vec2 position;
  bool round = false;            // a circle (icon buttons) instead of a pill
  TextRole role = TextRole::Button;
  Sound sound = Sound::None;

  ButtonSpec& Text(std::string t) { text = std::move(t); return *this; }
  ButtonSpec& Icon(std::string path) { icon = std::move(path); return *this; }
  ButtonSpec& EmptyIcon() { iconSlot = true; return *this; }
  ButtonSpec& Toned(Tone t) { tone = t; return *this; }
  ButtonSpec& At(engine::Vec2 a, engine::Vec2 p = {}) { anchor = a; position = p; return *this; }
  ButtonSpec& Sized(engine::Vec2 s) { size = s; return *this; }
  ButtonSpec& Round() { round = true; return *this; }
  ButtonSpec& Role(TextRole r) { role = r; return *this; }
  ButtonSpec& Sounds(Sound s) { sound = s; return *this; }
};

Button* MakeButton(engine::Node* parent, const std::string& name, const ButtonSpec& spec);

// A tap runs `action(*target)` while the target lives; once it is gone the tap does nothing.
template <class T, class F>
void OnClick(engine::Button* button, T* target, F action) {
  engine::Ref<T> ref(target);
  button->onClick.AddListener([ref, action] {
    if (T* t = ref.Get()) action(*t);
  });
}

}  // namespace ui
