// In-memory JSON tree standing in for the database's stored data in rules tests.
#pragma once

#include "rules/rules.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace rules_test {

// Holds its own copy of the tree and is not changed by a write: With returns a new source, so the
// states before and after a write can be handed to the rules side by side.
class MemorySource : public rules::DataSource {
 public:
  explicit MemorySource(nlohmann::json tree = nullptr) : tree_(std::move(tree)) {}

  // Walks by pointer and copies just the node it ends on. A missing key, a bad index or a scalar
  // in mid-path all give null, the same answer as a stored nothing; an empty path gives the whole
  // tree.
  nlohmann::json Get(const std::vector<std::string>& path) const override {
    const nlohmann::json* node = &tree_;
    for (const auto& key : path) {
      if (node->is_object()) {
        auto it = node->find(key);
        if (it == node->end()) return nullptr;
        node = &*it;
      } else if (node->is_array()) {
        size_t index = 0;
        try {
          index = std::stoul(key);
        } catch (...) {
          return nullptr;
        }
        // Checked first because operator[] on a const array does no bounds check.
        if (index >= node->size()) return nullptr;
        node = &(*node)[index];
      } else {
        return nullptr;
      }
    }
    return *node;
  }

  // The tree after a write of value at path (null deletes), with empty objects pruned as the
  // database does.
  MemorySource With(const std::vector<std::string>& path, const nlohmann::json& value) const {
    nlohmann::json tree = tree_.is_object() ? tree_ : nlohmann::json::object();
    Set(tree, path, 0, value);
    return MemorySource(tree.empty() ? nlohmann::json() : tree);
  }

 private:
  static void Set(nlohmann::json& node, const std::vector<std::string>& path, size_t depth,
                  const nlohmann::json& value) {
    if (depth == path.size()) {
      node = value;
      return;
    }
    // Anything but an object on the way is replaced by an empty one, so that the next key can be
    // added.
    if (!node.is_object()) node = nlohmann::json::object();
    Set(node[path[depth]], path, depth + 1, value);
    // Runs as the recursion unwinds, so removal climbs: deleting a/b when b is the only child also
    // removes a.
    auto& child = node[path[depth]];
    if (child.is_null() || ((child.is_object() || child.is_array()) && child.empty()))
      node.erase(path[depth]);
  }

  nlohmann::json tree_;
};

// Empty pieces are dropped, so a leading slash is harmless and "/" gives an empty path, meaning
// the root.
inline std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

inline rules::Auth SignedIn(const std::string& uid) {
  rules::Auth auth;
  auth.present = true;
  auth.uid = uid;
  auth.token = {{"user_id", uid}, {"sub", uid}, {"email", uid + "@example.com"},
                {"firebase", {{"sign_in_provider", "password"}}}};
  return auth;
}

}  // namespace rules_test
