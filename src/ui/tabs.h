// Tabs and Badge: a row of tabs with one chosen, and the small round count or mark on a control.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/ui_event.h"
#include "ui/kit_core.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace ui {

class Button;

// Tabs laid side by side from the left of the bar; exactly one is chosen once there is one
// (the first added, until another is picked). Picking the chosen tab again changes nothing.
class Tabs : public engine::Component {
 public:
  Tone chosenTone = Tone::Primary;
  Tone otherTone = Tone::Neutral;
  Sound sound = Sound::Click;  // a tab switch makes this sound (through the kit's hook)
  engine::UIEvent<int> onChanged;

  // A tab with a word, an icon or both; returns its index.
  int Add(const std::string& text, const std::string& icon = "", float width = 0);
  void Select(int index, bool notify = true);
  int Selected() const { return selected_; }
  size_t Count() const { return buttons_.size(); }
  Button* TabButton(int index) const;

 private:
  std::vector<engine::Ref<Button>> buttons_;
  int selected_ = -1;
};

// A bar of tabs filling `parent` (give the parent the bar's size).
Tabs* MakeTabs(engine::Node* parent, const std::string& name);

// A round mark with a number or a short word, pinned by its centre (top-right corner of a
// button by default). SetCount hides it at zero and writes "99+" past 99.
class Badge : public engine::Component {
 public:
  engine::Ref<engine::Text> label;
  void SetText(const std::string& text);
  void SetCount(int count);
};

Badge* MakeBadge(engine::Node* parent, Tone tone = Tone::Danger, engine::Vec2 anchor = {1.0f, 1.0f},
                 float size = 44.0f);

}  // namespace ui
