/*
 * Keeps a JSON tree in memory, backed by one SQLite row per leaf, and answers reads and queries
 * from the tree. A write goes through BeginBatch, Stage and FinishBatch, or through Commit when it
 * stands alone; the rows are committed first and the tree is changed after, under treeMutex_.
 * WaitDurable then takes the ticket and returns once the log is synced that far. Indexes live on
 * the parent of the children they order, so ApplyInMemory refreshes them at each level above a
 * change.
 */
#include "store.h"

#include "sqlite_exec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace server {

namespace {

// The row key of a node: "/a/b"; the root is "" so that every row falls under it.
std::string RowPath(const Path& path, size_t count) {
  std::string s;
  for (size_t i = 0; i < count && i < path.size(); ++i) {
    s += '/';
    s += path[i];
  }
  return s;
}

void AppendKey(const std::string& key, std::string& out) {
  out += '"';
  for (char c : key) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

// Accepts a key only as an array index is normally written: "0" and "12", but not "012" or "-1".
// The ten-character limit keeps std::stoll from overflowing before the INT32_MAX test.
bool CanonicalIndex(const std::string& key, int64_t* value) {
  if (key.empty() || key.size() > 10) return false;
  if (key.size() > 1 && key[0] == '0') return false;
  for (char c : key)
    if (c < '0' || c > '9') return false;
  *value = std::stoll(key);
  return *value <= INT32_MAX;
}

// A node with children is an object and its leaf is ignored; otherwise leaf holds the value as
// JSON text, and an empty leaf means null.
Json ToJson(const Node& node) {
  if (node.children.empty()) return node.leaf.empty() ? Json() : Json::parse(node.leaf, nullptr, false);
  Json obj = Json::object();
  for (const auto& [key, child] : node.children) obj[key] = ToJson(*child);
  return obj;
}

// Owns one prepared statement for repeated use. If preparing fails, stmt_ stays null;
// Statements::ok tests for that before WriteRows runs anything.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& Bind(int i, const std::string& s) {
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
  }
  bool Run() {
    int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return rc == SQLITE_DONE;
  }
  sqlite3_stmt* get() { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};


}  // namespace

bool Index::Less::operator()(const Entry& a, const Entry& b) const {
  int c = CompareSortValues(a.value, b.value);
  if (c != 0) return c < 0;
  return CompareKeys(a.key, b.key) < 0;
}
// A probe equal in value to an entry falls on the side it names: side -1 sorts before all entries
// with that value, +1 after them. QueryLocked uses this to make both bounds inclusive without
// knowing a key. The overload below must mirror this one.
bool Index::Less::operator()(const Entry& a, const Probe& b) const {
  int c = CompareSortValues(a.value, b.value);
  return c != 0 ? c < 0 : b.side > 0;
}
bool Index::Less::operator()(const Probe& a, const Entry& b) const {
  int c = CompareSortValues(a.value, b.value);
  return c != 0 ? c < 0 : a.side < 0;
}

void RenderNode(const Node& node, std::string& out) {
  if (node.children.empty()) {
    out += node.leaf.empty() ? std::string_view("null") : std::string_view(node.leaf);
    return;
  }
  // Integer keys sort first and numerically, so checking both ends rules most objects out fast.
  int64_t first = 0, last = 0;
  // An object becomes an array when its largest index is below twice its child count: "0", "1",
  // "3" passes with 3 < 6, but a lone "5" fails 5 < 2 and stays an object.
  bool array = CanonicalIndex(node.children.begin()->first, &first) &&
               CanonicalIndex(node.children.rbegin()->first, &last) &&
               last < 2 * static_cast<int64_t>(node.children.size());
  if (array) {
    // Keys such as "01" can sort between two canonical ends, as in "0", "01", "2", so the middle
    // is checked too.
    for (const auto& entry : node.children) {
      int64_t ignored;
      if (!CanonicalIndex(entry.first, &ignored)) {
        array = false;
        break;
      }
    }
  }
  if (array) {
    out += '[';
    int64_t next = 0;
    for (const auto& [key, child] : node.children) {
      int64_t at = std::stoll(key);
      for (; next < at; ++next) out += next == 0 ? "null" : ",null";
      if (next > 0) out += ',';
      RenderNode(*child, out);
      next = at + 1;
    }
    out += ']';
    return;
  }
  out += '{';
  bool comma = false;
  for (const auto& [key, child] : node.children) {
    if (comma) out += ',';
    comma = true;
    AppendKey(key, out);
    out += ':';
    RenderNode(*child, out);
  }
  out += '}';
}

