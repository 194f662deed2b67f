// ArtGallery: the "gallery" scene, both avatar models dressed in several outfits playing each
// action, then the props and the backgrounds, for judging the art without the editor.
#pragma once

namespace engine {
class Engine;
}

// Registers the scene "gallery" with the engine's scene manager.
void RegisterArtGalleryScene(engine::Engine& engine);
