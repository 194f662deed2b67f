/*
 * Parses a figure's JSON into a tree of NodeSpec values and builds that tree into engine nodes
 * with sprite layers and animators. Parsing stops at the first structural error and passes its
 * message up, so callers get a whole model or null. Instantiate only reads the spec, so one shared
 * model can build many figures. The shipped models and clips are kept in static variables tied to
 * the resources root, and Template looks them up whenever a figure is built.
 */
#include "customization/avatar_model.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "customization/colors_manager.h"
#include "engine/animator.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/sprite_renderer.h"
#include "platform/data_folder.h"
#include "platform/json.h"
#include "platform/log.h"
#include "records/text.h"

namespace {

using platform::Json;

// An absent key counts as success and leaves `out` alone, so the NodeSpec defaults stand, such as
// a scale of 1, 1. A key that is there must hold exactly two numbers.
bool ReadVec2(const Json& node, std::string_view key, engine::Vec2& out, std::string& error) {
  const Json* v = platform::GetMember(node, key);
  if (!v) return true;
  if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
    error = std::string(key) + " is not [x, y]";
    return false;
  }
  out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
  return true;
}

// Fills `out`, then its children, depth first. On failure `out` is left half filled, so the caller
// must discard it, as FromJsonText does. A child's message is passed up unchanged, so the name in
// it is that of the failing node, not of its parents.
bool ParseNode(const Json& json, AvatarModel::NodeSpec& out, int depth, std::string& error) {
  // Model files are ours, but a deep enough tree would still exhaust the stack.
  if (depth > 64) {
    error = "tree deeper than 64 levels";
    return false;
  }
  if (!json.is_object()) {
    error = "a node is not an object";
    return false;
  }
  out.name = platform::GetString(json, "name");
  if (out.name.empty()) {
    error = "a node has no name";
    return false;
  }
  if (!ReadVec2(json, "position", out.position, error) || !ReadVec2(json, "scale", out.scale, error)) {
    error = out.name + ": " + error;
    return false;
  }
  // Unlike position and scale, a rotation that is not a number is ignored and stays 0.
  if (const Json* r = platform::GetMember(json, "rotation"); r && r->is_number()) out.rotation = r->get<float>();
  out.order = static_cast<int>(platform::GetInt(json, "order", 0));
  // Layer nodes are sprite nodes even while empty: they have a size (and a pivot).
  out.hasSprite = platform::GetMember(json, "size") != nullptr;
  if (out.hasSprite) {
    if (!ReadVec2(json, "size", out.size, error) || !ReadVec2(json, "pivot", out.pivot, error)) {
      error = out.name + ": " + error;
      return false;
    }
    out.sprite = platform::GetString(json, "sprite");
    const std::string color = platform::GetString(json, "color", "#ffffff");
    auto parsed = ColorsManager::ParseHexColor(color);
    if (!parsed) {
      error = out.name + ": colour " + color + " is not #rrggbb";
      return false;
    }
    out.color = *parsed;
  }
  if (const Json* kids = platform::GetMember(json, "children")) {
    if (!kids->is_array()) {
      error = out.name + ": children is not a list";
      return false;
    }
    for (const auto& kid : *kids) {
      AvatarModel::NodeSpec child;
      if (!ParseNode(kid, child, depth + 1, error)) return false;
      out.children.push_back(std::move(child));
    }
  }
  return true;
}

// A node without a sprite sits at its parent's depth and hands that depth on, so `parentDepth` is
// the depth of the nearest layer above, or 0 if there is none.
void BuildNode(const AvatarModel::NodeSpec& spec, engine::Node* node, float parentDepth,
               engine::Resources& resources) {
  node->SetLocalPosition(engine::Vec3(spec.position, 0.0f));
  node->SetLocalRotation(spec.rotation);
  node->SetLocalScale(spec.scale);
  float depth = parentDepth;
  if (spec.hasSprite) {
    // World depth below the root is -order * step, whatever the nesting.
    depth = -static_cast<float>(spec.order) * AvatarModel::kOrderDepth;
    // Local depth is relative to the parent, so the parent's share is taken off: order 12 under a
    // layer of order 10 wants -0.0012, the parent has -0.0010, and the local value is -0.0002.
    node->SetLocalPosition(engine::Vec3(spec.position, depth - parentDepth));
    auto* sr = node->AddComponent<engine::SpriteRenderer>();
    sr->pivot = spec.pivot;
    sr->SetSize(spec.size);
    sr->color = spec.color;
    if (!spec.sprite.empty()) sr->SetSprite(resources.LoadTexture(spec.sprite));
  }
  for (const auto& child : spec.children) BuildNode(child, node->CreateChild(child.name), depth, resources);
}

