/*
 * Answers database requests over HTTP. Resolve turns the URL and token into a path and an
 * identity, and Handle passes them to Read or Write. Screen can refuse a write from these alone,
 * without using the body. Write parses the body and queues it through Submit, and RunBatch commits
 * queued writes together under one write lock. For each of them Prepare computes the updates and
 * checks the rules against the store plus the writes accepted earlier in the batch. Success is
 * answered only once the batch's ticket is durable.
 */
#include "database_api.h"

#include "bounded_json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace server {

namespace {

bool IsPrefix(const Path& prefix, const Path& path) {
  // The size test must come first, because std::equal would otherwise read past the end of a
  // shorter path. Equal paths count as prefixes too.
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

}  // namespace

// A write waiting in the queue, and what it was answered.
struct DatabaseApi::PendingWrite {
  PendingWrite(const std::string& m, const Path& p, const Json& b, const rules::Auth& a, int64_t n)
      : method(m), path(p), body(b), auth(a), now(n) {}
  // These refer to variables of the request's own thread. They stay valid because Submit does not
  // return before done is set.
  const std::string& method;
  const Path& path;
  const Json& body;
  const rules::Auth& auth;
  int64_t now;
  // RunBatch keeps pointers to updates and layer until the batch is finished, so neither may
  // change once the write is staged.
  std::vector<Update> updates;
  std::unique_ptr<WriteLayer> layer;
  int status = 0;
  std::string answer;  // the body on success, else the error message
  // Stays 0 when nothing was committed for this write, for example after a refusal or an empty
  // PATCH; Write then has nothing to wait for.
  uint64_t ticket = 0;
  size_t batch = 0;
  bool done = false;
  std::condition_variable wake;
};

namespace {

// Query parameters carry JSON: orderBy="likes", startAt="abc", limitToFirst=25.
bool ParseQuery(const http::Request& req, bool* any, QuerySpec* spec, std::string* error) {
  *any = false;
  auto bound = [&](const char* name, std::optional<Json>* out) {
    if (!req.has_param(name)) return true;
    *any = true;
    Json v = Json::parse(req.get_param_value(name), nullptr, false);
    // The value must be JSON, so startAt="abc" needs its quotes and a bare abc is refused. null
    // counts as a primitive and is accepted as a bound.
    if (v.is_discarded() || v.is_structured()) {
      *error = std::string(name) + " must be a JSON primitive";
      return false;
    }
    *out = std::move(v);
    return true;
  };
  auto limit = [&](const char* name, std::optional<int>* out) {
    if (!req.has_param(name)) return true;
    *any = true;
    Json v = Json::parse(req.get_param_value(name), nullptr, false);
    // The type is tested first because get would throw on a string. The range keeps the later
    // conversion to int exact; 18446744073709551615 reads as -1 here and is refused too.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > INT32_MAX) {
      *error = std::string(name) + " must be a non-negative integer";
      return false;
    }
    *out = v.get<int>();
    return true;
  };
  if (req.has_param("orderBy")) {
    Json v = Json::parse(req.get_param_value("orderBy"), nullptr, false);
    if (!v.is_string() || v.get<std::string>().empty()) {
      *error = "orderBy must be a valid JSON encoded path";
      return false;
    }
    spec->orderBy = v.get<std::string>();
    if (spec->orderBy != "$key" && spec->orderBy != "$value") {
      Path child;
      std::string why;
      // Besides "$key" and "$value", no name starting with $ is accepted, and a path that parses
      // to no segments is refused as well.
      if (spec->orderBy[0] == '$' || !ParsePath(spec->orderBy, &child, &why) || child.empty()) {
        *error = "orderBy must be a valid JSON encoded path";
        return false;
      }
    }
  }
  if (!bound("startAt", &spec->startAt) || !bound("endAt", &spec->endAt) || !bound("equalTo", &spec->equalTo) ||
      !limit("limitToFirst", &spec->limitToFirst) || !limit("limitToLast", &spec->limitToLast))
    return false;
  // Up to here *any reflects only the other parameters, so this catches a bound or limit without
  // orderBy. orderBy itself is added to *any at the end.
  if (*any && spec->orderBy.empty()) {
    *error = "orderBy must be defined when other query parameters are defined";
    return false;
  }
  if (spec->equalTo && (spec->startAt || spec->endAt)) {
    *error = "equalTo cannot be specified in addition to startAt or endAt";
    return false;
  }
  if (spec->limitToFirst && spec->limitToLast) {
    *error = "limitToFirst and limitToLast cannot both be specified";
    return false;
  }
  if (!spec->orderBy.empty()) *any = true;
  return true;
}

rules::Query ToRulesQuery(const QuerySpec& spec) {
  rules::Query q;
  q.orderBy = spec.orderBy;
  q.startAt = spec.startAt;
  q.endAt = spec.endAt;
  q.equalTo = spec.equalTo;
  q.limitToFirst = spec.limitToFirst;
  q.limitToLast = spec.limitToLast;
  return q;
}

std::string Pretty(const std::string& body) {
  // A body that does not parse is returned as it is.
  Json v = Json::parse(body, nullptr, false);
  return v.is_discarded() ? body : v.dump(2);
}

}  // namespace

