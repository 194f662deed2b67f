// TextMesh: text placed in the world on a node (speech balloons), drawn among the sprites.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui_text.h"

namespace engine {

// Sizes are world units and the node's full transform applies, so the text turns, scales and
// flips with its balloon. The glyphs are rendered at the size they take on screen, so they stay
// sharp when the camera zooms. `anchor` says which point of the text block sits at the node's
// origin (MiddleCenter: the block is centred on it); it also aligns wrapped lines. Depth order
// is the sprites' (sortingOrder, then z; see SpriteRenderer).
class TextMesh : public Component {
 public:
  std::string text;
  float characterSize = 0.5f;  // height of a line, world units
  Color color{0.0f, 0.0f, 0.0f, 1.0f};
  TextAnchor anchor = TextAnchor::MiddleCenter;
  bool bold = false;
  float wrapWidth = 0.0f;      // world units; 0: one line per line break
  int sortingOrder = 0;
};

}  // namespace engine