bool ParseInt(std::string_view text, int32_t& out) { return ParseInteger(text, &out); }

void CollectPaths(const AvatarModel::NodeSpec& spec, const std::string& prefix, std::vector<std::string>& out) {
  for (const auto& child : spec.children) {
    const std::string path = prefix.empty() ? child.name : prefix + "/" + child.name;
    out.push_back(path);
    CollectPaths(child, path, out);
  }
}

void LoadClipFolder(const std::filesystem::path& folder, const std::string& prefix,
                    std::map<std::string, std::shared_ptr<const engine::AnimationClip>>& out,
                    std::vector<std::string>* errors) {
  // Errors go to `ec` instead of being thrown: a folder that cannot be opened adds nothing, and a
  // failed step ends the loop with the clips read so far.
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".json") continue;
    std::string error;
    auto clip = engine::AnimationClip::LoadFromFile(it->path().string(), error);
    // The stem drops the extension, so wave.json read with the prefix "body/" becomes the state
    // "body/wave".
    const std::string state = prefix + it->path().stem().string();
    if (!clip) {
      platform::Log::Warning("AvatarModel: clip " + state + " skipped (" + error + ")");
      if (errors) errors->push_back(state + ": " + error);
      continue;
    }
    out[state] = clip;
  }
}

}  // namespace

AvatarClips AvatarClips::LoadFolder(const std::string& assetsRoot, std::vector<std::string>* errors) {
  AvatarClips clips;
  const std::filesystem::path anim = std::filesystem::path(assetsRoot) / "anim";
  LoadClipFolder(anim / "body", "body/", clips.body, errors);
  LoadClipFolder(anim / "head", "head/", clips.head, errors);
  return clips;
}

std::shared_ptr<const AvatarModel> AvatarModel::FromJsonText(std::string_view text, std::string& error) {
  auto json = platform::ParseJson(text, &error);
  if (!json) return nullptr;
  if (!json->is_object()) {
    error = "not a JSON object";
    return nullptr;
  }
  auto model = std::make_shared<AvatarModel>();
  model->name = platform::GetString(*json, "name");
  const std::string sex = platform::GetString(*json, "sex");
  model->sex = sex == "boy" ? sexs::BOY : sex == "bi" ? sexs::BI : sexs::GIRL;
  if (const Json* styles = platform::GetMember(*json, "defaultStyle"); styles && styles->is_array())
    for (const auto& s : *styles)
      if (s.is_string()) model->defaultStyle.push_back(s.get<std::string>());
  const Json* root = platform::GetMember(*json, "root");
  if (!root) {
    error = "no root node";
    return nullptr;
  }
  if (!ParseNode(*root, model->root, 0, error)) return nullptr;
  return model;
}

std::shared_ptr<const AvatarModel> AvatarModel::Load(const std::string& file, std::string& error) {
  auto text = platform::ReadFile(file, &error);
  if (!text) return nullptr;
  return FromJsonText(*text, error);
}

// Read once per resources root, so a root set after a first early call is still honoured.
std::shared_ptr<const AvatarModel> AvatarModel::Shipped(sexs sex) {
  static std::string roots[2];
  static std::shared_ptr<const AvatarModel> models[2];
  static bool tried[2] = {false, false};
  // BI shares slot 0 with GIRL, so it gets the girl model.
  const int i = sex == sexs::BOY ? 1 : 0;
  const std::string& root = engine::Resources::Default().Root();
  if (!tried[i] || roots[i] != root) {
    // Marked before loading, so a file that fails is tried and logged once, and later calls return
    // null at once until the root changes.
    tried[i] = true;
    roots[i] = root;
    const std::string file = root + (i ? "/models/boy.json" : "/models/girl.json");
    std::string error;
    models[i] = Load(file, error);
    if (!models[i]) platform::Log::Error("AvatarModel: " + file + " not usable (" + error + ")");
  }
  return models[i];
}