void SendJson(http::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, "application/json; charset=utf-8");
}

void SendError(http::Response& res, int status, const std::string& message) {
  // The message can contain bytes from the request, such as a key. With the default handler, dump
  // would throw on invalid UTF-8; replace substitutes those bytes instead.
  SendJson(res, status, Json{{"error", message}}.dump(2, ' ', false, Json::error_handler_t::replace));
}

// Starts with no wrappers and a view without pending writes, so an increment here builds on the
// stored value alone.
bool DatabaseApi::Normalize(const Json& in, Path& at, int64_t nowMs, Json* out, std::string* error) const {
  return Normalize(in, at, 0, PendingView(store_, {}), nowMs, out, error);
}

// Turns input into the form that is stored, with null meaning that nothing is there. at is the
// path of in; it is extended for each child and restored afterwards, even on failure. stored
// supplies the current value for increments.
bool DatabaseApi::Normalize(const Json& in, Path& at, size_t wrappers, const rules::DataSource& stored,
                            int64_t nowMs, Json* out, std::string* error) const {
  // ".value" wrappers nest without deepening the path, so they count towards the bound too.
  if (at.size() + wrappers > kMaxDepth) {
    *error = "Invalid data; data is nested deeper than 32 levels";
    return false;
  }
  if (in.is_array()) {
    // Arrays are stored as integer keys; elements are visited in place, never copied, so a
    // hostile nesting depth is refused at level 33 without walking the rest.
    Json obj = Json::object();
    for (size_t i = 0; i < in.size(); ++i) {
      at.push_back(std::to_string(i));
      Json normalized;
      bool ok = Normalize(in[i], at, wrappers, stored, nowMs, &normalized, error);
      at.pop_back();
      if (!ok) return false;
      // Nulls leave gaps: [null,5] becomes {"1":5}, and an array of nothing but nulls becomes null
      // itself.
      if (!normalized.is_null()) obj[std::to_string(i)] = std::move(normalized);
    }
    *out = obj.empty() ? Json() : std::move(obj);
    return true;
  }
  if (in.is_number()) {
    // Numbers are doubles on the hosted service: 1.0 reads back as 1, huge integers lose digits.
    double d = in.get<double>();
    constexpr double kExact = 9007199254740992.0;  // 2^53
    // 1.0 becomes the integer 1, and 1.5 stays a double. The range test also keeps the cast within
    // int64_t.
    if (std::floor(d) == d && std::fabs(d) <= kExact)
      *out = static_cast<int64_t>(d);
    else
      *out = d;
    return true;
  }
  if (!in.is_object()) {
    *out = in;
    return true;
  }
  // Looked for before other keys, so the remaining members of an object with ".sv" are ignored.
  if (auto sv = in.find(".sv"); sv != in.end()) {
    if (*sv == "timestamp") {
      *out = nowMs;
      return true;
    }
    if (sv->is_object() && sv->size() == 1 && sv->contains("increment") && (*sv)["increment"].is_number()) {
      const Json& delta = (*sv)["increment"];
      // In a batch, stored includes the writes accepted before this one: two increments of 1 on a
      // stored 5 give 6 and then 7.
      Json current = stored.Get(at);
      int64_t sum = 0;
      Json result;
      if (!current.is_number()) {
        result = delta;
      } else if (current.is_number_integer() && delta.is_number_integer() &&
                 !__builtin_add_overflow(current.get<int64_t>(), delta.get<int64_t>(), &sum)) {
        result = sum;
      } else {
        // Reached when either number is a fraction or the integer sum overflows:
        // 9223372036854775807 plus 1 continues as a double instead of wrapping round.
        result = current.get<double>() + delta.get<double>();
      }
      // An overflowing sum would be answered as a number and stored as null.
      if (result.is_number_float() && !std::isfinite(result.get<double>())) {
        *error = "Invalid data; the increment leaves the number out of range";
        return false;
      }
      // The result goes through the number branch once more, so 1.5 plus 0.5 is kept as the
      // integer 2.
      return Normalize(result, at, wrappers, stored, nowMs, out, error);
    }
    *error = "Invalid data; unsupported server value";
    return false;
  }
  // The wrapper is replaced by its content and its other members are dropped. at does not grow
  // here, so wrappers does: a path of 30 segments allows two nested wrappers, and the third is
  // refused.
  if (auto value = in.find(".value"); value != in.end())
    return Normalize(*value, at, wrappers + 1, stored, nowMs, out, error);
  Json obj = Json::object();
  auto member = [&](const std::string& key, const Json& child) {
    // The child is normalized under its own path, which the depth test and increments rely on. The
    // segment is removed before the result is looked at, so failure restores at as well.
    at.push_back(key);
    Json normalized;
    bool ok = Normalize(child, at, wrappers, stored, nowMs, &normalized, error);
    at.pop_back();
    if (ok && !normalized.is_null()) obj[key] = std::move(normalized);
    return ok;
  };
  for (const auto& [key, child] : in.items()) {
    if (key == ".priority") continue;  // priorities are not kept
    std::string why;
    if (!ValidKey(key, &why)) {
      *error = "Invalid data; couldn't parse key \"" + Utf8Prefix(key, 64) + "\": " + why;
      return false;
    }
    if (!member(key, child)) return false;
  }
  *out = obj.empty() ? Json() : std::move(obj);
  return true;
}

