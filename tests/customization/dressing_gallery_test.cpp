// Filled in with the gallery scene.
