// The tree as the writes of a batch leave it before they are committed: what the rules and
// server values of each later write in the batch must see.
#pragma once

#include "rules/rules.h"
#include "store.h"

#include <map>
#include <vector>

namespace server {

// One write's updates by path, so that the paths rules ask about find them in log time and a
// multi-path PATCH of thousands of children stays linear.
class WriteLayer {
 public:
  // The updates must not overlap (as in one write) and must outlive the layer.
  explicit WriteLayer(const std::vector<Update>& updates);
  // When this write replaced path or one of its ancestors: the value it left at path (null
  // when none); otherwise nullptr.
  const Json* Covers(const Path& path) const;
  enum class Under { kNothing, kDeletes, kWrites };
  // What this write does strictly below path, when it does not cover path.
  Under Below(const Path& path) const;
  // Applies this write's updates strictly below path to `value`, the value at path.
  void ApplyBelow(Json& value, const Path& path) const;

 private:
  std::map<Path, const Json*> byPath_;
};

// The stored tree with layers applied in order, the later over the earlier; built only for the
// paths asked about. Call with the store's lock held.
class PendingView : public rules::DataSource {
 public:
  PendingView(const Store& store, std::vector<const WriteLayer*> layers)
      : store_(store), layers_(std::move(layers)) {}
  Json Get(const Path& path) const override;
  // Most tests of a node are for presence, and a large profile must not be copied for them.
  Json Shape(const Path& path) const override;

 private:
  const Store& store_;
  std::vector<const WriteLayer*> layers_;
};

}  // namespace server
