/*
 * Builds a scrolling tray and manages the rows inside it. The content node's children are the only
 * record of the rows; no separate list is kept. AddRow makes a row from the template without
 * arranging it, so Relayout has to follow once the rows are in place.
 */
#include "ui/scroll_list.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_scroll_view.h"
#include "ui/kit_core.h"

namespace ui {

// Returns null when there is no template, the content is gone or the template itself gives null.
engine::Node* ScrollList::AddRow() {
  engine::RectTransform* c = content.Get();
  if (!rowTemplate || !c) return nullptr;
  engine::Node* row = rowTemplate(c->GetNode());
  // A template may build its row elsewhere; it still ends up under the content, where the other
  // methods look.
  if (row && row->Parent() != c->GetNode()) row->SetParent(c->GetNode(), false);
  return row;
}

void ScrollList::Clear() {
  if (engine::RectTransform* c = content.Get())
    for (engine::Node* row : c->GetNode()->Children()) row->Destroy();
}

std::vector<engine::Node*> ScrollList::Rows() const {
  engine::RectTransform* c = content.Get();
  return c ? c->GetNode()->Children() : std::vector<engine::Node*>{};
}

size_t ScrollList::RowCount() const {
  engine::RectTransform* c = content.Get();
  return c ? c->GetNode()->ChildCount() : 0;
}

void ScrollList::FitRowWidths() {
  engine::RectTransform* c = content.Get();
  auto* layout = c ? c->GetNode()->GetComponent<engine::LayoutGroup>() : nullptr;
  if (!layout || layout->kind != engine::LayoutGroup::Kind::Vertical) return;
  // Content 600 wide with a padding of 12 on both sides gives rows of 576.
  const float width = c->LocalRect().w - layout->paddingLeft - layout->paddingRight;
  // sizeDelta.x equals the width only for rows whose left and right anchors coincide, as MakeRow's
  // do.
  for (engine::Node* row : c->GetNode()->Children())
    if (auto* rt = row->GetComponent<engine::RectTransform>()) rt->sizeDelta.x = width;
}

// The order matters: widths first, then the layout that places the rows, and the scroll position
// last because it is relative to the content's new size. Movement is stopped so that an earlier
// fling cannot carry the list away from its start.
void ScrollList::Relayout() {
  engine::RectTransform* c = content.Get();
  if (!c) return;
  FitRowWidths();
  if (auto* layout = c->GetNode()->GetComponent<engine::LayoutGroup>()) layout->Rebuild();
  if (engine::ScrollView* view = scrollView.Get()) {
    view->StopMovement();
    view->SetNormalizedPosition({0.0f, 1.0f});
  }
}

engine::Node* MakeRow(engine::Node* content, float height) {
  const Theme& theme = Kit::For(content->GetEngine()).GetTheme();
  // The width of 200 is provisional: in a vertical list FitRowWidths replaces it.
  engine::Node* row = Pinned(content, "Row", {0.0f, 1.0f}, {200, height});
  Flat(row, {theme.field, std::min(theme.cornerRadius, height * 0.5f)});
  return row;
}

ScrollList* MakeScrollList(engine::Node* parent, const std::string& name, const ListSpec& spec,
                           ScrollList::RowTemplate rowTemplate) {
  const Theme& theme = Kit::For(parent->GetEngine()).GetTheme();
  engine::Node* node = Box(parent, name);
  // The tray: the viewport's graphic, so drags on empty space between rows reach the list.
  Flat(node, {theme.field, theme.cornerRadius})->color = {1, 1, 1, 0.55f};
  node->AddComponent<engine::RectMask>();
  const bool sideways = spec.kind == engine::LayoutGroup::Kind::Horizontal;
  // A negative spacing asks for the theme's, while 0 really means no gap.
  const float gap = spec.spacing >= 0 ? spec.spacing : theme.spacing;

  engine::Node* contentNode = node->CreateChild("Content");
  auto* rt = contentNode->AddComponent<engine::RectTransform>();
  // A sideways list holds its content to the left edge at full height so it grows rightwards; the
  // other kinds hold it to the top at full width so it grows downwards.
  if (sideways) {
    rt->anchorMin = {0, 0};
    rt->anchorMax = {0, 1};
    rt->pivot = {0, 0.5f};
  } else {
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
  }
  rt->SetOffsets({0, 0}, {0, 0});
  auto* layout = contentNode->AddComponent<engine::LayoutGroup>();
  layout->kind = spec.kind;
  layout->cellSize = spec.cellSize;
  layout->columns = spec.columns;
  layout->spacing = {gap, gap};
  layout->paddingLeft = layout->paddingRight = layout->paddingTop = layout->paddingBottom = gap;
  // The zero offsets above give the content no length along the scroll axis, so it depends on this
  // fitting to get one.
  layout->fitContent = true;

  auto* view = node->AddComponent<engine::ScrollView>();
  view->content = rt;
  view->horizontal = sideways;
  view->vertical = !sideways;

  auto* list = node->AddComponent<ScrollList>();
  list->content = rt;
  list->scrollView = view;
  list->rowTemplate = std::move(rowTemplate);
  return list;
}

}  // namespace ui
