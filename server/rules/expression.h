// Rule expressions: parses the rules language into a tree once, evaluates it per request.
#pragma once

#include "rules/rules.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace rules::expr {

enum class NodeKind {
  Literal,     // value
  Regex,       // regex
  Identifier,  // name: auth, now, root, data, newData, query or a $variable
  Member,      // kids[0].name
  Call,        // kids[0].name(kids[1..])
  Unary,       // op kids[0]
  Binary,      // kids[0] op kids[1]
  Ternary,     // kids[0] ? kids[1] : kids[2]
  List,        // [kids...]
};

struct Node {
  NodeKind kind = NodeKind::Literal;
  nlohmann::json value;  // Literal
  std::string name;      // Identifier, Member, Call; the operator for Unary and Binary
  std::vector<std::unique_ptr<Node>> kids;
  std::shared_ptr<const std::regex> regex;
};

// Parses one rule expression. `variables` are the $names bound by the enclosing rule nodes; a
// reference to any other $name is an error, as the hosted service refuses such a file.
std::unique_ptr<Node> Parse(const std::string& text, const std::set<std::string>& variables,
                            std::string* error);

// Values fetched from the data sources while one request's rules run, so that rules of many
// updated paths asking about one node (a multi-path write under one film) fetch it once.
struct Cache {
  std::map<std::pair<const DataSource*, std::vector<std::string>>, nlohmann::json> values;
  std::map<std::pair<const DataSource*, std::vector<std::string>>, nlohmann::json> shapes;
  const nlohmann::json& Get(const DataSource& source, const std::vector<std::string>& path);
  // DataSource::Shape, or the whole value when that was fetched already.
  const nlohmann::json& Shape(const DataSource& source, const std::vector<std::string>& path);
};

// Everything a rule may look at while it is evaluated.
struct Context {
  const Auth* auth = nullptr;
  const DataSource* before = nullptr;  // `root` and `data`
  const DataSource* after = nullptr;   // `newData`; null for reads
  std::vector<std::string> path;       // where the rule sits in the data
  const std::map<std::string, std::string>* variables = nullptr;
  const Query* query = nullptr;
  int64_t nowMs = 0;
  Cache* cache = nullptr;  // shared by the rules of one request; a private one when null
  // Before a write's body has been read: what newData, data (at a wildcard's unknown key) and
  // unbound $variables would say is not known yet.
  bool newDataUnknown = false;
  bool dataUnknown = false;
  bool variablesUnknown = false;
};

// True only when the expression evaluates to the boolean true; any error counts as false.
bool Holds(const Node& node, const Context& context);

// Like Holds, where parts of the context may be unknown: kFalse only when the rule is false
// whatever they turn out to be.
enum class Verdict { kFalse, kTrue, kUnknown };
Verdict Judge(const Node& node, const Context& context);

}  // namespace rules::expr