// Rendering goes through a temporary tree so that RenderNode applies the same array rule as for
// stored data: {"0":"a","1":"b"} comes out as ["a","b"].
std::string RenderValue(const Json& value) {
  // Only the shape matters for rendering, so a bare tree without indexes will do.
  struct Bare {
    static std::unique_ptr<Node> Of(const Json& v) {
      auto node = std::make_unique<Node>();
      if (!v.is_object()) {
        if (!v.is_null()) node->leaf = v.dump();
        return node;
      }
      for (const auto& [key, child] : v.items()) node->children.emplace(key, Of(child));
      return node;
    }
  };
  std::string out;
  RenderNode(*Bare::Of(value), out);
  return out;
}

Store::Store() = default;

Store::~Store() {
  statements_.reset();  // finalized before the connection closes
  if (db_) sqlite3_close(db_);
  if (walFd_ >= 0) ::close(walFd_);
}

// The rules pointer is kept, so the rule set must outlive the store. Rows are loaded into the tree
// first and indexed in one pass at the end.
bool Store::Open(const std::string& file, const rules::RuleSet* rules, std::string* error) {
  rules_ = rules;
  // Private from the first byte: SQLite gives its -wal and -shm files the same mode.
  if (int fd = ::open(file.c_str(), O_RDWR | O_CREAT, 0600); fd >= 0) ::close(fd);
  ::chmod(file.c_str(), 0600);
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    *error = "cannot open " + file + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
    return false;
  }
  sqlite3_busy_timeout(db_, 5000);
  // WAL with NORMAL sync: a commit hands its frames to the kernel (enough for kill -9), and
  // WaitDurable fsyncs the log before a write is answered (enough for a power cut), once for
  // every writer that committed meanwhile.
  if (!Exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error)) return false;
  walFile_ = file + "-wal";
  if (!Exec(db_,
            "CREATE TABLE IF NOT EXISTS nodes (path TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;",
            error))
    return false;

  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT path, value FROM nodes", -1, &stmt, nullptr) != SQLITE_OK) {
    *error = sqlite3_errmsg(db_);
    return false;
  }
  int skipped = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    std::string rowPath(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                        sqlite3_column_bytes(stmt, 0));
    std::string text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)),
                     sqlite3_column_bytes(stmt, 1));
    Path path;
    std::string why;
    Json value = Json::parse(text, nullptr, false);
    // A row that cannot be used is reported and left out rather than stopping the start. Each row
    // must hold one scalar.
    if (!ParsePath(rowPath, &path, &why) || path.empty() || value.is_discarded() ||
        value.is_structured() || value.is_null()) {
      ++skipped;
      std::fprintf(stderr, "skipping unreadable stored row %s\n", rowPath.c_str());
      continue;
    }
    Node* node = root_.get();
    bool clash = false;
    for (const auto& key : path) {
      if (!node->leaf.empty()) {
        clash = true;
        break;
      }
      auto& slot = node->children[key];
      if (!slot) slot = std::make_unique<Node>();
      node = slot.get();
    }
    // Rows "/a" and "/a/b" cannot both stand, as a loaded node is either a leaf or an object; the
    // one read second is skipped.
    if (clash || !node->children.empty()) {
      ++skipped;
      std::fprintf(stderr, "skipping stored row %s: it overlaps another\n", rowPath.c_str());
      continue;
    }
    node->leaf = value.dump();
  }
  sqlite3_finalize(stmt);
  if (skipped) std::fprintf(stderr, "%d stored rows skipped\n", skipped);
  Path path;
  Reindex(*root_, path);
  return true;
}

// Takes the read lock itself, so call it without the lock; the ...Locked methods leave locking to
// the caller.
bool Store::Empty() const {
  auto lock = ReadLock();
  return root_->children.empty();
}

