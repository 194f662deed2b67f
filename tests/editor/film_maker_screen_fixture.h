// Test fixture: the film maker's whole screen around the stage (palettes, menus, edit group),
// with the shipped catalogue's props and backgrounds.
#pragma once

#include <vector>

#include "app/ui_manager.h"
#include "editor/film_maker_scene.h"
#include "editor/palettes.h"
#include "stage_fixture.h"

namespace stage_test {

class FilmMakerScreenTest : public StageTest {
 protected:
  Scenario* BuildScene() override {
    items->AddShippedItems(Assets() + "/data/catalogue.json");
    return FilmMakerScene::Build(Eng());
  }
  // The item buttons a palette shows now, in order.
  template <class B>
  std::vector<B*> Buttons(UIPalette* palette) {
    std::vector<B*> out;
    for (engine::Node* n : palette->container->Children())
      if (auto* b = n->GetComponent<B>()) out.push_back(b);
    return out;
  }
};

}  // namespace stage_test
