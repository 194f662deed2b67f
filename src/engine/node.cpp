/*
 * Keeps the scene tree: each node owns its children and components and holds a plain pointer to
 * its parent. World position, rotation and scale are worked out on demand by climbing Parent(),
 * which hides the engine's world root, while activity and ancestry checks follow parent_ and so
 * include that root. A change of activity or parent ends by refreshing the enabled state of the
 * components in the moved or switched subtree. Destroying a node marks its subtree dead, detaches
 * it and hands it to the engine before its components are killed.
 */
#include "engine/node.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

Node::Node(Engine* engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Node::~Node() {
  // Components before children, the reverse of how a subtree is usually built.
  components_.clear();
  children_.clear();
}

// One inactive ancestor is enough to make the node inactive, whatever its own flag says.
bool Node::ActiveInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->activeSelf_) return false;
  return IsAlive();
}

void Node::SetActive(bool active) {
  if (activeSelf_ == active || !IsAlive()) return;
  activeSelf_ = active;
  RefreshSubtreeEnabledState();
}

void Node::RefreshSubtreeEnabledState() {
  std::vector<Node*> subtree;
  CollectSubtree(subtree);
  // Both the node list and each component list are copies, so a refresh that adds or moves nodes
  // does not upset these loops.
  for (Node* n : subtree) {
    for (Component* c : n->Components()) c->RefreshEnabledState();
  }
}

void Node::CollectSubtree(std::vector<Node*>& out) {
  out.push_back(this);
  for (auto& child : children_) child->CollectSubtree(out);
}

Affine2 Node::LocalMatrix() const {
  return Affine2::TRS(localPosition_.xy(), localRotation_, localScale_);
}

Affine2 Node::WorldMatrix() const {
  Affine2 m = LocalMatrix();
  // Each parent's matrix goes on the left, so a point passes through the local map first and the
  // outermost parent last.
  for (const Node* p = Parent(); p; p = p->Parent()) m = p->LocalMatrix() * m;
  return m;
}

Vec3 Node::Position() const {
  const Node* p = Parent();
  if (!p) return localPosition_;
  float z = localPosition_.z;
  for (const Node* q = p; q; q = q->Parent()) z += q->localPosition_.z;
  // The parent's matrix is used, not this node's own, because a node's rotation and scale turn and
  // stretch its contents without moving its origin.
  const Vec2 xy = p->WorldMatrix().Apply(localPosition_.xy());
  return {xy.x, xy.y, z};
}

void Node::SetPosition(Vec3 world) {
  const Node* p = Parent();
  if (!p) {
    localPosition_ = world;
    return;
  }
  const Vec2 xy = p->InverseTransformPoint(world.xy());
  // Depth only adds up, so the parent's total is subtracted: world z 5 under a parent at z 2
  // stores local z 3.
  localPosition_ = {xy.x, xy.y, world.z - p->Position().z};
}

void Node::SetPosition(Vec2 world) {
  const Node* p = Parent();
  const Vec2 xy = p ? p->InverseTransformPoint(world) : world;
  localPosition_.x = xy.x;
  localPosition_.y = xy.y;
}

float Node::Rotation() const {
  float r = localRotation_;
  for (const Node* p = Parent(); p; p = p->Parent()) r += p->localRotation_;
  return r;
}

void Node::SetRotation(float worldDegrees) {
  const Node* p = Parent();
  localRotation_ = worldDegrees - (p ? p->Rotation() : 0.0f);
}

Vec2 Node::LossyScale() const {
  Vec2 s = localScale_;
  for (const Node* p = Parent(); p; p = p->Parent()) s = {s.x * p->localScale_.x, s.y * p->localScale_.y};
  return s;
}

Vec2 Node::TransformPoint(Vec2 local) const { return WorldMatrix().Apply(local); }

Vec2 Node::InverseTransformPoint(Vec2 world) const {
  Affine2 inv;
  if (!WorldMatrix().TryInverse(inv)) return {};
  return inv.Apply(world);
}

Node* Node::Parent() const {
  if (!parent_ || parent_ == engine_->WorldRoot()) return nullptr;
  return parent_;
}

bool Node::IsChildOf(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
  if (!IsAlive()) return;
  Node* target = parent ? parent : engine_->WorldRoot();
  if (parent && !parent->IsAlive()) {
    LogWarning("SetParent: the new parent of '" + name_ + "' is destroyed; ignored");
    return;
  }
  // IsChildOf also counts the node itself, so this rejects parenting a node to itself as well as
  // to a descendant. Either would make a loop that the upward walks never leave.
  if (target->IsChildOf(this)) {
    LogWarning("SetParent: '" + name_ + "' cannot become a child of its own subtree; ignored");
    return;
  }
  if (!parent_) return;  // the world root itself
  if (parent_ == target) return;  // same parent: keeps its place among the siblings
  // These must be read before the move, since they are derived from the old parent chain.
  const Vec3 worldPos = Position();
  const float worldRot = Rotation();
  const Vec2 worldScale = LossyScale();
  auto owned = parent_->DetachChild(this);
  if (!owned) return;
  parent_ = target;
  target->children_.push_back(std::move(owned));
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const Node* p = Parent();
    const Vec2 ps = p ? p->LossyScale() : Vec2{1.0f, 1.0f};
    // Dividing by the parent's scale cancels it: world scale 3 under a parent scaled by 2 becomes
    // local 1.5. A zero parent scale cannot be cancelled, so the world value is stored as it is.
    localScale_ = {ps.x != 0.0f ? worldScale.x / ps.x : worldScale.x, ps.y != 0.0f ? worldScale.y / ps.y : worldScale.y};
  }
  RefreshSubtreeEnabledState();
}

