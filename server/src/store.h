// The database tree: kept in memory for reads, persisted leaf by leaf in SQLite, with live indexes.
#pragma once

#include "ordering.h"
#include "rules/rules.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

struct Node;
using Children = std::map<std::string, std::unique_ptr<Node>, KeyLess>;

// One declared .indexOn of a node: its children ordered by the value at `childPath`.
struct Index {
  struct Entry {
    SortValue value;
    std::string key;
  };
  // A bound before (side -1) or after (side +1) every key with `value`.
  struct Probe {
    SortValue value;
    int side;
  };
  struct Less {
    using is_transparent = void;
    bool operator()(const Entry& a, const Entry& b) const;
    bool operator()(const Entry& a, const Probe& b) const;
    bool operator()(const Probe& a, const Entry& b) const;
  };
  std::string name;  // as declared: "likes", "a/b" or ".value"
  Path childPath;    // empty for ".value"
  std::set<Entry, Less> entries;
  std::unordered_map<std::string, SortValue> byKey;
};

struct Node {
  // A leaf's value as JSON text, ready to copy into answers; empty for an object node.
  std::string leaf;
  bool IsEmpty() const { return leaf.empty() && children.empty(); }
  Children children;
  std::vector<Index> indexes;
};

struct QuerySpec {
  std::string orderBy;  // "$key", "$value" or a child path
  std::optional<Json> startAt, endAt, equalTo;
  std::optional<int> limitToFirst, limitToLast;
};

// A write already normalized: `value` has no arrays, nulls, empty objects or server values;
// null deletes.
struct Update {
  Path path;
  Json value;
};

class Store {
 public:
  Store();
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens (or creates) the SQLite file and loads the tree. Rows that do not parse are skipped
  // with a log line; they stay in the file untouched.
  bool Open(const std::string& file, const rules::RuleSet* rules, std::string* error);
  sqlite3* db() { return db_; }

  // Readers hold this for a whole request so rules and data see one state.
  std::shared_lock<std::shared_mutex> ReadLock() const { return std::shared_lock(treeMutex_); }
  // Writers are serialized; while holding this the tree does not change under them.
  std::unique_lock<std::mutex> WriteLock() { return std::unique_lock(writerMutex_); }

  // The value at path as plain JSON objects (no array rendering); null when absent.
  Json GetLocked(const Path& path) const;
  bool ExistsLocked(const Path& path) const;
  // A leaf's value, ObjectShape() for an object, null when absent: the node's type without
  // copying what is below it.
  Json ShapeLocked(const Path& path) const;
  // The hosted service's wire form of the node at path.
  std::string RenderLocked(const Path& path, bool shallow) const;
  // An ordered query; on error returns false with the hosted service's message.
  bool QueryLocked(const Path& path, const QuerySpec& spec, std::string* out,
                   std::string* error) const;

  // Group commit, all with the write lock held: BeginBatch opens one transaction, Stage adds
  // one write's rows under a savepoint of its own (a write that fails takes only its own rows
  // back), FinishBatch commits and then applies every staged write to memory, in order. On
  // failure nothing of the batch is stored or applied. *ticket names the commit for WaitDurable.
  bool BeginBatch(std::string* error);
  bool Stage(const std::vector<Update>& updates, std::string* error);
  bool FinishBatch(const std::vector<const std::vector<Update>*>& staged, uint64_t* ticket, std::string* error);
  // A batch of one.
  bool Commit(const std::vector<Update>& updates, uint64_t* ticket, std::string* error);
  // Returns once commit `ticket` is on disk. Call without the write lock: writers that finish
  // together share one fsync of the log.
  bool WaitDurable(uint64_t ticket, std::string* error);

  bool Empty() const;

 private:
  const Node* Find(const Path& path) const;
  std::unique_ptr<Node> Build(const Json& value, Path& path) const;
  void Reindex(Node& node, Path& path) const;
  // `built` is update.value as nodes (null for a delete), made before the tree lock is taken;
  // the nodes it replaces go to `removed`, to be freed once the lock is released.
  void ApplyInMemory(const Update& update, std::unique_ptr<Node> built, std::vector<std::unique_ptr<Node>>& removed);
  static void SetIndexEntry(Index& index, const std::string& key, const Node* child);
  bool WriteRows(const std::vector<Update>& updates);
  struct Statements;

  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> statements_;
  const rules::RuleSet* rules_ = nullptr;
  std::unique_ptr<Node> root_ = std::make_unique<Node>();
  mutable std::shared_mutex treeMutex_;
  std::mutex writerMutex_;

  std::string walFile_;
  int walFd_ = -1;
  std::atomic<uint64_t> committed_{0};
  std::mutex syncMutex_;
  std::condition_variable synced_;
  uint64_t durable_ = 0;
  bool syncing_ = false;
};

// Renders a JSON value read back from a node (arrays for integer-keyed objects).
void RenderNode(const Node& node, std::string& out);
// A normalized value as RenderNode would render it once stored.
std::string RenderValue(const Json& value);
// What ShapeLocked gives for an object: an object that stands for any other.
Json ObjectShape();

}  // namespace server
