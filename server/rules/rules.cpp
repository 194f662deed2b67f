// Rules tree of the database: parsing the rules file, cascading reads and writes, validation.
#include "rules/rules.h"

#include "rules/expression.h"

#include <map>
#include <set>
#include <utility>

namespace rules {

using nlohmann::json;

// A node of the rules tree, filled by ParseNode and read as const afterwards. Each node owns its
// subtree through children and wildcard, so the pointers Child returns stay valid while the root
// is alive.
struct RuleNode {
  std::unique_ptr<expr::Node> read, write, validate;  // null when the node has no such rule
  std::vector<std::string> indexOn;
  std::map<std::string, RuleNode> children;
  std::string wildcardName;  // "$name" of the wildcard child, empty when there is none
  std::unique_ptr<RuleNode> wildcard;

  // The rules for a child key: a named child wins over the wildcard, which binds the key.
  const RuleNode* Child(const std::string& key, std::map<std::string, std::string>& vars) const {
    auto it = children.find(key);
    if (it != children.end()) return &it->second;
    // Only this branch changes vars. With children "admin" and "$uid", the key "admin" binds
    // nothing, while "u1" sets vars["$uid"] to "u1". A caller that must not keep the binding
    // passes a copy.
    if (wildcard) {
      vars[wildcardName] = key;
      return wildcard.get();
    }
    return nullptr;
  }
};

namespace {

// The top node has depth 0, so 64 levels of keys below it are accepted and the 65th is refused.
// This bounds the recursion of ParseNode, and of the functions that later recurse over the
// finished tree.
constexpr int kMaxRuleDepth = 64;

// Builds the location shown in error messages: an empty path with "users" gives "rules/users", and
// that with ".read" gives "rules/users/.read".
std::string Where(const std::string& path, const std::string& key) {
  return (path.empty() ? std::string("rules") : path) + "/" + key;
}

// vars holds the $names bound by the enclosing nodes, which are handed to the expression parser.
// On failure *error names the rule by its location.
bool ParseRule(const json& value, const std::string& where, const std::set<std::string>& vars,
               std::unique_ptr<expr::Node>* out, std::string* error) {
  if (value.is_boolean()) {
    // A plain true or false becomes an expression node holding that value, so the code that
    // evaluates rules needs no separate case for constants.
    auto node = std::make_unique<expr::Node>();
    node->value = value.get<bool>();
    *out = std::move(node);
    return true;
  }
  if (!value.is_string()) {
    *error = where + ": a rule must be a boolean or an expression string";
    return false;
  }
  std::string why;
  *out = expr::Parse(value.get<std::string>(), vars, &why);
  if (!*out) {
    *error = where + ": " + why;
    return false;
  }
  return true;
}

// Fills node from one JSON object and calls itself for child keys. When it returns false, node may
// be half filled; RuleSet::Parse then drops the whole tree.
bool ParseNode(const json& object, const std::string& path, std::set<std::string> vars,
               int depth, RuleNode* node, std::string* error) {
  if (depth > kMaxRuleDepth) {
    *error = path + ": rules nested too deeply";
    return false;
  }
  if (!object.is_object()) {
    *error = (path.empty() ? std::string("rules") : path) + ": expected an object";
    return false;
  }
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& key = it.key();
    const std::string where = Where(path, key);
    if (key.empty()) {
      *error = where + ": empty key";
      return false;
    }
    // The order of these tests matters: known dot keys come first, then any other dot key is
    // refused, so a misspelt ".reed" is an error and not a child that silently does nothing.
    if (key == ".read" || key == ".write" || key == ".validate") {
      auto* slot = key == ".read" ? &node->read : key == ".write" ? &node->write : &node->validate;
      if (!ParseRule(it.value(), where, vars, slot, error)) return false;
    } else if (key == ".indexOn") {
      const json& v = it.value();
      if (v.is_string()) {
        node->indexOn.push_back(v.get<std::string>());
      } else if (v.is_array()) {
        for (const auto& name : v) {
          if (!name.is_string()) {
            *error = where + ": index names must be strings";
            return false;
          }
          node->indexOn.push_back(name.get<std::string>());
        }
      } else {
        *error = where + ": must be a string or an array of strings";
        return false;
      }
    } else if (key[0] == '.') {
      *error = where + ": unknown rule type";
      return false;
    } else if (key[0] == '$') {
      if (node->wildcard) {
        *error = where + ": a node can have only one $ wildcard (" + node->wildcardName +
                 " is already there)";
        return false;
      }
      // Child writes bindings into one map by name, so a nested "$id" under another "$id" would
      // overwrite the outer value. Separate branches may reuse a name, because vars holds only
      // enclosing ones.
      if (vars.count(key)) {
        *error = where + ": " + key + " is already bound by an enclosing rule";
        return false;
      }
      auto child = std::make_unique<RuleNode>();
      // The name is in scope only below the wildcard. Rules on the node that declares it are
      // parsed with vars, where it is not bound.
      std::set<std::string> inner = vars;
      inner.insert(key);
      if (!ParseNode(it.value(), where, inner, depth + 1, child.get(), error)) return false;
      node->wildcardName = key;
      node->wildcard = std::move(child);
    } else {
      // Lookup goes one path segment per level, so a key like "a/b" is refused instead of being
      // taken as two levels.
      if (key.find_first_of("#[]/") != std::string::npos) {
        *error = where + ": invalid character in key";
        return false;
      }
      RuleNode child;
      if (!ParseNode(it.value(), where, vars, depth + 1, &child, error)) return false;
      node->children.emplace(key, std::move(child));
    }
  }
  return true;
}

// Walks the written value below `path` and checks every .validate that applies to it.
bool ValidateBelow(const RuleNode& node, std::vector<std::string>& path, const json& value,
                   std::map<std::string, std::string> vars, expr::Context& context) {
  auto visit = [&](const std::string& key, const json& child) {
    // A null child is a deletion, so its whole subtree is skipped.
    if (child.is_null()) return true;
    // Each child starts from its own copy, so the $name bound for one sibling does not carry over
    // to the next.
    std::map<std::string, std::string> inner = vars;
    const RuleNode* rules = node.Child(key, inner);
    // Where the rules stop, there can be no .validate further down either.
    if (!rules) return true;
    path.push_back(key);
    bool ok = true;
    if (rules->validate) {
      // Deeper visits change both fields and inner lives only for this visit, so each evaluation
      // sets path and variables itself just before calling Holds.
      context.path = path;
      context.variables = &inner;
      ok = expr::Holds(*rules->validate, context);
    }
    if (ok && (child.is_object() || child.is_array()))
      ok = ValidateBelow(*rules, path, child, inner, context);
    path.pop_back();
    return ok;
  };
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it)
      if (!visit(it.key(), it.value())) return false;
  } else if (value.is_array()) {
    // Elements are matched by decimal index, so ["a","b"] is checked as keys "0" and "1".
    for (size_t i = 0; i < value.size(); ++i)
      if (!visit(std::to_string(i), value[i])) return false;
  }
  return true;
}