// Returns null once a step is missing. The pointer is good only while the tree lock is held, as a
// later write may unlink and free the node.
const Node* Store::Find(const Path& path) const {
  const Node* node = root_.get();
  for (const auto& key : path) {
    auto it = node->children.find(key);
    if (it == node->children.end()) return nullptr;
    node = it->second.get();
  }
  return node;
}

Json Store::GetLocked(const Path& path) const {
  const Node* node = Find(path);
  return node ? ToJson(*node) : Json();
}

bool Store::ExistsLocked(const Path& path) const {
  const Node* node = Find(path);
  return node && !node->IsEmpty();
}

// One made-up member keeps the object non-empty, so presence tests pass without copying the real
// children.
Json ObjectShape() { return Json::object({{"*", true}}); }

Json Store::ShapeLocked(const Path& path) const {
  const Node* node = Find(path);
  if (!node || node->IsEmpty()) return Json();
  if (!node->children.empty()) return ObjectShape();
  return Json::parse(node->leaf, nullptr, false);
}

std::string Store::RenderLocked(const Path& path, bool shallow) const {
  const Node* node = Find(path);
  std::string out;
  if (!node) return "null";
  if (!shallow || node->children.empty()) {
    RenderNode(*node, out);
    return out;
  }
  out += '{';
  bool comma = false;
  for (const auto& [key, child] : node->children) {
    if (comma) out += ',';
    comma = true;
    AppendKey(key, out);
    out += ":true";
  }
  out += '}';
  return out;
}

// Finds the range lo to hi in key order or in an index, takes children from one end up to the
// limit, and renders them. The answer is an object in query order, without RenderNode's array rule
// at the top level; an empty result is "null".
bool Store::QueryLocked(const Path& path, const QuerySpec& spec, std::string* out,
                        std::string* error) const {
  const std::optional<Json>& start = spec.equalTo ? spec.equalTo : spec.startAt;
  const std::optional<Json>& end = spec.equalTo ? spec.equalTo : spec.endAt;
  const Node* node = Find(path);
  std::vector<std::pair<const std::string*, const Node*>> picked;
  size_t first = spec.limitToFirst ? static_cast<size_t>(*spec.limitToFirst) : SIZE_MAX;
  size_t last = spec.limitToLast ? static_cast<size_t>(*spec.limitToLast) : SIZE_MAX;

  if (spec.orderBy == "$key") {
    if ((start && !start->is_string()) || (end && !end->is_string())) {
      *error = "Query bounds must be strings when ordering by $key";
      return false;
    }
    if (node) {
      const Children& c = node->children;
      auto lo = start ? c.lower_bound(start->get<std::string>()) : c.begin();
      auto hi = end ? c.upper_bound(end->get<std::string>()) : c.end();
      // With the start after the end, lo could lie beyond hi and the walk would never meet its
      // stop, so the range is made empty.
      if (start && end && CompareKeys(start->get<std::string>(), end->get<std::string>()) > 0) hi = lo;
      if (spec.limitToLast) {
        for (auto it = hi; it != lo && picked.size() < last;) {
          --it;
          picked.emplace_back(&it->first, it->second.get());
        }
        std::reverse(picked.begin(), picked.end());
      } else {
        for (auto it = lo; it != hi && picked.size() < first; ++it)
          picked.emplace_back(&it->first, it->second.get());
      }
    }
  } else {
    std::string name = spec.orderBy == "$value" ? ".value" : spec.orderBy;
    std::vector<std::string> declared = rules_ ? rules_->IndexOn(path) : std::vector<std::string>{};
    if (std::find(declared.begin(), declared.end(), name) == declared.end()) {
      *error = "Index not defined, add \".indexOn\": \"" + name + "\", for path \"" +
               JoinPath(path) + "\", to the rules";
      return false;
    }
    const Index* index = nullptr;
    if (node)
      for (const auto& i : node->indexes)
        if (i.name == name) index = &i;
    if (index) {
      const auto& e = index->entries;
      auto lo = start ? e.lower_bound(Index::Probe{SortValue::From(*start), -1}) : e.begin();
      auto hi = end ? e.upper_bound(Index::Probe{SortValue::From(*end), +1}) : e.end();
      if (start && end && CompareSortValues(SortValue::From(*start), SortValue::From(*end)) > 0) hi = lo;
      auto child = [&](const Index::Entry& entry) {
        auto it = node->children.find(entry.key);
        if (it != node->children.end()) picked.emplace_back(&it->first, it->second.get());
      };
      if (spec.limitToLast) {
        for (auto it = hi; it != lo && picked.size() < last;) child(*--it);
        std::reverse(picked.begin(), picked.end());
      } else {
        for (auto it = lo; it != hi && picked.size() < first; ++it) child(*it);
      }
    }
  }
  // With both limits the last ones are picked and then cut down to the first of them: for a to e
  // with limitToLast 3 and limitToFirst 2, c, d, e becomes c, d.
  if (spec.limitToFirst && spec.limitToLast && picked.size() > first) picked.resize(first);
  if (picked.empty()) {
    *out = "null";
    return true;
  }
  out->clear();
  *out += '{';
  bool comma = false;
  for (const auto& [key, child] : picked) {
    if (comma) *out += ',';
    comma = true;
    AppendKey(*key, *out);
    *out += ':';
    RenderNode(*child, *out);
  }
  *out += '}';
  return true;
}