// When this returns false, the error is already in res and the caller only has to return. Without
// an auth parameter, auth is left as it was, that is, not present.
bool DatabaseApi::Resolve(const http::Request& req, Path* path, rules::Auth* auth, http::Response& res) const {
  std::string target = req.path;
  if (target.size() < 5 || target.compare(target.size() - 5, 5, ".json") != 0) {
    SendError(res, 404, "Not found: database paths end in .json");
    return false;
  }
  target.resize(target.size() - 5);
  std::string why;
  if (!ParsePath(target, path, &why)) {
    SendError(res, 400, "Invalid path: " + why);
    return false;
  }
  // A token that is expired or invalid ends the request; it is not downgraded to a request without
  // a token.
  if (req.has_param("auth")) {
    Json claims;
    switch (identity_.Verify(req.get_param_value("auth"), &claims)) {
      case Identity::TokenCheck::kOk:
        auth->present = true;
        // uid must be read before claims is moved into the token.
        auth->uid = claims["sub"].get<std::string>();
        auth->token = std::move(claims);
        break;
      case Identity::TokenCheck::kExpired:
        SendError(res, 401, "Auth token is expired");
        return false;
      case Identity::TokenCheck::kInvalid:
        SendError(res, 401, "Could not parse auth token.");
        return false;
    }
  }
  return true;
}