// vars is a snapshot of the bindings at this depth. For users/u1/name under the rules
// users/$uid/name, steps 0 and 1 have none, and steps 2 and 3 have $uid = "u1".
struct Step {
  const RuleNode* node;
  std::map<std::string, std::string> vars;
};

// The rule nodes along path, from the top; shorter than path+1 where the rules stop.
std::vector<Step> Walk(const RuleNode* root, const std::vector<std::string>& path) {
  std::vector<Step> steps;
  std::map<std::string, std::string> vars;
  const RuleNode* node = root;
  // steps[d] is the node for the first d segments. The node is pushed before the length test, so
  // an empty path still yields the root, and path[depth] is not read past the end.
  for (size_t depth = 0; node; ++depth) {
    steps.push_back({node, vars});
    if (depth == path.size()) break;
    node = node->Child(path[depth], vars);
  }
  return steps;
}

}  // namespace

// Starts with an empty node, which has no .read or .write, so reads and writes are refused until
// rules are parsed.
RuleSet::RuleSet() : root_(std::make_shared<RuleNode>()) {}
RuleSet::~RuleSet() = default;
// A copy shares the tree instead of cloning it. That works because root_ points to a const node
// and the tree is not changed after Parse.
RuleSet::RuleSet(const RuleSet&) = default;
RuleSet& RuleSet::operator=(const RuleSet&) = default;
RuleSet::RuleSet(RuleSet&&) noexcept = default;
RuleSet& RuleSet::operator=(RuleSet&&) noexcept = default;

std::optional<RuleSet> RuleSet::Parse(const std::string& text, std::string* error) {
  std::string scratch;
  std::string* why = error ? error : &scratch;
  // The hosted format allows // and /* */ comments; the JSON reader skips them outside strings.
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (doc.is_discarded()) {
    *why = "rules file is not valid JSON";
    return std::nullopt;
  }
  if (!doc.is_object() || !doc.contains("rules")) {
    *why = "rules file must be an object with a \"rules\" member";
    return std::nullopt;
  }
  auto root = std::make_shared<RuleNode>();
  if (!ParseNode(doc["rules"], "", {}, 0, root.get(), why)) return std::nullopt;
  RuleSet set;
  set.root_ = std::move(root);
  return set;
}

bool RuleSet::CanRead(const std::vector<std::string>& path, const Auth& auth,
                      const DataSource& root, const Query* query, int64_t nowMs) const {
  std::vector<Step> steps = Walk(root_.get(), path);
  expr::Context context;
  context.auth = &auth;
  context.before = &root;
  context.query = query;
  context.nowMs = nowMs;
  // Access cascades: the first .read that holds grants the path, and a false rule deeper down
  // cannot take it back. With no rule that holds, the read is refused.
  for (size_t depth = 0; depth < steps.size(); ++depth) {
    if (!steps[depth].node->read) continue;
    // A rule is evaluated at its own node, not at the requested one: for users/u1/name, a rule at
    // depth 1 gets the path "users".
    context.path.assign(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(depth));
    context.variables = &steps[depth].vars;
    if (expr::Holds(*steps[depth].node->read, context)) return true;
  }
  return false;
}