// Replaces the entry for key, or just removes it when child is null. entries is sorted by value,
// so the old entry is found through the value byKey remembers; the two must change together.
void Store::SetIndexEntry(Index& index, const std::string& key, const Node* child) {
  auto old = index.byKey.find(key);
  if (old != index.byKey.end()) {
    index.entries.erase(Index::Entry{old->second, key});
    index.byKey.erase(old);
  }
  if (!child) return;
  const Node* target = child;
  for (const auto& segment : index.childPath) {
    auto it = target->children.find(segment);
    target = it == target->children.end() ? nullptr : it->second.get();
    if (!target) break;
  }
  // A child without the indexed field keeps the default kNull, so it is still indexed and sorts
  // first.
  SortValue value;
  if (target && !target->children.empty())
    value = SortValue{SortValue::kObject, 0, {}};
  else if (target && !target->leaf.empty())
    value = SortValue::From(Json::parse(target->leaf, nullptr, false));
  // Inserted before value is moved into byKey on the next line; the other order would index a
  // moved-from value.
  index.entries.insert(Index::Entry{value, key});
  index.byKey.emplace(key, std::move(value));
}

// path must name node on entry; each push is undone after the child, so it is unchanged on return.
// IndexOn needs the full path to find the names declared there.
void Store::Reindex(Node& node, Path& path) const {
  node.indexes.clear();
  if (node.children.empty()) return;
  if (rules_) {
    for (const auto& name : rules_->IndexOn(path)) {
      Index index;
      index.name = name;
      std::string why;
      // ".value" keeps an empty childPath, which makes SetIndexEntry index the child itself; "a/b"
      // becomes two steps down.
      if (name != ".value") ParsePath(name, &index.childPath, &why);
      node.indexes.push_back(std::move(index));
    }
  }
  for (auto& [key, child] : node.children) {
    path.push_back(key);
    Reindex(*child, path);
    path.pop_back();
    for (auto& index : node.indexes) SetIndexEntry(index, key, child.get());
  }
}

// Makes a detached subtree with its indexes, reading only value, path and rules_, so FinishBatch
// can run it before taking the tree lock. Deletes do not come here: FinishBatch uses a null
// pointer for them.
std::unique_ptr<Node> Store::Build(const Json& value, Path& path) const {
  auto node = std::make_unique<Node>();
  if (!value.is_object()) {
    node->leaf = value.dump();
    return node;
  }
  for (const auto& [key, child] : value.items()) {
    path.push_back(key);
    node->children.emplace(key, Build(child, path));
    path.pop_back();
  }
  // Children are complete, so indexing here also covers nodes that only become objects now.
  std::vector<std::string> names = rules_ ? rules_->IndexOn(path) : std::vector<std::string>{};
  for (const auto& name : names) {
    Index index;
    index.name = name;
    std::string why;
    if (name != ".value") ParsePath(name, &index.childPath, &why);
    for (auto& [key, child] : node->children) SetIndexEntry(index, key, child.get());
    node->indexes.push_back(std::move(index));
  }
  return node;
}

