/*
 * Keeps settings in one SQLite table and reuses a prepared statement for each operation. The
 * constructor tries OpenWritable, then OpenReadOnly, and otherwise leaves db_ null, so that reads
 * give their fallback and writes fail. Writes pass through Step, reads through ReadValue. Nested
 * transactions are counted in depth_ with a single real BEGIN and COMMIT, and doomed_ carries the
 * failure of a part to that commit. The connection is opened without SQLite's own mutex, so only
 * one thread at a time may use a store.
 */
#include "platform/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log.h"

namespace platform {
namespace {

// Indexed by the Statement enum, so the order here must match it. The two identical inserts give
// kSetInt and kSetString a slot each.
constexpr const char* kSql[] = {
    "SELECT value FROM settings WHERE key = ?1",
    "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)",
    "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)",
    "DELETE FROM settings WHERE key = ?1",
    "DELETE FROM settings",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

// Runs a statement that returns at most one text row (PRAGMA answers) and hands back that text.
bool ExecScalar(sqlite3* db, const char* sql, std::string* answer) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return false;
  int rc = sqlite3_step(stmt);
  bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
  if (rc == SQLITE_ROW && answer) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    *answer = text ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(stmt);
  return ok;
}

}  // namespace

SettingsStore::Transaction::Transaction(Transaction&& other) noexcept
    : store_(other.store_), outer_(other.outer_) {
  // The moved-from object must not end the transaction in its destructor.
  other.store_ = nullptr;
}

SettingsStore::Transaction::~Transaction() {
  if (store_) store_->EndTransaction(outer_, false, nullptr);
}

bool SettingsStore::Transaction::Commit() {
  if (!store_) return false;
  bool committed = false;
  store_->EndTransaction(outer_, true, &committed);
  // Cleared even when the commit failed: EndTransaction has finished with this part by then, and
  // the destructor must not end it a second time.
  store_ = nullptr;
  return committed;
}

SettingsStore::SettingsStore(std::filesystem::path path) : path_(std::move(path)) {
  if (OpenWritable()) return;
  std::string reason = lastError_;
  // A failed open can still leave a handle and statements behind, so they are released before the
  // read-only attempt.
  CloseDb();
  if (OpenReadOnly()) {
    lastError_ = reason;
    Log::Error("SettingsStore: " + path_.string() + " opened read-only, nothing will be saved: " +
               reason);
  } else {
    CloseDb();
    lastError_ = reason;
    Log::Error("SettingsStore: cannot open " + path_.string() +
               ", settings fall back to defaults and nothing will be saved: " + reason);
  }
}

SettingsStore::~SettingsStore() {
  if (depth_ > 0 && db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  CloseDb();
}

void SettingsStore::CloseDb() {
  // Statements go first, because sqlite3_close refuses to close a connection that still has
  // unfinalized ones.
  for (auto& stmt : statements_) {
    if (stmt) sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  writable_ = false;
}

void SettingsStore::TightenModes() const {
  // The empty suffix is the database file itself; companions that do not exist fail the stat and
  // are skipped.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::string file = path_.string() + suffix;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 0777) != 0600) {
      if (::chmod(file.c_str(), 0600) != 0)
        Log::Warning("SettingsStore: cannot set mode 0600 on " + file + ": " + std::strerror(errno));
    }
  }
}

bool SettingsStore::OpenWritable() {
  // Create the file ourselves so it is private from its first byte; SQLite gives its -wal and
  // -shm companions the same mode as the database file.
  int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    lastError_ = std::string("cannot open the file: ") + std::strerror(errno);
    return false;
  }
  ::close(fd);
  TightenModes();

  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and the message is read from it.
    // CloseDb releases it later.
    lastError_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
    return false;
  }
  sqlite3_busy_timeout(db_, 5000);
  std::string mode;
  if (!ExecScalar(db_, "PRAGMA journal_mode=WAL", &mode) || mode != "wal") {
    lastError_ = std::string("cannot switch to WAL: ") + sqlite3_errmsg(db_);
    return false;
  }
  std::string check;
  if (!ExecScalar(db_, "PRAGMA quick_check", &check) || check != "ok") {
    lastError_ = "integrity check failed: " + (check.empty() ? sqlite3_errmsg(db_) : check);
    return false;
  }
  // Every acknowledged commit reaches the disk before the write returns.
  if (!ExecScalar(db_, "PRAGMA synchronous=FULL", nullptr) ||
      sqlite3_exec(db_,
                   "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    lastError_ = sqlite3_errmsg(db_);
    return false;
  }
  // Preparing everything now makes a table that does not fit these statements fail at opening, not
  // at the first write. It has to follow CREATE TABLE, as the statements name that table.
  for (int i = 0; i < kCount; ++i) {
    if (!Prepared(static_cast<Statement>(i))) {
      lastError_ = sqlite3_errmsg(db_);
      return false;
    }
  }
  // Repeated because the -wal and -shm files may have appeared since the first pass.
  TightenModes();
  writable_ = true;
  lastError_.clear();
  return true;
}

