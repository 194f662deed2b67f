// The menus' overlays every scene carries: the simple popup and the parental gate.
#pragma once

namespace engine {
class Engine;
class Node;
}  // namespace engine
class ParentalGate;
class UISimplePopup;

// Builds both under the scene's overlay canvas (the gate above the popup's message, so the
// popup it raises shows once the gate has closed).
void BuildMenuOverlays(engine::Engine& engine, engine::Node& overlays);

UISimplePopup* BuildSimplePopup(engine::Node& overlays);
ParentalGate* BuildParentalGate(engine::Node& overlays);
