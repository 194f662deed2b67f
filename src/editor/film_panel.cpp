/*
 * Builds the playback controls that the film maker and the player share, and hands their pointers
 * back to the caller. The logic, FilmMakerUI and its Timeline, sits on the owner node and is
 * linked both ways, while the visible pieces go under the canvas. The timeline receives a marker
 * factory and a container, whose children are spread evenly again every frame, so adding or
 * removing a marker needs no layout call.
 */
#include "editor/film_panel.h"

#include <algorithm>
#include <vector>

#include "editor/film_maker_ui.h"
#include "editor/timeline.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "ui/kit.h"

namespace {

// Markers share the strip's width, so the playhead passes each as its keyframe plays.
class KeyframeStrip : public engine::Component {
 protected:
  void LateUpdate() override {
    const std::vector<engine::Node*> markers = GetNode()->Children();
    // At least 1, so an empty strip never divides by zero. With 4 markers the second spans 0.25 to
    // 0.5 of the width, and the offsets below leave 4 units between neighbours.
    const float n = static_cast<float>(std::max<size_t>(1, markers.size()));
    for (size_t i = 0; i < markers.size(); ++i) {
      auto* rt = markers[i]->GetComponent<engine::RectTransform>();
      if (!rt) continue;
      rt->anchorMin = {static_cast<float>(i) / n, 0.0f};
      rt->anchorMax = {static_cast<float>(i + 1) / n, 1.0f};
      rt->SetOffsets({2, 4}, {-2, -4});
    }
  }
};

constexpr float kPlaySize = 92.0f;

}  // namespace

FilmPanel FilmPanel::Build(engine::Node* canvas, engine::Node* owner, const Layout& layout, bool inGame) {
  FilmPanel out;
  // The film panel's component first: it hears the start-up raises of everything after it.
  out.film = owner->AddComponent<FilmMakerUI>();
  out.film->inGame = inGame;
  out.timeline = owner->AddComponent<Timeline>();
  out.timeline->filmMakerUI = out.film;
  out.film->timeline = out.timeline;
  out.face = ui::Panel(canvas, "FilmPanel", {0.5f, 0}, layout.size, layout.position);
  // The face is the inner node; its parent is the whole panel, which FilmMakerUI shows and hides.
  out.film->panel = out.face->Parent();

  out.play = ui::MakeButton(out.face, "Play", ui::ButtonSpec().Icon("icons/play").Round().Toned(ui::Tone::Confirm)
                                                  .Sized({kPlaySize, kPlaySize}).At({0, 0.5f}, {layout.playX, 0}));
  out.film->playButton = out.play;
  auto* toggle = out.play->GetNode()->AddComponent<PlayButton>();
  // The play picture is the button's own icon and the stop picture is added to the same face;
  // SetButtons shows one at a time and accepts a missing icon.
  toggle->off = out.play->GetIcon() ? out.play->GetIcon()->GetNode() : nullptr;
  toggle->on = ui::Icon(out.play->GetFace()->GetNode(), "icons/stop")->GetNode();
  // The listener holds a handle, not the raw pointer, so a click after the toggle is destroyed
  // does nothing.
  engine::Ref<PlayButton> toggleRef(toggle);
  out.play->onClick.AddListener([toggleRef] {
    if (PlayButton* t = toggleRef.Get()) t->OnClick();
  });

  // The strip with its markers and playhead, the counter above it.
  engine::Node* strip = ui::Pinned(out.face, "Timeline", {0, 0.5f}, {layout.stripWidth, 44}, {layout.stripX, layout.stripY});
  ui::Flat(strip, {ui::Theme::Default().field, 14.0f});
  engine::Node* markers = ui::Box(strip, "Markers");
  markers->AddComponent<KeyframeStrip>();
  out.timeline->container = markers;
  // Must equal the strip's width, over which the markers are spread, or the playhead and the
  // markers drift apart.
  out.timeline->total_x_marker = layout.stripWidth;
  // Makes one marker without a position, since KeyframeStrip sets its anchors. The image ignores
  // raycasts, so a marker does not catch the pointer.
  out.timeline->keyframe = [](engine::Engine&, engine::Node* parent) -> engine::Node* {
    engine::Node* n = ui::Box(parent, "Keyframe");
    auto* image = ui::Flat(n, {ui::Theme::Default().primary, 10.0f});
    image->raycastTarget = false;
    n->AddComponent<KeyFrameUI>()->image = image;
    return n;
  };
  engine::Node* head = ui::Pinned(strip, "Playhead", {0, 0.5f}, {28, 64});
  // Centres the playhead picture on its position, so its middle and not its edge marks the time.
  head->GetComponent<engine::RectTransform>()->pivot = {0.5f, 0.5f};
  auto* headImage = head->AddComponent<engine::UIImage>();
  headImage->SetSpritePath("ui/timeline_playhead");
  headImage->preserveAspect = true;
  headImage->raycastTarget = false;
  out.timeline->keyFrameMarker = head->AddComponent<KeyframeMarker>();
  // Without a counter, `timelineInSceneUI` stays null and FilmMakerUI skips its refreshes.
  if (layout.counter) {
    engine::Node* counterNode = ui::Pinned(out.face, "Counter", {0, 0.5f}, {layout.stripWidth, 40}, {layout.stripX, 38});
    auto* counter = counterNode->AddComponent<TimelineInSceneUI>();
    counter->field = ui::Label(counterNode, "1/1 (24)", ui::TextRole::Body);
    out.film->timelineInSceneUI = counter;
  }
  return out;
}
