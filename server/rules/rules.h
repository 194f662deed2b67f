// Security rules of the realtime database: parses a rules file and decides reads, writes and indexes.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rules {

// Who is asking: present is false for a request without a token; token holds the JWT claims.
struct Auth {
  bool present = false;
  std::string uid;
  nlohmann::json token;
};

class DataSource {
 public:
  virtual ~DataSource() = default;
  // The JSON value at path (segments), or null when absent. Called lazily by rule evaluation.
  virtual nlohmann::json Get(const std::vector<std::string>& path) const = 0;
  // Enough of the value at path to tell whether it exists and what type it is: a source may
  // answer an object with any non-empty object instead of reading the whole subtree (testing
  // a large profile for presence must not copy it).
  virtual nlohmann::json Shape(const std::vector<std::string>& path) const { return Get(path); }
};

// The ordering and range of a read; orderBy holds "$key", "$value" or the child path.
struct Query {
  std::string orderBy;
  std::optional<nlohmann::json> startAt, endAt, equalTo;
  std::optional<int> limitToFirst, limitToLast;
};

struct RuleNode;

class RuleSet {
 public:
  RuleSet();
  ~RuleSet();
  RuleSet(const RuleSet&);
  RuleSet& operator=(const RuleSet&);
  RuleSet(RuleSet&&) noexcept;
  RuleSet& operator=(RuleSet&&) noexcept;

  // Parses a rules file (JSON with // and /* */ comments); on failure returns nullopt and
  // sets *error (when error is not null) to a message naming the offending rule.
  static std::optional<RuleSet> Parse(const std::string& text, std::string* error);

  bool CanRead(const std::vector<std::string>& path, const Auth&, const DataSource& root,
               const Query* query, int64_t nowMs) const;
  // .write cascading from the top, and .validate over every node written under path
  bool CanWrite(const std::vector<std::string>& path, const Auth&, const DataSource& before,
                const DataSource& after, int64_t nowMs) const;
  // CanWrite for every path of one multi-path write: each node the rules look at is fetched
  // from a source once, so checking n paths under one node costs n, not n times the node.
  bool CanWriteAll(const std::vector<std::vector<std::string>>& paths, const Auth&, const DataSource& before,
                   const DataSource& after, int64_t nowMs) const;
  // Before the written value is known: false only when no value written at path (or, with
  // `below`, at any path under it) could be allowed, so the body need not be read at all.
  bool MayWrite(const std::vector<std::string>& path, bool below, const Auth&, const DataSource& before,
                int64_t nowMs) const;
  // The child names (or ".value") the rules ask to index at path; $variables match any segment.
  std::vector<std::string> IndexOn(const std::vector<std::string>& path) const;

 private:
  std::shared_ptr<const RuleNode> root_;
};

}  // namespace rules
