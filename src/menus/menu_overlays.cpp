/*
 * Builds the parental gate and the simple popup under a scene's overlay node. Each builder lays
 * out the nodes, hands the component the ones it fills or hides, and returns that component. The
 * texts that change start empty.
 */
#include "menus/menu_overlays.h"

#include "engine/node.h"
#include "engine/ui_image.h"
#include "engine/ui_input_field.h"
#include "engine/ui_text.h"
#include "menus/parental_gate.h"
#include "menus/ui_simple_popup.h"
#include "ui/kit.h"

void BuildMenuOverlays(engine::Engine&, engine::Node& overlays) {
  BuildParentalGate(overlays);
  BuildSimplePopup(overlays);
}

UISimplePopup* BuildSimplePopup(engine::Node& overlays) {
  engine::Node* holder = ui::Box(&overlays, "SimplePopup");
  // Only the message itself takes taps; the screen around it stays usable.
  holder->GetComponent<engine::RectTransform>()->Pin({0.5f, 1.0f}, {820, 230}, {0, -24});
  engine::Node* face = ui::Raised(holder, {ui::Kit::For(overlays.GetEngine()).GetTheme().paper, 28})->GetNode();
  auto* popup = holder->AddComponent<UISimplePopup>();
  // The outermost node is the panel, so switching it off takes the face and both texts with it.
  popup->panel = holder;
  engine::Node* titleBox = ui::Pinned(face, "Title", {0.5f, 1.0f}, {760, 70}, {0, -18});
  popup->title = ui::Label(titleBox, "", ui::TextRole::Heading);
  engine::Node* textBox = ui::Box(face, "Text");
  // Fills the face less its margins. The 90 at the top clears the title, which ends 18 + 70 = 88
  // below the edge.
  textBox->GetComponent<engine::RectTransform>()->SetOffsets({30, 20}, {-30, -90});
  popup->field = ui::Label(textBox, "", ui::TextRole::Body);
  return popup;
}

ParentalGate* BuildParentalGate(engine::Node& overlays) {
  const ui::Theme& theme = ui::Kit::For(overlays.GetEngine()).GetTheme();
  engine::Node* root = ui::Backdrop(&overlays, "ParentalGate");
  auto* gate = root->AddComponent<ParentalGate>();
  // The backdrop itself is the panel, so the screen cover and the question come and go together.
  gate->panel = root;
  engine::Node* panel = ui::Panel(root, "Panel", {0.5f, 0.5f}, {700, 500});
  ui::Label(ui::Pinned(panel, "Who", {0.5f, 1.0f}, {640, 50}, {0, -24}), "Para los grandes", ui::TextRole::Caption);
  gate->texto = ui::Label(ui::Pinned(panel, "Question", {0.5f, 1.0f}, {640, 140}, {0, -70}), "", ui::TextRole::Heading);
  engine::InputField* field = ui::MakeTextField(panel, "Answer", {0.5f, 0.5f}, {300, 90}, "?");
  // Measured from the centre of the 500-high panel, the field spans 245 to 335 from the top, below
  // the question's end at 70 + 140 = 210.
  field->GetNode()->GetComponent<engine::RectTransform>()->anchoredPosition = {0, -40};
  field->characterLimit = 4;
  field->textComponent->alignment = engine::TextAnchor::MiddleCenter;
  // The cast is unchecked and relies on MakeTextField using a Text as placeholder; another kind of
  // graphic there would break it.
  static_cast<engine::Text*>(field->placeholder.Get())->alignment = engine::TextAnchor::MiddleCenter;
  gate->inputField = field;
  // Both buttons hold this handle instead of the pointer, so a tap after the gate is destroyed
  // does nothing.
  engine::Ref<ParentalGate> ref(gate);
  ui::MakeButton(panel, "Ok", ui::ButtonSpec().Text("Listo").Toned(ui::Tone::Confirm).At({0.5f, 0.0f}, {0, theme.padding}))
      ->onClick.AddListener([ref] {
        if (ref) ref->OnClick();
      });
  // Without an adult at hand the gate can be closed: the guarded action simply does not happen.
  ui::MakeButton(panel, "Close", ui::ButtonSpec().Icon("icons/close").Round().Toned(ui::Tone::Danger)
                                     .Sized({0, theme.smallButtonHeight}).At({1.0f, 1.0f}, {12, 12}))
      ->onClick.AddListener([ref] {
        if (ref) ref->SetOff();
      });
  return gate;
}
