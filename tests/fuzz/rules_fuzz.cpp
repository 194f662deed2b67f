// The rules parser and evaluator on arbitrary text: as a whole rules file, and as one expression.
#include "rules/rules.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace {

using nlohmann::json;

// Answers lookups from one small constant tree, so that a given input behaves the same on each
// run.
class FixedSource : public rules::DataSource {
 public:
  json Get(const std::vector<std::string>& path) const override {
    const json* node = &tree_;
    for (const auto& key : path) {
      // A missing key, or a step below a plain value, gives JSON null. users/u1/likes/f2 does so
      // because only f1 is there. The test also guards the next line, as a const lookup of an
      // absent key is undefined.
      if (!node->is_object() || !node->contains(key)) return nullptr;
      node = &(*node)[key];
    }
    // An empty path skips the loop and returns the whole tree.
    return *node;
  }

 private:
  json tree_ = {{"users", {{"u1", {{"name", "Ana"}, {"likes", {{"f1", ""}}}, {"score", 3}}}}},
                {"admins", {{"u1", true}}},
                {"films", {{"f1", {{"owner", "u1"}, {"likes", 2}}}}}};
};

// Puts the questions to the rule set as a default Auth and as user u1, with and without a query.
// The answers are ignored: arbitrary rules have no right answer, so what counts is that evaluation
// ends without a crash.
void Exercise(const rules::RuleSet& set) {
  FixedSource data;
  rules::Auth signedIn;
  signedIn.present = true;
  signedIn.uid = "u1";
  signedIn.token = {{"sub", "u1"}, {"email", "a@b.c"}};
  const std::vector<std::vector<std::string>> paths = {
      {}, {"users"}, {"users", "u1"}, {"users", "u1", "likes", "f2"}, {"films", "f1", "likes"}, {"x", "y", "z"}};
  rules::Query query;
  query.orderBy = "likes";
  query.limitToLast = 3;
  for (const auto& auth : {rules::Auth{}, signedIn}) {
    for (const auto& path : paths) {
      set.CanRead(path, auth, data, nullptr, 1000);
      set.CanRead(path, auth, data, &query, 1000);
      set.CanWrite(path, auth, data, data, 1000);
      set.MayWrite(path, true, auth, data, 1000);
      set.IndexOn(path);
    }
    set.CanWriteAll(paths, auth, data, data, 1000);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > 64 * 1024) return 0;
  std::string text(reinterpret_cast<const char*>(bytes), size);
  if (auto set = rules::RuleSet::Parse(text, nullptr)) Exercise(*set);
  // The same text as one expression, in every place a rule can stand.
  json wrapped = {{"rules",
                   {{".read", text},
                    {"users", {{"$uid", {{".write", text}, {".validate", text}, {"name", {{".validate", text}}}}}}},
                    {"films", {{"$film", {{".write", text}}}}}}}};
  // The input may not be valid UTF-8, on which dump throws by default. The replace handler
  // substitutes the bad bytes, so the wrapped text still reaches the parser.
  std::string file = wrapped.dump(-1, ' ', false, json::error_handler_t::replace);
  if (auto set = rules::RuleSet::Parse(file, nullptr)) Exercise(*set);
  return 0;
}
