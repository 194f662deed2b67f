// Small builders of the shell's own screens (title screens, placeholders, the loading overlay);
// boxes and pins are the UI kit's (ui::Box, ui::Pinned).
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/math.h"
#include "engine/ui_text.h"
#include "ui/theme.h"

namespace engine {
class Button;
class Camera;
}

namespace shell_ui {

constexpr engine::Color kSky{0.56f, 0.80f, 0.95f, 1.0f};
constexpr engine::Color kWhite{1, 1, 1, 1};

// Text filling its parent, in the theme's ink; it never takes taps.
engine::Text* Label(engine::Node* parent, const std::string& text, int size, engine::Color color = ui::Theme::Default().ink,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
engine::Button* RoundButton(engine::Node* parent, const std::string& name, const std::string& text,
                            engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 position, engine::Color color);
// The scene's main camera on the sky colour.
engine::Camera* SkyCamera(engine::Engine& engine);
engine::Node* ScreenCanvas(engine::Engine& engine, const std::string& name, int order = 0);
// A stage backdrop behind a title screen; the sky colour when the picture is missing.
void Backdrop(engine::Node* canvas, const char* picture);

}  // namespace shell_ui
