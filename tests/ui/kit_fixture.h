// Headless engine with one canvas whose units are screen pixels, for driving kit controls.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/headless_backend.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/ui_canvas.h"
#include "ui/kit.h"

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(1280, 720); }
  void TearDown() override { engine->DestroyAll(); }

  // A screen of w x h pixels; the canvas is designed at 1280 x 720 and follows the width.
  void Start(int w, int h) {
    if (engine) engine->DestroyAll();
    engine::Resources::Default().SetRoot(std::string(HISTORIAS_ROOT) + "/assets");
    engine = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>(1.0 / 60.0));
    auto b = std::make_unique<engine::HeadlessBackend>(w, h);
    backend = b.get();
    engine->SetBackend(std::move(b));
    auto* cam = engine->CreateNode("camera")->AddComponent<engine::Camera>();
    cam->isMain = true;
    cam->backgroundColor = ui::Hex(0x8fcdf2);
    canvas = engine->CreateNode("canvas");
    auto* c = canvas->AddComponent<engine::Canvas>();
    c->matchWidthOrHeight = 0.0f;
    engine->Step(0.0);
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->Step(1.0 / 60.0);
  }
  void Tap(engine::Vec2 p) {
    engine->GetInput().InjectMouseDown(p);
    Step();
    engine->GetInput().InjectMouseUp(p);
    Step();
  }
  void Key(int32_t key) {
    engine->GetInput().InjectKey(key, true);
    Step();
    engine->GetInput().InjectKey(key, false);
    Step();
  }
  // Middle of a node on the screen, pixels.
  static engine::Vec2 Centre(engine::Node* n) {
    const engine::Rect r = n->GetComponent<engine::RectTransform>()->ScreenRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  }
  engine::Image Frame() {
    Step();
    auto img = backend->CaptureFrame(*engine);
    EXPECT_TRUE(img);
    return img ? *img : engine::Image();
  }

  std::unique_ptr<engine::Engine> engine;
  engine::HeadlessBackend* backend = nullptr;
  engine::Node* canvas = nullptr;
};