// Links one built subtree, or unlinks one when the value is null, with treeMutex_ held
// exclusively. Replaced subtrees go to removed so that the caller can free them after unlocking.
void Store::ApplyInMemory(const Update& update, std::unique_ptr<Node> built,
                          std::vector<std::unique_ptr<Node>>& removed) {
  const Path& path = update.path;
  if (path.empty()) {
    removed.push_back(std::move(root_));
    root_ = built ? std::move(built) : std::make_unique<Node>();
    Path none;
    if (update.value.is_null()) Reindex(*root_, none);
    return;
  }
  // chain[i] ends up as the parent of path[i]: for a/b/c it holds the root, a and b.
  std::vector<Node*> chain{root_.get()};
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    Node* node = chain.back();
    auto it = node->children.find(path[i]);
    if (it == node->children.end()) {
      if (update.value.is_null()) return;
      it = node->children.emplace(path[i], std::make_unique<Node>()).first;
    }
    Node* child = it->second.get();
    if (child->children.empty()) {
      if (update.value.is_null()) return;  // deleting under a leaf: nothing there
      // A leaf or a node just created turns into an object here. Its indexes start empty and get
      // their first entry on the walk back up.
      child->leaf.clear();
      child->indexes.clear();
      Path prefix(path.begin(), path.begin() + static_cast<long>(i) + 1);
      if (rules_)
        for (const auto& name : rules_->IndexOn(prefix)) {
          Index index;
          index.name = name;
          std::string why;
          if (name != ".value") ParsePath(name, &index.childPath, &why);
          child->indexes.push_back(std::move(index));
        }
    }
    chain.push_back(child);
  }
  Node* parent = chain.back();
  if (update.value.is_null()) {
    if (auto it = parent->children.find(path.back()); it != parent->children.end()) {
      removed.push_back(std::move(it->second));
      parent->children.erase(it);
    }
  } else {
    auto& slot = parent->children[path.back()];
    if (slot) removed.push_back(std::move(slot));
    slot = std::move(built);
  }

  // Walk back up: drop objects left empty and refresh the entry each index holds for the child.
  for (size_t d = path.size(); d-- > 0;) {
    Node* node = chain[d];
    auto it = node->children.find(path[d]);
    const Node* child = nullptr;
    if (it != node->children.end()) {
      if (it->second->IsEmpty())
        node->children.erase(it);
      else
        child = it->second.get();
    }
    // Each level is refreshed because an index can look deeper than its own children: writing
    // a/b/c changes the entry for a in a root index on "b/c".
    for (auto& index : node->indexes) SetIndexEntry(index, path[d], child);
  }
}

namespace {
// Writes one row per leaf: {"a":{"b":1}} at "/x" gives "/x/a/b" with 1. rowPath is one shared
// buffer, cut back after each member. ok is only ever cleared, so later successes do not hide an
// early failure.
void InsertLeaves(Statement& insert, const Json& value, std::string& rowPath, bool* ok) {
  if (value.is_object()) {
    for (const auto& [key, child] : value.items()) {
      size_t size = rowPath.size();
      rowPath += '/';
      rowPath += key;
      InsertLeaves(insert, child, rowPath, ok);
      rowPath.resize(size);
    }
    return;
  }
  if (!insert.Bind(1, rowPath).Bind(2, value.dump()).Run()) *ok = false;
}

// Its own error is dropped so that the caller's message about the first failure stays.
void Rollback(sqlite3* db, const char* sql) {
  std::string ignored;
  Exec(db, sql, &ignored);
}
}  // namespace

// Prepared once: a batch stages many writes.
struct Store::Statements {
  explicit Statements(sqlite3* db)
      : removeOne(db, "DELETE FROM nodes WHERE path = ?1"),
        removeUnder(db, "DELETE FROM nodes WHERE path >= ?1 AND path < ?2"),
        insert(db, "INSERT OR REPLACE INTO nodes (path, value) VALUES (?1, ?2)") {}
  bool ok() { return removeOne.get() && removeUnder.get() && insert.get(); }
  Statement removeOne, removeUnder, insert;
};

