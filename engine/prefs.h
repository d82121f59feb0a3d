// Key -> text preferences kept in a SQLite file in the data folder.
//
// Writes are held in memory and reach the disk only on flush(), which commits them
// in one transaction (all or nothing). Integers are stored as their decimal text.
#pragma once

#include <string>

namespace eng::Prefs {

// Opens (or reopens) the store at path; "" means dataDir()/prefs.sqlite.
// A store that cannot be opened logs once and works in memory only.
void open(const std::string& path = "");
void close();  // flushes first

bool has(const std::string& key);
std::string getString(const std::string& key, const std::string& def = "");
int getInt(const std::string& key, int def = 0);
float getFloat(const std::string& key, float def = 0);
void setString(const std::string& key, const std::string& value);
void setInt(const std::string& key, int value);
void setFloat(const std::string& key, float value);
void deleteKey(const std::string& key);
void deleteAll();
// Commits pending writes atomically. Returns false (and logs) on failure.
// Inside a Batch the commit waits for the end of the outermost batch.
bool flush();

// Values that belong together (stamina and its clock, a login count and its day) are
// written inside one Batch: every flush in it becomes one transaction at its end, so a
// crash leaves either all of them or none.
class Batch {
 public:
  Batch();
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
};

// Transactions committed to the file since the program started (tests count them).
long commitCount();
// Flushes that failed since the program started; a run that could not save reports it.
int failedFlushes();

}  // namespace eng::Prefs
