/*
 * Registers the scene name "gallery" with a callback that does nothing.
 */
#include "customization/art_gallery.h"

#include "engine/engine.h"

void RegisterArtGalleryScene(engine::Engine& engine) {
  engine.Scenes().Register("gallery", [](engine::Engine&) {});
}
