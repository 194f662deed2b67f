#include "pending_view.h"

#include <algorithm>

namespace server {

namespace {

bool IsPrefix(const Path& prefix, const Path& path) {
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// Sets (or with null, erases) `value` at `rel` inside `base`, pruning what is left empty.
void SetAt(Json& base, const Path& rel, size_t from, const Json& value) {
  if (from == rel.size()) {
    base = value;
    return;
  }
  if (!base.is_object()) {
    if (value.is_null()) return;
    base = Json::object();
  }
  Json& child = base[rel[from]];
  SetAt(child, rel, from + 1, value);
  if (child.is_null() || (child.is_object() && child.empty())) base.erase(rel[from]);
  if (base.empty()) base = nullptr;
}

Json ShapeOf(const Json& value) { return value.is_object() ? ObjectShape() : value; }

}  // namespace

WriteLayer::WriteLayer(const std::vector<Update>& updates) {
  for (const auto& u : updates) byPath_.emplace(u.path, &u.value);
}

const Json* WriteLayer::Covers(const Path& path) const {
  static const Json kAbsent;
  Path prefix;
  for (size_t n = 0; n <= path.size(); ++n) {
    if (n > 0) prefix.push_back(path[n - 1]);
    auto it = byPath_.find(prefix);
    if (it == byPath_.end()) continue;
    const Json* at = it->second;
    for (size_t i = n; i < path.size(); ++i) {
      if (!at->is_object() || !at->contains(path[i])) return &kAbsent;
      at = &(*at)[path[i]];
    }
    return at;
  }
  return nullptr;
}

WriteLayer::Under WriteLayer::Below(const Path& path) const {
  Under found = Under::kNothing;
  for (auto it = byPath_.lower_bound(path); it != byPath_.end() && IsPrefix(path, it->first); ++it) {
    if (!it->second->is_null()) return Under::kWrites;
    found = Under::kDeletes;
  }
  return found;
}

void WriteLayer::ApplyBelow(Json& value, const Path& path) const {
  for (auto it = byPath_.lower_bound(path); it != byPath_.end() && IsPrefix(path, it->first); ++it)
    if (it->first.size() > path.size()) SetAt(value, it->first, path.size(), *it->second);
}

Json PendingView::Get(const Path& path) const {
  // The latest layer that replaced path decides where to start; the ones before it do not count.
  size_t from = layers_.size();
  const Json* covered = nullptr;
  for (; from > 0 && !covered; --from) covered = layers_[from - 1]->Covers(path);
  Json value;
  if (covered) {
    value = *covered;
    ++from;  // the loop stepped past the covering layer
  } else {
    value = store_.GetLocked(path);
  }
  for (size_t k = from; k < layers_.size(); ++k) layers_[k]->ApplyBelow(value, path);
  return value;
}

Json PendingView::Shape(const Path& path) const {
  bool deletesBelow = false;  // by a later layer: what the earlier ones left there may be gone
  for (size_t k = layers_.size(); k-- > 0;) {
    if (const Json* covered = layers_[k]->Covers(path))
      return deletesBelow ? ShapeOf(Get(path)) : ShapeOf(*covered);
    switch (layers_[k]->Below(path)) {
      case WriteLayer::Under::kWrites:
        // Normalized values hold no empty objects: a value written below makes path an object.
        return deletesBelow ? ShapeOf(Get(path)) : ObjectShape();
      case WriteLayer::Under::kDeletes:
        deletesBelow = true;
        break;
      case WriteLayer::Under::kNothing:
        break;
    }
  }
  return deletesBelow ? ShapeOf(Get(path)) : store_.ShapeLocked(path);
}

}  // namespace server
