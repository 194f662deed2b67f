// Headless engine fixture shared by the rendering and UI suites.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/headless_backend.h"
#include "engine/image.h"

// A 200x100 headless screen; the camera sees 10 world units of height, so 10 px per unit and
// world (0, 0) lands on pixel (100, 50). Suites that need one renderer set `renderer` in their
// constructor; the rest run on the default (GL where there is GL).
class HeadlessFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>(1.0 / 60.0));
    auto b = std::make_unique<engine::HeadlessBackend>(200, 100, renderer);
    ASSERT_TRUE(b->Ok());
    backend = b.get();
    engine->SetBackend(std::move(b));
    engine::Node* camNode = engine->CreateNode("camera");
    camera = camNode->AddComponent<engine::Camera>();
    camera->orthographicSize = 5.0f;
    camera->backgroundColor = {0, 0, 0, 1};
  }
  void TearDown() override { engine->DestroyAll(); }

  engine::Image Frame() {
    engine->Step(1.0 / 60.0);
    auto img = backend->CaptureFrame(*engine);
    EXPECT_TRUE(img);
    return img ? *img : engine::Image();
  }

  // Every pixel of the rectangle [x0, x1) x [y0, y1) matches pred.
  template <class Pred>
  static bool All(const engine::Image& img, int x0, int y0, int x1, int y1, Pred pred) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (!pred(img.GetPixel(x, y))) return false;
    return true;
  }
  static bool IsRed(engine::Rgba8 p) { return p.r > 200 && p.g < 40 && p.b < 40; }
  static bool IsBlack(engine::Rgba8 p) { return p.r < 20 && p.g < 20 && p.b < 20; }

  engine::RendererKind renderer = engine::RendererKind::Auto;
  std::unique_ptr<engine::Engine> engine;
  engine::HeadlessBackend* backend = nullptr;
  engine::Camera* camera = nullptr;
};