const AvatarClips& AvatarModel::ShippedClips() {
  static std::string root;
  static AvatarClips clips;
  static bool loaded = false;
  // Callers hold a reference to the static itself, so a call after the root has changed replaces
  // the contents they see.
  if (!loaded || root != engine::Resources::Default().Root()) {
    loaded = true;
    root = engine::Resources::Default().Root();
    clips = AvatarClips::LoadFolder(root);
  }
  return clips;
}

engine::Node* AvatarModel::Instantiate(engine::Engine& engine, engine::Node* parent,
                                       engine::Resources& resources, const AvatarClips* clips) const {
  engine::Node* top = engine.CreateNode(root.name, parent);
  BuildNode(root, top, 0.0f, resources);
  if (!clips) return top;

  auto* body = top->AddComponent<engine::Animator>();
  for (const auto& [state, clip] : clips->body) body->AddState(state, clip);
  // The plain names are second entries for the same clips: "walk" plays what "body/walk" plays. A
  // clip that was not loaded gets no plain name.
  for (const char* plain : {"idle", "walk", "run"})
    if (auto it = clips->body.find(std::string("body/") + plain); it != clips->body.end())
      body->AddState(plain, it->second);
  if (body->HasState("idle")) body->Play("idle");

  // The head controller is the one on the node named "head"; the last such node wins, as the
  // avatar actor picks the last head animator it finds.
  engine::Node* head = nullptr;
  std::vector<engine::Node*> stack{top};
  while (!stack.empty()) {
    engine::Node* n = stack.back();
    stack.pop_back();
    if (n != top && n->Name() == "head") head = n;
    auto kids = n->Children();
    // Children go on the stack in reverse, so the first child is taken off first and nodes are
    // visited in model order; "last" therefore means last in the file.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  if (head) {
    auto* face = head->AddComponent<engine::Animator>();
    for (const auto& [state, clip] : clips->head) face->AddState(state, clip);
    // The resting face is "head/idle" if there is one, otherwise "head/neutral"; the break keeps
    // the second from replacing the first.
    for (const char* rest : {"head/idle", "head/neutral"})
      if (auto it = clips->head.find(rest); it != clips->head.end()) {
        face->AddState("idle", it->second);
        break;
      }
    if (face->HasState("idle")) face->Play("idle");
  }
  return top;
}

engine::NodeBuilder AvatarModel::Template(sexs sex) {
  // Only the sex is captured; model and clips are looked up at each build, so the root in force at
  // that moment counts. A model that cannot be read still yields a bare named node.
  return [sex](engine::Engine& engine, engine::Node* parent) -> engine::Node* {
    auto model = Shipped(sex);
    if (!model) return engine.CreateNode(sex == sexs::BOY ? "boy" : "girl", parent);
    return model->Instantiate(engine, parent, engine::Resources::Default(), &ShippedClips());
  };
}

std::vector<CustomizationData> AvatarModel::DefaultStyles() const {
  std::vector<CustomizationData> styles;
  for (const auto& entry : defaultStyle) {
    const size_t a = entry.find(':');
    // For "hair:12:3" a is 4 and b is 7, giving the id text "12" and the colour text "3". With no
    // first colon b is npos as well, so the test below covers both cases.
    const size_t b = a == std::string::npos ? a : entry.find(':', a + 1);
    if (b == std::string::npos) continue;
    CustomizationData item;
    item.sex = sex;
    item.cloth = entry.substr(0, a);
    const std::string_view text(entry);
    if (!ParseInt(text.substr(a + 1, b - a - 1), item.id) || !ParseInt(text.substr(b + 1), item.colorID)) continue;
    if (CustomizationData::IsColorOnlyKind(item.cloth)) item.colorPallete = item.cloth;
    CustomizationData::AddOrReplace(styles, item);
  }
  return styles;
}

std::vector<std::string> AvatarModel::NodePaths() const {
  std::vector<std::string> out;
  CollectPaths(root, "", out);
  return out;
}
