// AvatarModel: a girl or boy body read from its model file, built into a node tree on demand.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation_clip.h"
#include "engine/engine.h"
#include "engine/math.h"
#include "records/customization_data.h"

namespace engine {
class Resources;
}

// The animation clips of the avatars: "body/<file>" for every clip under anim/body/ and
// "head/<file>" under anim/head/, which is how actions and expressions name them.
struct AvatarClips {
  std::map<std::string, std::shared_ptr<const engine::AnimationClip>> body;
  std::map<std::string, std::shared_ptr<const engine::AnimationClip>> head;

  // Reads <assets>/anim/body and <assets>/anim/head; a clip that does not load is skipped with
  // a log line (and reported in `errors` when given).
  static AvatarClips LoadFolder(const std::string& assetsRoot, std::vector<std::string>* errors = nullptr);
};

// Model units are the pixels of the pieces as drawn: about 880 from the soles to the top of the
// hair, origin between the soles, y up. Whoever shows the figure scales its parent node.
class AvatarModel {
 public:
  struct NodeSpec {
    std::string name;
    engine::Vec2 position;
    float rotation = 0.0f;
    engine::Vec2 scale{1.0f, 1.0f};
    bool hasSprite = false;       // a sprite layer, possibly empty until dressed
    std::string sprite;           // resource path without extension; empty for none
    engine::Vec2 pivot{0.5f, 0.5f};
    engine::Vec2 size;
    engine::Color color;
    int order = 0;                // draw order over the whole figure, higher is later
    std::vector<NodeSpec> children;
  };

  // Sprite layers are drawn in `order` by a tiny depth step each, so a figure never needs a
  // sorting order of its own and two figures still sort by their own depth on the stage: a
  // whole figure spans less than 0.01 of depth (orders stay below 100).
  static constexpr float kOrderDepth = 1e-4f;

  std::string name;
  sexs sex = sexs::GIRL;
  std::vector<std::string> defaultStyle;  // "kind:id:colour", as in the customization string
  NodeSpec root;

  static std::shared_ptr<const AvatarModel> FromJsonText(std::string_view text, std::string& error);
  static std::shared_ptr<const AvatarModel> Load(const std::string& file, std::string& error);
  // The shipped model of that sex ("models/boy.json" for BOY, "models/girl.json" otherwise)
  // under the default resources' root, read once per root; null (logged) when it cannot be read.
  static std::shared_ptr<const AvatarModel> Shipped(sexs sex);
  // The shipped clips, read once per root.
  static const AvatarClips& ShippedClips();

  // Builds the figure under `parent`: sprite renderers with the pictures from `resources`, an
  // Animator on the root with the body clips (plus "idle", "walk" and "run") and one on the
  // node named "head" with the head clips (plus "idle"). Returns the root.
  engine::Node* Instantiate(engine::Engine& engine, engine::Node* parent, engine::Resources& resources,
                            const AvatarClips* clips = nullptr) const;
  // A template for the avatar actor: the shipped model of that sex with the shipped clips.
  static engine::NodeBuilder Template(sexs sex);

  // The default style list, one entry per "kind:id:colour" (colour-only kinds get the kind as
  // their palette); malformed entries are skipped.
  std::vector<CustomizationData> DefaultStyles() const;

  // Every node name of the tree, for checking what clips may address.
  std::vector<std::string> NodePaths() const;  // "body/torso/head" style, relative to the root
};
