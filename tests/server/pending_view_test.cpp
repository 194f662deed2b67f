// The tree a batch of writes leaves before it is committed, as later writes in the batch see it:
// compared path by path with the same writes applied one after another to a plain JSON tree.
#include "pending_view.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <random>

namespace server {
namespace {

const char* const kKeys[] = {"a", "b", "c"};

// Every path of up to three segments over kKeys, the root included.
std::vector<Path> AllPaths() {
  std::vector<Path> paths{{}};
  for (size_t from = 0, depth = 0; depth < 3; ++depth) {
    size_t to = paths.size();
    for (size_t i = from; i < to; ++i)
      for (const char* key : kKeys) {
        Path p = paths[i];
        p.push_back(key);
        paths.push_back(p);
      }
    from = to;
  }
  return paths;
}

// A normalized value (no nulls, no empty objects) that fits below `depth` segments.
Json RandomValue(std::mt19937& rng, size_t depth) {
  if (depth >= 3 || rng() % 3 == 0) return static_cast<int>(rng() % 100);
  Json obj = Json::object();
  for (const char* key : kKeys)
    if (rng() % 2) obj[key] = RandomValue(rng, depth + 1);
  if (obj.empty()) obj[kKeys[rng() % 3]] = 1;
  return obj;
}

Json At(const Json& tree, const Path& path) {
  const Json* at = &tree;
  for (const auto& key : path) {
    if (!at->is_object() || !at->contains(key)) return nullptr;
    at = &(*at)[key];
  }
  return *at;
}

// What the store does with an update, on a plain tree: replace or delete, then prune.
void Apply(Json& tree, const Update& u) {
  if (u.value.is_null() && At(tree, u.path).is_null()) return;  // nothing there to delete
  std::vector<Json*> chain{&tree};
  for (const auto& key : u.path) {
    Json& at = *chain.back();
    if (!at.is_object()) at = Json::object();
    chain.push_back(&at[key]);
  }
  *chain.back() = u.value;
  for (size_t i = u.path.size(); i-- > 0;) {
    Json& parent = *chain[i];
    const Json& child = parent[u.path[i]];
    if (child.is_null() || (child.is_object() && child.empty())) parent.erase(u.path[i]);
  }
  if (tree.is_object() && tree.empty()) tree = nullptr;
}

TEST(PendingView, AgreesWithTheWritesAppliedInOrder) {
  std::string dir = backend_test::MakeTempDir();
  std::mt19937 rng(12);
  const std::vector<Path> paths = AllPaths();
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Store store;
    std::string error;
    std::filesystem::remove(dir + "/db.sqlite");
    ASSERT_TRUE(store.Open(dir + "/db.sqlite", nullptr, &error)) << error;
    Json tree = RandomValue(rng, 0);
    if (!tree.is_object()) tree = Json{{"a", tree}};
    uint64_t ticket = 0;
    ASSERT_TRUE(store.Commit({Update{{}, tree}}, &ticket, &error)) << error;

    // One to four writes; each sets or deletes a few paths that do not overlap one another.
    std::vector<std::vector<Update>> writes(1 + rng() % 4);
    for (auto& updates : writes) {
      for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) {
        Update u{paths[1 + rng() % (paths.size() - 1)], nullptr};
        bool overlaps = false;
        for (const auto& other : updates) {
          size_t common = std::min(u.path.size(), other.path.size());
          overlaps = overlaps || std::equal(u.path.begin(), u.path.begin() + static_cast<long>(common), other.path.begin());
        }
        if (overlaps) continue;
        if (rng() % 3) u.value = RandomValue(rng, u.path.size());
        updates.push_back(u);
      }
    }
    std::vector<WriteLayer> layers;
    layers.reserve(writes.size());
    for (const auto& updates : writes) layers.emplace_back(updates);

    auto lock = store.ReadLock();
    std::vector<const WriteLayer*> seen;
    for (size_t k = 0; k <= writes.size(); ++k) {
      PendingView view(store, seen);
      for (const auto& path : paths) {
        SCOPED_TRACE("after " + std::to_string(k) + " writes, at " + JoinPath(path));
        Json expected = At(tree, path);
        ASSERT_EQ(view.Get(path), expected) << "tree " << tree.dump();
        Json shape = view.Shape(path);
        ASSERT_EQ(shape.is_object(), expected.is_object()) << "tree " << tree.dump();
        if (!expected.is_object()) {
          ASSERT_EQ(shape, expected) << "tree " << tree.dump();
        }
      }
      if (k == writes.size()) break;
      for (const auto& u : writes[k]) Apply(tree, u);
      seen.push_back(&layers[k]);
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace server