std::unique_ptr<Node> Node::DetachChild(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  // Ownership is taken out of the slot first; erasing it while it still held the node would delete
  // the node.
  std::unique_ptr<Node> owned = std::move(*it);
  children_.erase(it);
  return owned;
}

std::unique_ptr<Component> Node::DetachComponent(Component* component) {
  auto it = std::find_if(components_.begin(), components_.end(), [&](const auto& c) { return c.get() == component; });
  if (it == components_.end()) return nullptr;
  std::unique_ptr<Component> owned = std::move(*it);
  components_.erase(it);
  return owned;
}

Node* Node::GetChild(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }

std::vector<Node*> Node::Children() const {
  std::vector<Node*> out;
  out.reserve(children_.size());
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}

int Node::SiblingIndex() const {
  if (!parent_) return 0;
  const auto& sib = parent_->children_;
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return static_cast<int>(i);
  return 0;
}

void Node::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  const int from = SiblingIndex();
  // The upper bound is at least 0 because the list contains this node.
  const int to = std::clamp(index, 0, static_cast<int>(sib.size()) - 1);
  if (from == to) return;
  std::unique_ptr<Node> owned = std::move(sib[from]);
  sib.erase(sib.begin() + from);
  // The target is the index after removal, so it needs no shift: moving A from 0 to 2 in A, B, C
  // leaves B, C, and inserting at 2 gives B, C, A.
  sib.insert(sib.begin() + to, std::move(owned));
}

void Node::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}

Node* Node::CreateChild(std::string name) { return engine_->CreateNode(std::move(name), this); }

Node* Node::Find(std::string_view path) const {
  const Node* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Leading, trailing and doubled slashes are skipped, so "/body//arm_l" finds the same node as
    // "body/arm_l". A path with no names at all leaves current unchanged and returns null at the
    // end.
    if (part.empty()) continue;
    const Node* next = nullptr;
    for (const auto& c : current->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    current = next;
  }
  return current == this ? nullptr : const_cast<Node*>(current);
}

Node* Node::FindRecursive(std::string_view name) const {
  // A child's whole subtree is searched before its next sibling, so a deep match under the first
  // child wins over a direct second child.
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (Node* found = c->FindRecursive(name)) return found;
  }
  return nullptr;
}

std::string Node::Path() const {
  std::string path = name_;
  for (const Node* p = Parent(); p; p = p->Parent()) path = p->name_ + "/" + path;
  return path;
}

std::vector<Component*> Node::Components() const {
  std::vector<Component*> out;
  out.reserve(components_.size());
  for (const auto& c : components_)
    if (c->IsAlive()) out.push_back(c.get());
  return out;
}

// The component is stored and linked to its node before Awake runs, so Awake can already find it
// and its siblings through the node. Life is checked again after each call that may destroy it,
// and Start is queued even if the node is inactive.
void Node::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->node_ = this;
  components_.push_back(std::move(component));
  if (!IsAlive()) {
    // Added to a node already destroyed: it never lives, and goes when the node goes.
    c->MarkDead();
    return;
  }
  c->Awake();
  if (!c->IsAlive()) return;  // destroyed itself in Awake
  c->RefreshEnabledState();
  if (c->IsAlive()) engine_->QueueStart(c);
}

void Node::Destroy() {
  // A repeated call does nothing, and the world root, having no parent, cannot be destroyed this
  // way.
  if (!IsAlive() || !parent_) return;
  std::vector<Node*> subtree;
  CollectSubtree(subtree);
  // Living components are gathered while the subtree is still intact, because the handlers run by
  // Kill may change it.
  std::vector<Component*> components;
  for (Node* n : subtree) {
    for (const auto& c : n->components_)
      if (c->IsAlive()) components.push_back(c.get());
  }
  // Dead first, all of it, so handlers that run below find none of it alive.
  for (Node* n : subtree) n->MarkDead();
  auto owned = parent_->DetachChild(this);
  parent_ = nullptr;  // the old parent may be freed first; a dead node has none
  if (owned) engine_->Bury(std::move(owned));
  // Kill comes last, when the tree no longer lists the subtree and the engine holds it, so these
  // pointers do not depend on the old parent.
  for (Component* c : components) c->Kill();
}

}  // namespace engine
