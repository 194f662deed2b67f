/*
 * Registers one scene by its builder and delegates the other's registration.
 */
#include "dev/dev_scenes.h"

#include "dev/art_gallery.h"
#include "dev/demo_scene.h"
#include "engine/scene_manager.h"

void RegisterDevScenes(engine::SceneManager& scenes) {
  scenes.Register("Demo", BuildDemo);
  RegisterArtGalleryScene(scenes);
}