bool Store::WriteRows(const std::vector<Update>& updates) {
  if (!statements_) statements_ = std::make_unique<Statements>(db_);
  Statements& st = *statements_;
  bool ok = st.ok();
  for (const auto& update : updates) {
    if (!ok) break;
    // A leaf standing where the new value needs an object goes away; a delete below a leaf
    // deletes nothing.
    for (size_t i = 1; i < update.path.size() && ok && !update.value.is_null(); ++i)
      ok = st.removeOne.Bind(1, RowPath(update.path, i)).Run();
    std::string row = RowPath(update.path, update.path.size());
    // '0' follows '/' in ASCII, so the range from "/a/" up to "/a0" holds what lies under /a and
    // leaves "/ab" alone. For the root, "/" to "0" covers all rows.
    ok = ok && st.removeOne.Bind(1, row).Run() && st.removeUnder.Bind(1, row + "/").Bind(2, row + "0").Run();
    if (ok && !update.value.is_null()) InsertLeaves(st.insert, update.value, row, &ok);
  }
  return ok;
}

// IMMEDIATE takes SQLite's write lock now, so a busy database shows up here and not midway through
// the batch.
bool Store::BeginBatch(std::string* error) { return Exec(db_, "BEGIN IMMEDIATE", error); }

// Writes one update list into the open batch. The savepoint lets a failed write be undone alone,
// keeping those staged before it.
bool Store::Stage(const std::vector<Update>& updates, std::string* error) {
  if (!Exec(db_, "SAVEPOINT staged", error)) return false;
  bool ok = false;
  try {
    ok = WriteRows(updates);
    if (!ok) *error = sqlite3_errmsg(db_);
  } catch (const std::exception& e) {  // a value that does not encode
    *error = e.what();
  }
  if (!ok) {
    // ROLLBACK TO leaves the savepoint open, so it has to be released as well.
    Rollback(db_, "ROLLBACK TO staged; RELEASE staged");
    return false;
  }
  return Exec(db_, "RELEASE staged", error);
}

// staged must list what Stage accepted, in the same order, so that tree and rows agree. The commit
// comes first: if it fails, the tree is untouched. The ticket is counted after it, so a sync up to
// that ticket covers these rows.
bool Store::FinishBatch(const std::vector<const std::vector<Update>*>& staged, uint64_t* ticket,
                        std::string* error) {
  if (!Exec(db_, "COMMIT", error)) {
    Rollback(db_, "ROLLBACK");
    return false;
  }
  // Nodes are built before readers are held up and freed after; under the lock they are only
  // linked in and out.
  std::vector<std::unique_ptr<Node>> built;
  for (const auto* updates : staged)
    for (const auto& update : *updates) {
      Path scratch(update.path);
      built.push_back(update.value.is_null() ? nullptr : Build(update.value, scratch));
    }
  std::vector<std::unique_ptr<Node>> removed;
  {
    std::unique_lock lock(treeMutex_);
    size_t next = 0;
    for (const auto* updates : staged)
      for (const auto& update : *updates) ApplyInMemory(update, std::move(built[next++]), removed);
  }
  *ticket = ++committed_;
  return true;
}

bool Store::Commit(const std::vector<Update>& updates, uint64_t* ticket, std::string* error) {
  if (!BeginBatch(error)) return false;
  if (!Stage(updates, error)) {
    Rollback(db_, "ROLLBACK");
    return false;
  }
  return FinishBatch({&updates}, ticket, error);
}

// Returns once the log is synced up to ticket, sharing syncs between writers. With durable_ at 4
// and commits 5, 6 and 7 made, the writer holding 5 syncs with target 7, and the other two then
// return without a sync of their own.
bool Store::WaitDurable(uint64_t ticket, std::string* error) {
  std::unique_lock lock(syncMutex_);
  while (durable_ < ticket) {
    if (syncing_) {
      synced_.wait(lock);
      continue;
    }
    syncing_ = true;
    uint64_t target = committed_.load();  // every commit up to here has written its frames
    lock.unlock();
    // Runs without syncMutex_, so others can queue up meanwhile; syncing_ lets one thread at a
    // time in here, which is what protects walFd_.
    if (walFd_ < 0) walFd_ = ::open(walFile_.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = walFd_ >= 0 && ::fdatasync(walFd_) == 0;  // as SQLite syncs: data and size
    lock.lock();
    syncing_ = false;
    synced_.notify_all();
    if (!ok) {
      *error = "cannot sync " + walFile_;
      return false;
    }
    durable_ = std::max(durable_, target);
  }
  return true;
}

}  // namespace server
