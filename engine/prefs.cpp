/*
 * Keeps the preferences as a map in memory, loaded whole when the store opens, and answers reads
 * from it without touching SQLite. Setters and deletions change that map at once and note the same
 * change as pending; a commit then replays the pending changes in one transaction. Reads, writes
 * and flushes open the default store if none is open yet. The store and the batch and commit
 * counters are process-wide and have no lock, so calls must not overlap between threads.
 */
#include "engine/prefs.h"

#include <sqlite3.h>

#include <map>
#include <optional>

#include "engine/files.h"
#include "engine/log.h"

namespace eng::Prefs {
namespace {
struct Store {
  sqlite3* db = nullptr;
  bool opened = false;
  std::map<std::string, std::string> values;              // what the game sees
  std::map<std::string, std::optional<std::string>> dirty;  // pending: value or deletion
  bool clearAll = false;
};
int batchDepth = 0;
bool batchWantsFlush = false;
long commits = 0;
int failures = 0;
Store& st() {
  static Store s;
  return s;
}

bool exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    Log::error(std::string("prefs: ") + (err ? err : "sqlite error"));
    sqlite3_free(err);
    return false;
  }
  return true;
}

void ensureOpen() {
  if (!st().opened) open();
}
bool commitNow();
}  // namespace

void open(const std::string& pathIn) {
  close();
  Store& s = st();
  // Set before the file is tried: after a failure the store still counts as open, so ensureOpen()
  // does not retry on every access.
  s.opened = true;
  std::string path = pathIn.empty() ? Files::dataPath("prefs.sqlite") : pathIn;
  if (sqlite3_open(path.c_str(), &s.db) != SQLITE_OK) {
    Log::error("prefs: cannot open " + path + ", keeping settings in memory only");
    sqlite3_close(s.db);
    s.db = nullptr;
    return;
  }
  sqlite3_busy_timeout(s.db, 2000);
  // sqlite3_open does not read the file's content yet, so a file that is no database is first
  // noticed by this statement.
  if (!exec(s.db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value TEXT NOT NULL)")) {
    Log::error("prefs: " + path + " is not a usable store, keeping settings in memory only (file left as it is)");
    sqlite3_close(s.db);
    s.db = nullptr;
    return;
  }
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(s.db, "SELECT key, value FROM prefs", -1, &q, nullptr) == SQLITE_OK) {
    while (sqlite3_step(q) == SQLITE_ROW) {
      auto k = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
      auto v = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
      if (k) s.values[k] = v ? v : "";
    }
  }
  sqlite3_finalize(q);
}

void close() {
  Store& s = st();
  if (s.opened) commitNow();  // also inside a batch: nothing pending may be dropped
  if (s.db) sqlite3_close(s.db);
  // Back to unopened: the next access opens the default path, even if this store was at another
  // one.
  s = Store{};
}

bool has(const std::string& key) {
  ensureOpen();
  return st().values.count(key) > 0;
}
std::string getString(const std::string& key, const std::string& def) {
  ensureOpen();
  auto it = st().values.find(key);
  return it == st().values.end() ? def : it->second;
}
int getInt(const std::string& key, int def) {
  ensureOpen();
  auto it = st().values.find(key);
  if (it == st().values.end()) return def;
  try {
    size_t used = 0;
    long v = std::stol(it->second, &used);
    // The whole text must be a number: "12" gives 12, but "3.000000", as setFloat() writes 3,
    // stops after one character and gives def.
    return used == it->second.size() ? int(v) : def;
  } catch (...) {
    return def;
  }
}
float getFloat(const std::string& key, float def) {
  ensureOpen();
  auto it = st().values.find(key);
  if (it == st().values.end()) return def;
  try {
    return std::stof(it->second);
  } catch (...) {
    return def;
  }
}
void setString(const std::string& key, const std::string& value) {
  ensureOpen();
  st().values[key] = value;
  st().dirty[key] = value;
}
void setInt(const std::string& key, int value) { setString(key, std::to_string(value)); }
void setFloat(const std::string& key, float value) { setString(key, std::to_string(value)); }
void deleteKey(const std::string& key) {
  ensureOpen();
  st().values.erase(key);
  st().dirty[key] = std::nullopt;
}
void deleteAll() {
  ensureOpen();
  st().values.clear();
  // Changes noted earlier no longer matter once the table is emptied. Those made from here on are
  // applied after the DELETE, so a key set after deleteAll() survives.
  st().dirty.clear();
  st().clearAll = true;
}

Batch::Batch() { ++batchDepth; }
Batch::~Batch() {
  if (--batchDepth == 0 && batchWantsFlush) {
    batchWantsFlush = false;
    flush();
  }
}
long commitCount() { return commits; }
int failedFlushes() { return failures; }

bool flush() {
  ensureOpen();
  if (batchDepth > 0) {
    batchWantsFlush = true;
    // Here true only means the request was noted; a failure of the later commit shows in
    // failedFlushes() and the log.
    return true;
  }
  return commitNow();
}

namespace {
bool commitNow() {
  Store& s = st();
  if (!s.db) {
    // Settings kept in memory only: nothing reaches the disk.
    if (!s.dirty.empty() || s.clearAll) ++failures;
    return false;
  }
  if (s.dirty.empty() && !s.clearAll) return true;
  // IMMEDIATE takes the write lock up front, so another writer is waited for here, up to the busy
  // timeout, and not halfway through the changes.
  if (!exec(s.db, "BEGIN IMMEDIATE")) {
    ++failures;
    return false;
  }
  bool ok = true;
  if (s.clearAll) ok = exec(s.db, "DELETE FROM prefs");
  sqlite3_stmt* up = nullptr;
  sqlite3_stmt* del = nullptr;
  ok = ok && sqlite3_prepare_v2(s.db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?, ?)", -1, &up, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key = ?", -1, &del, nullptr) == SQLITE_OK;
  for (auto& [k, v] : s.dirty) {
    if (!ok) break;
    sqlite3_stmt* q = v ? up : del;
    // A statement that has been stepped must be reset before it takes new bindings; on its first
    // use this does nothing.
    sqlite3_reset(q);
    sqlite3_bind_text(q, 1, k.c_str(), -1, SQLITE_TRANSIENT);
    if (v) sqlite3_bind_text(q, 2, v->c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(q) == SQLITE_DONE;
  }
  sqlite3_finalize(up);
  sqlite3_finalize(del);
  if (ok && exec(s.db, "COMMIT")) {
    s.dirty.clear();
    s.clearAll = false;
    ++commits;
    return true;
  }
  ++failures;
  // Ends the open transaction, as the next BEGIN would fail inside it. dirty and clearAll are
  // kept, so the next flush tries the same changes again.
  exec(s.db, "ROLLBACK");
  Log::error("prefs: flush failed, nothing was written");
  return false;
}
}  // namespace
}  // namespace eng::Prefs
