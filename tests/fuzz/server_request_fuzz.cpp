// The database's request handling, in process: a method, a path, a query and a body as the HTTP
// front hands them over, through the early refusal and the full handler, against a real store.
#include "bounded_json.h"
#include "database_api.h"
#include "identity.h"
#include "store.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Harness {
  Harness() {
    // A memory-backed folder where there is one: every answered write is synced.
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    dir = std::string(base) + "/historias-request-fuzz-XXXXXX";
    if (!::mkdtemp(dir.data())) std::abort();
    std::ifstream in(HISTORIAS_FUZZ_RULES);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto parsed = rules::RuleSet::Parse(text.str(), &error);
    if (parsed) ruleSet = std::move(*parsed);
    if (!parsed || !store.Open(dir + "/database.sqlite", &ruleSet, &error) ||
        !identity.Open(dir, "historias-local", 3600, &error)) {
      std::fprintf(stderr, "harness: %s\n", error.c_str());
      std::abort();
    }
    api = std::make_unique<server::DatabaseApi>(store, identity, ruleSet);
  }
  ~Harness() { std::filesystem::remove_all(dir); }  // open files go once closed
  std::string dir;
  rules::RuleSet ruleSet;
  server::Store store;
  server::Identity identity;
  std::unique_ptr<server::DatabaseApi> api;
};

}  // namespace

// Input: one method byte, then "path\nquery\n" and the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static Harness h;
  if (size < 1 || size > 1024 * 1024) return 0;
  static const char* const kMethods[] = {"GET", "PUT", "POST", "PATCH", "DELETE", "HEAD"};
  std::string text(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  server::http::Request req;
  req.method = kMethods[bytes[0] % 6];
  size_t first = text.find('\n');
  size_t second = first == std::string::npos ? std::string::npos : text.find('\n', first + 1);
  std::string path = text.substr(0, first);
  std::string query = first == std::string::npos ? "" : text.substr(first + 1, second - first - 1);
  req.body = second == std::string::npos ? "" : text.substr(second + 1);
  req.path = server::http::PercentDecode(path, false);
  server::http::ParseQueryText(query, req.params);
  req.target = path + "?" + query;
  server::http::Response refused;
  if (h.api->Screen(req, refused)) return 0;
  server::http::Response res;
  h.api->Handle(req, res);
  nlohmann::json parsed;
  std::string error;
  server::ParseBounded(req.body, &parsed, &error);
  return 0;
}
