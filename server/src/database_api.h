// The realtime database's REST semantics over the store: paths, queries, writes, rules.
#pragma once

#include "identity.h"
#include "pending_view.h"
#include "store.h"

#include "http_server.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace server {

class DatabaseApi {
 public:
  DatabaseApi(Store& store, Identity& identity, const rules::RuleSet& rules)
      : store_(store), identity_(identity), rules_(rules) {}

  // Any path ending in ".json", for GET, PUT, POST, PATCH and DELETE.
  void Handle(const http::Request& req, http::Response& res);
  // Before a write's body is read: true (with the answer in res) when the path, the token or
  // the rules refuse it whatever the body holds.
  bool Screen(const http::Request& req, http::Response& res) const;

  // Resolves server values, turns arrays into integer keys and drops nulls and empty objects.
  // `at` is where the value will be written (server values read the value stored there).
  bool Normalize(const Json& in, Path& at, int64_t nowMs, Json* out, std::string* error) const;

 private:
  struct PendingWrite;
  // Writes in one batch share a transaction and a sync of the log; the bound keeps the rule
  // views of the last writes in a batch (which look through all earlier ones) cheap.
  static constexpr size_t kMaxBatch = 128;

  // `stored` is what server values such as increments read.
  bool Normalize(const Json& in, Path& at, size_t wrappers, const rules::DataSource& stored, int64_t nowMs,
                 Json* out, std::string* error) const;
  bool Resolve(const http::Request& req, Path* path, rules::Auth* auth, http::Response& res) const;
  void Read(const Path& path, const http::Request& req, const rules::Auth& auth, http::Response& res);
  void Write(const std::string& method, const Path& path, const http::Request& req, const rules::Auth& auth,
             http::Response& res);
  // Queues a write and returns once it has been decided (and, when accepted, committed).
  void Submit(PendingWrite& write);
  void RunBatch(const std::vector<PendingWrite*>& batch);
  // Normalizes one write and checks it against the rules over the tree the earlier writes of
  // its batch leave; false with the answer set when it is refused.
  bool Prepare(PendingWrite& write, const std::vector<const WriteLayer*>& accepted);

  Store& store_;
  Identity& identity_;
  const rules::RuleSet& rules_;
  PushKeys pushKeys_;
  std::mutex queueMutex_;
  std::deque<PendingWrite*> queue_;
  bool batchRunning_ = false;
};

void SendJson(http::Response& res, int status, const std::string& body);
void SendError(http::Response& res, int status, const std::string& message);

}  // namespace server
