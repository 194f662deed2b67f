/*
 * Builds a bar of buttons that keeps one index as chosen, and a small mark that is inactive while
 * its text is empty. A click on a tab runs Select, which recolours the buttons, then plays the
 * sound and raises onChanged. MakeBadge leaves its mark hidden until SetText or SetCount gives it
 * something to show.
 */
#include "ui/tabs.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_layout_group.h"
#include "engine/ui_text.h"
#include "ui/button.h"

namespace ui {

int Tabs::Add(const std::string& text, const std::string& icon, float width) {
  const Theme& theme = Kit::For(GetEngine()).GetTheme();
  ButtonSpec spec;
  spec.text = text;
  spec.icon = icon;
  spec.tone = otherTone;
  spec.anchor = {0.0f, 1.0f};
  spec.round = text.empty();
  // The bar's height is read once, here, so size the bar before adding tabs. With a minimum of 48,
  // a bar 30 high gives a 48 tab and one 88 high gives 88.
  spec.size = {width, std::max(theme.minTouchTarget, GetNode()->GetComponent<engine::RectTransform>()->LocalRect().h)};
  const int index = static_cast<int>(buttons_.size());
  Button* b = MakeButton(GetNode(), "Tab" + std::to_string(index), spec);
  // The listener tests this handle, so a click that comes after the bar is gone does nothing.
  engine::Ref<Tabs> ref(this);
  b->onClick.AddListener([ref, index] {
    if (ref) ref->Select(index);
  });
  buttons_.emplace_back(b);
  // Only the first tab finds -1 here; it is chosen without sound or event.
  if (selected_ < 0) Select(index, false);
  return index;
}

void Tabs::Select(int index, bool notify) {
  if (index < 0 || index >= static_cast<int>(buttons_.size()) || index == selected_) return;
  // Stored before onChanged is raised, so a listener that asks Selected() gets the new index.
  selected_ = index;
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (Button* b = buttons_[i].Get()) b->SetTone(static_cast<int>(i) == index ? chosenTone : otherTone);
  if (!notify) return;
  Kit::For(GetEngine()).PlaySound(sound);
  onChanged.Invoke(index);
}

Button* Tabs::TabButton(int index) const {
  return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[index].Get() : nullptr;
}

Tabs* MakeTabs(engine::Node* parent, const std::string& name) {
  engine::Node* node = Box(parent, name);
  auto* row = node->AddComponent<engine::LayoutGroup>();
  row->kind = engine::LayoutGroup::Kind::Horizontal;
  // Half the theme's gap: 16 gives 8 between tabs.
  row->spacing = {Kit::For(parent->GetEngine()).GetTheme().spacing * 0.5f, 0};
  return node->AddComponent<Tabs>();
}

void Badge::SetText(const std::string& text) {
  if (engine::Text* t = label.Get()) t->text = text;
  GetNode()->SetActive(!text.empty());
}

void Badge::SetCount(int count) { SetText(count <= 0 ? std::string() : count > 99 ? "99+" : std::to_string(count)); }

Badge* MakeBadge(engine::Node* parent, Tone tone, engine::Vec2 anchor, float size) {
  Kit& kit = Kit::For(parent->GetEngine());
  const Theme& theme = kit.GetTheme();
  engine::Node* node = Pinned(parent, "Badge", anchor, {size, size});
  node->GetComponent<engine::RectTransform>()->pivot = {0.5f, 0.5f};
  // Half the side as corner radius makes the square a circle, 22 for a side of 44.
  auto* face = Flat(node, {theme.SwatchFor(tone), size * 0.5f});
  // Lets a tap on the mark reach the control under it.
  face->raycastTarget = false;
  auto* badge = node->AddComponent<Badge>();
  engine::Text* t = Label(node, "", TextRole::Caption);
  t->bold = true;
  t->wrap = false;
  t->color = theme.SwatchFor(tone).text;
  badge->label = t;
  node->SetActive(false);
  return badge;
}

}  // namespace ui
