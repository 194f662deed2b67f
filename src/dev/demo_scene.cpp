/*
 * Builds one screen by hand: a canvas, tinted sprites placed in the world, then a title, a name
 * field and a button pinned to the canvas. A camera must already be in the scene once the canvas
 * is made, because its size is set right after. The button's click listener is the only code here
 * that runs later; it reads the field and rewrites the title and the button's own label.
 */
#include "dev/demo_scene.h"

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "engine/ui_input_field.h"
#include "engine/ui_text.h"
#include "ui/kit_core.h"

void BuildDemo(engine::Engine& engine) {
  engine::Node* canvas = ui::MakeScreen(engine, "Canvas");
  engine.FindComponent<engine::Camera>()->orthographicSize = 5.0f;

  struct Prop {
    const char* path;
    engine::Vec2 at;
    // No width is given; it follows from the picture's proportions at this height.
    float height, rotation;
    engine::Color tint;
  };
  const Prop props[] = {
      {"objects/tree", {-6.0f, -1.0f}, 5.0f, 0.0f, {1, 1, 1, 1}},
      {"objects/cat", {-2.5f, -3.5f}, 1.6f, -12.0f, {1, 1, 1, 1}},
      {"objects/ball", {0.5f, -3.2f}, 1.0f, 30.0f, {1.0f, 0.6f, 0.6f, 1}},
      {"objects/bird", {3.5f, 0.5f}, 1.0f, 15.0f, {0.7f, 0.8f, 1.0f, 1}},
      {"objects/sun", {6.5f, 3.5f}, 2.2f, 0.0f, {1, 1, 1, 1}},
  };
  for (const Prop& p : props) {
    engine::Node* n = engine.CreateNode(p.path);
    n->SetLocalPosition(p.at);
    n->SetLocalRotation(p.rotation);
    auto* s = n->AddComponent<engine::SpriteRenderer>();
    s->SetSpritePath(p.path);
    s->color = p.tint;
    // A 200x400 picture at height 5 becomes 2.5 wide. The height test avoids dividing by zero, and
    // a sprite without a texture keeps the size it already had.
    if (const auto& tex = s->Sprite(); tex && tex->Height() > 0)
      s->SetSize({p.height * tex->Width() / tex->Height(), p.height});
  }

  engine::Text* title =
      ui::Label(ui::Pinned(canvas, "Title", {0.5f, 1.0f}, {900, 80}, {0, -20}), "¡Hola! Completá tus datos", ui::TextRole::Heading);

  engine::Node* fieldNode = ui::Pinned(canvas, "NameField", {0.5f, 1.0f}, {480, 64}, {0, -130});
  fieldNode->AddComponent<engine::UIImage>()->color = {1, 1, 1, 0.95f};
  auto* field = fieldNode->AddComponent<engine::InputField>();
  field->characterLimit = 24;
  engine::Text* value = ui::Label(fieldNode, "", ui::TextRole::Body, engine::TextAnchor::MiddleLeft);
  value->GetRectTransform()->SetOffsets({16, 0}, {-16, 0});
  engine::Text* hint = ui::Label(fieldNode, "Tu nombre", ui::TextRole::Body, engine::TextAnchor::MiddleLeft);
  hint->color = ui::Kit::For(engine).GetTheme().inkSoft;
  // Same insets as the typed value, so the hint and the text start at the same place.
  hint->GetRectTransform()->SetOffsets({16, 0}, {-16, 0});
  field->textComponent = value;
  field->placeholder = hint;

  engine::Node* buttonNode = ui::Pinned(canvas, "OkButton", {0.5f, 1.0f}, {220, 72}, {0, -220});
  buttonNode->AddComponent<engine::UIImage>()->color = {0.98f, 0.62f, 0.18f, 1};
  auto* button = buttonNode->AddComponent<engine::Button>();
  engine::Text* buttonLabel = ui::Label(buttonNode, "Listo", ui::TextRole::Button);
  buttonLabel->color = {1, 1, 1, 1};
  // The listener outlives this function, so it captures Refs it can test instead of raw pointers.
  engine::Ref<engine::Text> titleText = title;
  engine::Ref<engine::InputField> fieldRef = field;
  engine::Ref<engine::Text> buttonText = buttonLabel;
  button->onClick.AddListener([titleText, fieldRef, buttonText] {
    if (!titleText || !fieldRef) return;
    const std::string& name = fieldRef->GetText();
    // "Ana" gives "¡Hola, Ana!"; an empty field brings the first title back, though the button
    // still changes to "¡Gracias!".
    titleText->text = name.empty() ? "¡Hola! Completá tus datos" : "¡Hola, " + name + "!";
    if (buttonText) buttonText->text = "¡Gracias!";
  });
}
