// Runs SQL text that takes no parameters (schema, pragmas), with SQLite's message on failure.
#pragma once

#include <sqlite3.h>

#include <string>

namespace server {

inline bool Exec(sqlite3* db, const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    *error = message ? message : "sqlite error";
    sqlite3_free(message);
    return false;
  }
  return true;
}

}  // namespace server