bool SettingsStore::OpenReadOnly() {
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK)
    return false;
  sqlite3_busy_timeout(db_, 5000);
  // SQLite opens files lazily, so compiling the SELECT is what shows that the settings table can
  // be reached.
  return Prepared(kGet) != nullptr;
}

sqlite3_stmt* SettingsStore::Prepared(Statement which) const {
  if (!db_) return nullptr;
  // Compiled on first request and then kept until CloseDb. A failed compile leaves the slot null,
  // so the next request tries again.
  if (!statements_[which] &&
      sqlite3_prepare_v3(db_, kSql[which], -1, SQLITE_PREPARE_PERSISTENT, &statements_[which],
                         nullptr) != SQLITE_OK) {
    statements_[which] = nullptr;
  }
  return statements_[which];
}

void SettingsStore::Fail(std::string_view what) const {
  lastError_ = std::string(what);
  if (db_ && sqlite3_errcode(db_) != SQLITE_OK) lastError_ += std::string(": ") + sqlite3_errmsg(db_);
  Log::Error("SettingsStore: " + lastError_);
}

bool SettingsStore::Step(Statement which, std::string_view key, const int64_t* intValue,
                         const std::string_view* textValue) {
  if (!Writable()) {
    Fail("the store is not writable");
    return false;
  }
  sqlite3_stmt* stmt = Prepared(which);
  bool ok = stmt != nullptr;
  // kDeleteAll has no parameters. Parameter 2 is bound only for the two set statements, as the
  // deletes pass neither value.
  if (ok && which != kDeleteAll)
    ok = sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) ==
         SQLITE_OK;
  if (ok && intValue) ok = sqlite3_bind_int64(stmt, 2, *intValue) == SQLITE_OK;
  if (ok && textValue)
    ok = sqlite3_bind_text(stmt, 2, textValue->data(), static_cast<int>(textValue->size()),
                           SQLITE_TRANSIENT) == SQLITE_OK;
  if (ok) ok = sqlite3_step(stmt) == SQLITE_DONE;
  if (!ok) Fail("cannot write key \"" + std::string(key) + "\"");
  // The reset also follows a failure, so the cached statement is ready for its next use and does
  // not stay active.
  if (stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
  // A multi-key save that lost one of its writes must not commit the rest.
  if (!ok && depth_ > 0) doomed_ = true;
  return ok;
}

bool SettingsStore::SetInt(std::string_view key, int64_t value) {
  return Step(kSetInt, key, &value, nullptr);
}

bool SettingsStore::SetString(std::string_view key, std::string_view value) {
  return Step(kSetString, key, nullptr, &value);
}

bool SettingsStore::DeleteKey(std::string_view key) { return Step(kDelete, key, nullptr, nullptr); }

bool SettingsStore::DeleteAll() { return Step(kDeleteAll, {}, nullptr, nullptr); }

