// The realtime database's REST semantics over the store: paths, queries, writes, rules.
#pragma once

#include "identity.h"
#include "store.h"

#include <httplib.h>

namespace server {

class DatabaseApi {
 public:
  DatabaseApi(Store& store, Identity& identity, const rules::RuleSet& rules)
      : store_(store), identity_(identity), rules_(rules) {}

  // Any path ending in ".json", for GET, PUT, POST, PATCH and DELETE.
  void Handle(const httplib::Request& req, httplib::Response& res);

  // Resolves server values, turns arrays into integer keys and drops nulls and empty objects.
  // `at` is where the value will be written (server values read the value stored there).
  bool Normalize(const Json& in, Path& at, int64_t nowMs, Json* out, std::string* error) const;

 private:
  void Read(const Path& path, const httplib::Request& req, const rules::Auth& auth, httplib::Response& res);
  void Write(const std::string& method, const Path& path, const httplib::Request& req, const rules::Auth& auth,
             httplib::Response& res);

  Store& store_;
  Identity& identity_;
  const rules::RuleSet& rules_;
  PushKeys pushKeys_;
};

void SendJson(httplib::Response& res, int status, const std::string& body);
void SendError(httplib::Response& res, int status, const std::string& message);

}  // namespace server