// Returns true when the request has been answered with an error, and false when it should go on.
// False is no permission: Prepare still checks the rules against the real values.
bool DatabaseApi::Screen(const http::Request& req, http::Response& res) const {
  const std::string& method = req.method;
  if (method != "PUT" && method != "POST" && method != "PATCH" && method != "DELETE") return false;
  Path path;
  rules::Auth auth;
  if (!Resolve(req, &path, &auth, res)) return true;
  // Held until the rules have been judged, because they may read the store through before.
  auto lock = store_.ReadLock();
  PendingView before(store_, {});
  // A POST writes under a push key not made yet: any rule below the path may allow it.
  if (rules_.MayWrite(path, method == "PATCH" || method == "POST", auth, before, NowMs())) return false;
  SendError(res, 401, "Permission denied");
  return true;
}

void DatabaseApi::Handle(const http::Request& req, http::Response& res) {
  Path path;
  rules::Auth auth;
  if (!Resolve(req, &path, &auth, res)) return;
  if (req.method == "GET") {
    Read(path, req, auth, res);
  } else if (req.method == "PUT" || req.method == "POST" || req.method == "PATCH" || req.method == "DELETE") {
    Write(req.method, path, req, auth, res);
  } else {
    SendError(res, 405, "Method not allowed");
  }
  // Applies to successful answers only, so an error keeps its status and body even with
  // print=silent.
  if (res.status < 300 && req.get_param_value("print") == "silent") {
    res.status = 204;
    res.body.clear();
    // A 204 answer has no body, so its content type goes too.
    res.headers.erase("Content-Type");
  } else if (res.status < 300 && req.get_param_value("print") == "pretty") {
    res.body = Pretty(res.body);
  }
}

void DatabaseApi::Read(const Path& path, const http::Request& req, const rules::Auth& auth,
                       http::Response& res) {
  QuerySpec spec;
  bool isQuery = false;
  std::string error;
  if (!ParseQuery(req, &isQuery, &spec, &error)) {
    SendError(res, 400, error);
    return;
  }
  bool shallow = req.get_param_value("shallow") == "true";
  if (shallow && isQuery) {
    SendError(res, 400, "Mixing 'shallow' and querying parameters is not supported");
    return;
  }
  int64_t now = NowMs();
  // One lock covers both the rule check and the reading, so the data returned is the data the
  // rules were checked against.
  auto lock = store_.ReadLock();
  PendingView root(store_, {});
  rules::Query query = ToRulesQuery(spec);
  // A plain read passes null, which lets rules tell it from a query.
  if (!rules_.CanRead(path, auth, root, isQuery ? &query : nullptr, now)) {
    SendError(res, 401, "Permission denied");
    return;
  }
  if (!isQuery) {
    SendJson(res, 200, store_.RenderLocked(path, shallow));
    return;
  }
  std::string out;
  if (!store_.QueryLocked(path, spec, &out, &error)) {
    SendError(res, 400, error);
    return;
  }
  SendJson(res, 200, out);
}

void DatabaseApi::Write(const std::string& method, const Path& path, const http::Request& req,
                        const rules::Auth& auth, http::Response& res) {
  Json body;
  std::string parseError;
  // DELETE skips parsing, so its body stays null whatever the request carried.
  if (method != "DELETE" && !ParseBounded(req.body, &body, &parseError)) {
    SendError(res, 400, parseError);
    return;
  }
  if (method == "PATCH" && !body.is_object()) {
    SendError(res, 400, "Invalid data; couldn't parse JSON object.");
    return;
  }
  PendingWrite write(method, path, body, auth, NowMs());
  Submit(write);
  res.note = "batch " + std::to_string(write.batch);
  if (write.status != 200) {
    SendError(res, write.status, write.answer);
    return;
  }
  std::string error;
  // The wait takes place after Submit has returned, outside the queue and write locks, so further
  // batches can commit meanwhile. By now the batch has been finished, hence the wording "may not
  // be on disk".
  if (write.ticket && !store_.WaitDurable(write.ticket, &error)) {
    std::fprintf(stderr, "write not synced: %s\n", error.c_str());
    SendError(res, 500, "Internal error: the write may not be on disk");
    return;
  }
  SendJson(res, 200, write.answer);
}