bool RuleSet::CanWrite(const std::vector<std::string>& path, const Auth& auth,
                       const DataSource& before, const DataSource& after, int64_t nowMs) const {
  return CanWriteAll({path}, auth, before, after, nowMs);
}

bool RuleSet::CanWriteAll(const std::vector<std::vector<std::string>>& paths, const Auth& auth,
                          const DataSource& before, const DataSource& after, int64_t nowMs) const {
  // The cache lives for this call only, so values seen for one write do not answer for a later
  // one. It is shared by all paths, which is why before and after must stay unchanged meanwhile.
  expr::Cache cache;
  expr::Context context;
  context.auth = &auth;
  context.before = &before;
  context.after = &after;
  context.nowMs = nowMs;
  context.cache = &cache;
  for (const auto& path : paths) {
    std::vector<Step> steps = Walk(root_.get(), path);
    // Reset for each path: one path without a grant refuses the whole write, whatever the others
    // were granted.
    bool granted = false;
    for (size_t depth = 0; depth < steps.size() && !granted; ++depth) {
      if (!steps[depth].node->write) continue;
      context.path.assign(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(depth));
      context.variables = &steps[depth].vars;
      granted = expr::Holds(*steps[depth].node->write, context);
    }
    if (!granted) return false;

    // Validation: the rules on the way down see the merged result; nodes left null are deletes,
    // which are not validated.
    const json& written = cache.Get(after, path);
    for (size_t depth = 0; depth < steps.size(); ++depth) {
      const RuleNode& node = *steps[depth].node;
      if (!node.validate) continue;
      std::vector<std::string> prefix(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(depth));
      // A non-null write makes every node above it exist. After a delete that must be looked up:
      // removing users/u1/name still runs the .validate of users/u1 if u1 has other children, and
      // skips it if u1 is gone.
      bool present = written.is_null() ? !cache.Shape(after, prefix).is_null() : true;
      if (!present) continue;
      context.path = prefix;
      context.variables = &steps[depth].vars;
      if (!expr::Holds(*node.validate, context)) return false;
    }
    // Only when the rules reach the written node can there be rules below it. That node's own
    // .validate has just run in the loop, so ValidateBelow starts with its children.
    if (steps.size() == path.size() + 1 && !written.is_null()) {
      std::vector<std::string> cursor = path;
      if (!ValidateBelow(*steps.back().node, cursor, written, steps.back().vars, context)) return false;
    }
  }
  return true;
}

namespace {
// True when some .write at or under `node` might hold, knowing nothing of the data below.
bool AnyWriteMayHold(const RuleNode& node, int levels, expr::Context& context) {
  // Anything but a definite false counts, so a rule that depends on unknown data keeps the answer
  // at true.
  if (node.write && expr::Judge(*node.write, context) != expr::Verdict::kFalse) return true;
  if (levels == 0) return false;
  for (const auto& [key, child] : node.children)
    if (AnyWriteMayHold(child, levels - 1, context)) return true;
  return node.wildcard && AnyWriteMayHold(*node.wildcard, levels - 1, context);
}
}  // namespace

bool RuleSet::MayWrite(const std::vector<std::string>& path, bool below, const Auth& auth,
                       const DataSource& before, int64_t nowMs) const {
  std::vector<Step> steps = Walk(root_.get(), path);
  expr::Cache cache;
  expr::Context context;
  context.auth = &auth;
  context.before = &before;
  context.nowMs = nowMs;
  context.cache = &cache;
  context.newDataUnknown = true;
  // Rules at or above path come first, since one that may hold there covers everything below. True
  // is no permission, only a sign that CanWriteAll must decide.
  for (size_t depth = 0; depth < steps.size(); ++depth) {
    if (!steps[depth].node->write) continue;
    context.path.assign(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(depth));
    context.variables = &steps[depth].vars;
    if (expr::Judge(*steps[depth].node->write, context) != expr::Verdict::kFalse) return true;
  }
  if (!below || steps.size() != path.size() + 1) return false;
  // A multi-path write reaches rules under path, at keys the body has not told yet.
  context.dataUnknown = true;
  context.variablesUnknown = true;
  context.variables = &steps.back().vars;
  const RuleNode& node = *steps.back().node;
  constexpr int kLevels = 32;
  // Levels left below path: with 30 segments this is 2, so the children at depth 31 get 1 and
  // theirs at depth 32 get 0, where the recursion ends.
  int levels = kLevels - static_cast<int>(path.size());
  if (levels <= 0) return false;
  for (const auto& [key, child] : node.children)
    if (AnyWriteMayHold(child, levels - 1, context)) return true;
  return node.wildcard && AnyWriteMayHold(*node.wildcard, levels - 1, context);
}

std::vector<std::string> RuleSet::IndexOn(const std::vector<std::string>& path) const {
  std::vector<Step> steps = Walk(root_.get(), path);
  // Unlike .read and .write, .indexOn does not cascade: if the rules stop above path, the last
  // step is an ancestor and its indexes do not apply.
  if (steps.size() != path.size() + 1) return {};
  return steps.back().node->indexOn;
}

}  // namespace rules