namespace {

// Calls `use` with the stored value's statement positioned on its row; false if there is none.
template <typename Use>
bool ReadValue(sqlite3_stmt* stmt, std::string_view key, Use use) {
  if (!stmt) return false;
  bool found = false;
  if (sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) ==
      SQLITE_OK) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      found = true;
      use(stmt);
    } else if (rc != SQLITE_DONE) {
      Log::Error("SettingsStore: cannot read key \"" + std::string(key) +
                 "\": " + sqlite3_errmsg(sqlite3_db_handle(stmt)));
    }
  }
  // This must come after `use`, because the column text read there belongs to the statement and is
  // invalid once it is reset.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return found;
}

}  // namespace

int64_t SettingsStore::GetInt(std::string_view key, int64_t fallback) const {
  int64_t result = fallback;
  ReadValue(Prepared(kGet), key, [&](sqlite3_stmt* stmt) {
    if (sqlite3_column_type(stmt, 0) == SQLITE_INTEGER) result = sqlite3_column_int64(stmt, 0);
  });
  return result;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view fallback) const {
  std::string result(fallback);
  ReadValue(Prepared(kGet), key, [&](sqlite3_stmt* stmt) {
    if (sqlite3_column_type(stmt, 0) == SQLITE_TEXT) {
      const void* text = sqlite3_column_text(stmt, 0);
      int size = sqlite3_column_bytes(stmt, 0);
      // The explicit length keeps text with embedded zero bytes whole.
      result.assign(static_cast<const char*>(text), static_cast<size_t>(size));
    }
  });
  return result;
}

bool SettingsStore::HasKey(std::string_view key) const {
  return ReadValue(Prepared(kGet), key, [](sqlite3_stmt*) {});
}

SettingsStore::Transaction SettingsStore::BeginTransaction() {
  if (!Writable()) {
    Fail("cannot begin a transaction: the store is not writable");
    return Transaction(nullptr, false);
  }
  if (depth_ > 0) {
    ++depth_;
    return Transaction(this, false);
  }
  // BEGIN IMMEDIATE takes the write lock here, so a database locked by another connection fails
  // now, after the busy timeout, and not at the first write.
  sqlite3_stmt* stmt = Prepared(kBegin);
  bool ok = stmt && sqlite3_step(stmt) == SQLITE_DONE;
  if (stmt) sqlite3_reset(stmt);
  if (!ok) {
    Fail("cannot begin a transaction");
    return Transaction(nullptr, false);
  }
  depth_ = 1;
  doomed_ = false;
  return Transaction(this, true);
}

void SettingsStore::EndTransaction(bool outer, bool commit, bool* committed) {
  if (depth_ <= 0) return;
  --depth_;
  if (!outer) {
    // Example: an outer and a joined transaction make depth_ 2. Dropping the joined one leaves
    // depth_ 1 and sets doomed_, so the outer Commit() rolls back and returns false.
    if (!commit) doomed_ = true;
    if (committed) *committed = !doomed_;
    return;
  }
  bool ok = false;
  if (commit && !doomed_) {
    sqlite3_stmt* stmt = Prepared(kCommit);
    ok = stmt && sqlite3_step(stmt) == SQLITE_DONE;
    if (stmt) sqlite3_reset(stmt);
    if (!ok) Fail("cannot commit");
  } else if (commit) {
    Log::Error("SettingsStore: transaction rolled back because one of its parts failed");
  }
  // Autocommit is 0 only while a transaction is open. SQLite ends one by itself after some errors,
  // and a ROLLBACK would then fail.
  if (!ok && sqlite3_get_autocommit(db_) == 0) {
    sqlite3_stmt* stmt = Prepared(kRollback);
    if (stmt) {
      sqlite3_step(stmt);
      sqlite3_reset(stmt);
    }
  }
  depth_ = 0;
  doomed_ = false;
  if (committed) *committed = ok;
}

}  // namespace platform