// Group commit: a writer that finds no batch under way runs one for everything queued so far
// (its own write included); the others wait to be answered, and the first of those left over
// runs the next batch. While a batch commits, the next one gathers. Only the writers of a batch
// and the next leader are woken: waking every waiting writer for each batch cost more than the
// batches saved.
void DatabaseApi::Submit(PendingWrite& write) {
  std::unique_lock lock(queueMutex_);
  queue_.push_back(&write);
  // The loop tests the state again after each wake-up, so a spurious one does no harm. A leader
  // also stays in it if its own write was too far back in the queue to fit into the batch it ran.
  while (!write.done) {
    if (batchRunning_) {
      write.wake.wait(lock);
      continue;
    }
    // Set before the mutex is released, so no second writer can start a batch at the same time.
    batchRunning_ = true;
    size_t n = std::min(queue_.size(), kMaxBatch);
    std::vector<PendingWrite*> batch(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    // The batch leaves the queue before unlocking; what is queued from then on belongs to a later
    // one.
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    lock.unlock();
    RunBatch(batch);
    lock.lock();
    batchRunning_ = false;
    // Woken while the lock is held, so no write is gone before it is told.
    for (auto* w : batch) {
      w->done = true;
      if (w != &write) w->wake.notify_one();
    }
    // The front writer finds batchRunning_ false and becomes the next leader. Without this
    // wake-up, the leftovers would sleep until some new write arrived.
    if (!queue_.empty()) queue_.front()->wake.notify_one();
  }
}

// Gives each write in the batch a status: a refusal or 200 from Prepare, or 500 from fail. The
// write lock is held throughout, so the views built for the rules rest on an unchanging store.
void DatabaseApi::RunBatch(const std::vector<PendingWrite*>& batch) {
  auto writeLock = store_.WriteLock();
  std::string error;
  auto fail = [&](PendingWrite& w) {
    std::fprintf(stderr, "write failed: %s\n", error.c_str());
    w.status = 500;
    w.answer = "Internal error: the write was not stored";
  };
  if (!store_.BeginBatch(&error)) {
    for (auto* w : batch) fail(*w);
    return;
  }
  std::vector<const WriteLayer*> layers;
  std::vector<const std::vector<Update>*> staged;
  std::vector<PendingWrite*> stagedWrites;
  for (auto* w : batch) {
    w->batch = batch.size();
    try {
      // A refused write already has its answer, and it does not stop the others.
      if (!Prepare(*w, layers)) continue;
    } catch (const std::exception& e) {  // nothing of it is staged yet: the others go on
      error = e.what();
      w->updates.clear();
      fail(*w);
      continue;
    }
    // An empty PATCH has passed with status 200 and the answer {}, but there is nothing to stage.
    if (w->updates.empty()) continue;
    if (!store_.Stage(w->updates, &error)) {
      fail(*w);
      continue;
    }
    // Added only after Stage has succeeded, so later writes in the batch are not checked against,
    // or incremented from, data that was not accepted.
    layers.push_back(w->layer.get());
    staged.push_back(&w->updates);
    stagedWrites.push_back(w);
  }
  uint64_t ticket = 0;
  if (!store_.FinishBatch(staged, &ticket, &error)) {
    // Replaces the 200 that Prepare had set. Refused writes are not in this list and keep their
    // own answers.
    for (auto* w : stagedWrites) fail(*w);
    return;
  }
  // The whole batch shares one ticket, so its writers all wait for the same sync.
  for (auto* w : stagedWrites) w->ticket = ticket;
}

// Computes the updates and the answer, then checks the rules, all without touching the store, so a
// refusal leaves nothing to undo. accepted holds the layers of earlier writes in the batch, which
// this one sees as if stored.
bool DatabaseApi::Prepare(PendingWrite& w, const std::vector<const WriteLayer*>& accepted) {
  PendingView before(store_, accepted);
  auto refuse = [&](int status, std::string message) {
    w.status = status;
    w.answer = std::move(message);
    return false;
  };
  const std::string& method = w.method;
  std::vector<Update>& updates = w.updates;
  std::string error;
  Path target = w.path;
  // The new key joins the path before anything is normalized or checked, so the rules see the
  // final location.
  if (method == "POST") target.push_back(pushKeys_.Next(w.now));
  if (method == "PATCH") {
    Json echo = Json::object();
    for (const auto& [key, value] : w.body.items()) {
      Path rel;
      std::string why;
      if (!ParsePath(key, &rel, &why) || rel.empty())
        return refuse(400, "Invalid data; couldn't parse key \"" + Utf8Prefix(key, 64) + "\": " + why);
      Update u{w.path, nullptr};
      u.path.insert(u.path.end(), rel.begin(), rel.end());
      if (u.path.size() > kMaxDepth) return refuse(400, "Invalid path: path is deeper than 32 levels");
      if (!Normalize(value, u.path, 0, before, w.now, &u.value, &error)) return refuse(400, error);
      // The echo holds the normalized value, so the client gets the actual time or sum in place of
      // a server value.
      echo[key] = u.value;
      updates.push_back(std::move(u));
    }
    // Sorted, a path and its descendants sit next to each other.
    std::vector<const Path*> sorted;
    for (const auto& u : updates) sorted.push_back(&u.path);
    std::sort(sorted.begin(), sorted.end(), [](const Path* a, const Path* b) { return *a < *b; });
    // Comparing neighbours is enough, as whatever sorts between a path and its descendant also
    // starts with that path. "a" and "a/b" overlap, "a" and "ab" do not, and two spellings of one
    // path do.
    for (size_t i = 1; i < sorted.size(); ++i)
      if (IsPrefix(*sorted[i - 1], *sorted[i]))
        return refuse(400, "Invalid data; the paths \"" + JoinPath(*sorted[i - 1]) + "\" and \"" +
                               JoinPath(*sorted[i]) + "\" overlap");
    w.answer = echo.dump();
  } else {
    // The value starts as null, and for DELETE it stays so, which makes the update a removal.
    Update u{target, nullptr};
    if (method != "DELETE" && !Normalize(w.body, u.path, 0, before, w.now, &u.value, &error))
      return refuse(400, error);
    updates.push_back(std::move(u));
    if (method == "POST")
      w.answer = Json{{"name", target.back()}}.dump();
    else if (method == "PUT")
      w.answer = RenderValue(updates.back().value);
    else
      w.answer = "null";
  }
  w.layer = std::make_unique<WriteLayer>(updates);
  // The layer goes into a copy of the list, after the earlier ones. RunBatch adds it to the shared
  // list only if the write is staged.
  std::vector<const WriteLayer*> withThis = accepted;
  withThis.push_back(w.layer.get());
  PendingView after(store_, std::move(withThis));
  std::vector<Path> paths;
  paths.reserve(updates.size());
  for (const auto& u : updates) paths.push_back(u.path);
  // All paths are checked in one call, so a PATCH is accepted or refused as a whole.
  if (!rules_.CanWriteAll(paths, w.auth, before, after, w.now)) {
    updates.clear();
    return refuse(401, "Permission denied");
  }
  w.status = 200;
  return true;
}

}  // namespace server
