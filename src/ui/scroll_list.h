// ScrollList: a clipped, draggable list whose rows are all built from one template.
#pragma once

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/ui_layout_group.h"

namespace engine {
class Node;
class RectTransform;
class ScrollView;
}  // namespace engine

namespace ui {

// The template builds one row under the node it is given (the list's content) and returns it;
// Fill clears the list and builds one row per item, then lets `bind` dress each row.
class ScrollList : public engine::Component {
 public:
  using RowTemplate = std::function<engine::Node*(engine::Node* content)>;

  RowTemplate rowTemplate;
  engine::Ref<engine::RectTransform> content;
  engine::Ref<engine::ScrollView> scrollView;

  // One more row at the end; nullptr without a template.
  engine::Node* AddRow();
  void Clear();
  template <class Item, class Bind>
  void Fill(const std::vector<Item>& items, Bind bind) {
    Clear();
    for (size_t i = 0; i < items.size(); ++i)
      if (engine::Node* row = AddRow()) bind(row, items[i], i);
    Relayout();
  }
  std::vector<engine::Node*> Rows() const;
  size_t RowCount() const;
  // Places the rows now (otherwise done before the frame is drawn) and shows the list's start.
  void Relayout();

 protected:
  // Rows of a column list take the list's width (their height is the template's).
  void LateUpdate() override { FitRowWidths(); }

 private:
  void FitRowWidths();
};

struct ListSpec {
  engine::LayoutGroup::Kind kind = engine::LayoutGroup::Kind::Vertical;  // Horizontal scrolls sideways
  engine::Vec2 cellSize{200, 200};  // Grid only
  int columns = 0;                  // Grid only; 0: as many as fit
  float spacing = -1;               // < 0: the theme's
};

// A plain list row (a light rounded strip) of the given height; column lists set its width.
engine::Node* MakeRow(engine::Node* content, float height);

// A list filling `parent` (give the parent the list's size), on a light rounded tray.
ScrollList* MakeScrollList(engine::Node* parent, const std::string& name, const ListSpec& spec,
                           ScrollList::RowTemplate rowTemplate);

}  // namespace ui
