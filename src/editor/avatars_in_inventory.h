// AvatarsInInventory and UIAvatar: the preset characters standing off screen, each filmed by a
// camera of its own into its record's texture, so the avatar palette shows them live.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/render_device.h"

namespace engine {
class Camera;
class Node;
}  // namespace engine
class Avatar;

// One stand: a preset character and the camera that films it.
class UIAvatar : public engine::Component {
 public:
  engine::Ref<Avatar> avatar;       // configured
  engine::Ref<engine::Camera> cam;  // configured
  engine::TexturePtr target;

  // The camera films into `cell` of `texture` (when Draw is called: the frame never draws a
  // stand). The cell is in texture coordinates, 0..1 from the top-left.
  void Init(const engine::TexturePtr& texture, engine::Rect cell = {0.0f, 0.0f, 1.0f, 1.0f});
  // Films the stand into its texture now; false when there is nothing to film or no target.
  bool Draw();
};

// The stands stay out of every other camera's sight (their node is inactive), so they cost
// nothing while the palette is closed. While it is shown, the pictures are drawn again only when
// a character's look changed or the animation has moved on at the pictures' rate. They share
// one texture, a cell each, and all of them are drawn together into the texture the screen is
// not showing, which then takes the other's place: a renderer pays for every target drawn into
// in a frame and waits for the frame that showed it, not for the target's size.
class AvatarsInInventory : public engine::Component {
 public:
  // Configured.
  engine::NodeBuilder avatar_to_instantiate;  // a stand: an avatar carrying a UIAvatar and its camera
  engine::Ref<engine::Node> shownWith;        // the pictures move while this node is shown (the palette)
  float x = 20.0f;                            // spacing of the stands, stage units
  float fps = 12.0f;                          // the pictures' rate
  // One picture, canvas units (3:5, a standing figure): the size the palette shows it, drawn
  // at the screen's own pixels for it, since every pixel more is drawn for all stands each time.
  int width = 60;
  int height = 100;
  int columns = 4;                            // pictures in a row of the shared texture

  std::vector<engine::Ref<UIAvatar>> all;

  // Pictures drawn since the start, and the times they were drawn (tests and benchmarks).
  long Draws() const { return draws_; }
  long Batches() const { return batches_; }

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void Dress(size_t i);
  // The two shared textures at the pixels a picture takes on the screen now; false when they
  // already are.
  bool MakeTextures();
  // Every stand, its animation moved on to `now`, into the hidden texture; then it is shown.
  void DrawAll(double now);

  engine::Ref<engine::Node> stands_;
  engine::TexturePtr textures_[2];
  int cols_ = 1, rows_ = 1;
  int shown_ = 0;                  // the texture the palette shows
  std::vector<std::string> looks_;  // the customization string each stand wears
  double next_ = 0;                // when the pictures are due again
  double animated_ = 0;            // app time the animations have reached
  bool wasShown_ = false;
  bool failed_ = false;
  long draws_ = 0;
  long batches_ = 0;
};
