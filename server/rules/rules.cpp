// Security rules evaluation (stub while the engine is written: denies everything).
#include "rules.h"

namespace rules {

struct RuleNode {};

RuleSet::RuleSet() : root_(std::make_shared<RuleNode>()) {}
RuleSet::~RuleSet() = default;
RuleSet::RuleSet(const RuleSet&) = default;
RuleSet& RuleSet::operator=(const RuleSet&) = default;
RuleSet::RuleSet(RuleSet&&) noexcept = default;
RuleSet& RuleSet::operator=(RuleSet&&) noexcept = default;

std::optional<RuleSet> RuleSet::Parse(const std::string& text, std::string* error) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false, true);
  if (doc.is_discarded() || !doc.is_object()) {
    if (error) *error = "rules file is not a JSON object";
    return std::nullopt;
  }
  return RuleSet();
}

bool RuleSet::CanRead(const std::vector<std::string>&, const Auth&, const DataSource&,
                      const Query*, int64_t) const {
  return false;
}

bool RuleSet::CanWrite(const std::vector<std::string>&, const Auth&, const DataSource&,
                       const DataSource&, int64_t) const {
  return false;
}

std::vector<std::string> RuleSet::IndexOn(const std::vector<std::string>&) const { return {}; }

}  // namespace rules
