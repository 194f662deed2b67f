// Key-value settings store (int and string values) kept durably in a private SQLite file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class SettingsStore {
 public:
  // RAII multi-key write: Commit() makes all writes since BeginTransaction() durable at once;
  // destroying it uncommitted rolls them all back. A transaction begun while another is open
  // joins it: its Commit() leaves the final word to the outer one, and dropping it uncommitted
  // dooms the whole transaction.
  class Transaction {
   public:
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    ~Transaction();
    // True once the writes are durable (for a joined transaction: once its part is accepted).
    bool Commit();
    bool Active() const { return store_ != nullptr; }

   private:
    friend class SettingsStore;
    Transaction(SettingsStore* store, bool outer) : store_(store), outer_(outer) {}
    SettingsStore* store_;
    bool outer_;
  };

  // The store's file name inside the data folder.
  static constexpr const char* kFileName = "settings.db";

  // Opens or creates the store at `path` (mode 0600, WAL, synchronous=FULL). A file that cannot
  // be opened for writing, or fails its integrity check, is opened read-only when possible; it
  // is never deleted or rewritten. See Writable() and LastError().
  explicit SettingsStore(std::filesystem::path path);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  bool Readable() const { return db_ != nullptr; }
  bool Writable() const { return db_ != nullptr && writable_; }
  const std::string& LastError() const { return lastError_; }
  const std::filesystem::path& Path() const { return path_; }

  // Writes return true once the value is durable (inside a transaction: once it is staged).
  bool SetInt(std::string_view key, int64_t value);
  bool SetString(std::string_view key, std::string_view value);
  // A key stored with the other type reads as `fallback`.
  int64_t GetInt(std::string_view key, int64_t fallback = 0) const;
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  bool HasKey(std::string_view key) const;
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  Transaction BeginTransaction();
  bool InTransaction() const { return depth_ > 0; }

 private:
  enum Statement { kGet, kSetInt, kSetString, kDelete, kDeleteAll, kBegin, kCommit, kRollback, kCount };
  bool OpenWritable();
  bool OpenReadOnly();
  void CloseDb();
  sqlite3_stmt* Prepared(Statement which) const;
  bool Step(Statement which, std::string_view key, const int64_t* intValue,
            const std::string_view* textValue);
  void Fail(std::string_view what) const;
  void TightenModes() const;
  void EndTransaction(bool outer, bool commit, bool* committed);

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  bool writable_ = false;
  mutable sqlite3_stmt* statements_[kCount] = {};
  mutable std::string lastError_;
  int depth_ = 0;
  bool doomed_ = false;
};

}  // namespace platform
