/*
 * Keeps settings in one process-wide store: an in-memory map that answers reads, backed by an
 * SQLite table. Open loads the table into the map; a Set first retries earlier failed writes, then
 * writes its own value, and updates the map whatever the outcome. Values that an open database
 * could not take wait in a pending map until a later Set, Save or Close. One mutex guards all of
 * this, and the helpers that take a Store& rely on their caller holding it.
 */
#include "platform/prefs.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <variant>

#include "platform/log.h"
#include "platform/math.h"
#include "platform/stored_text.h"

namespace bb::platform {
namespace {

using Value = std::variant<int, float, std::string>;

// These numbers must match the order of the alternatives in Value: Persist stores v.index() in the
// kind column and Open switches on it. Reordering either one would misread existing databases.
enum Kind { kInt = 0, kFloat = 1, kString = 2 };

struct Store {
  std::mutex mutex;
  sqlite3* db = nullptr;
  // Mirror of the table: reads never touch the disk, and when the database
  // cannot be opened the settings still work for the session.
  std::map<std::string, Value, std::less<>> values;
  // Opened read-only (the data folder cannot be written): nothing is written.
  bool readOnly = false;
  // Values whose write failed (disk full, database locked, read-only): kept
  // and written again at the next write, Save or Open.
  std::map<std::string, Value, std::less<>> pending;
};

// Built on first use, so settings can be reached from other static initialisers.
Store& TheStore() {
  static Store s;
  return s;
}

void LogSqlError(sqlite3* db, const char* what) {
  Log::Error(std::string("Settings store: ") + what + ": " + (db ? sqlite3_errmsg(db) : "not open"));
}

bool Exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    Log::Error(std::string("Settings store: ") + (err ? err : "error"));
    sqlite3_free(err);
    return false;
  }
  return true;
}

// Writes one value as a single statement that commits by itself. A key already in the table gets
// both its kind and value replaced, so it may change type. Returns false without logging when
// there is no writable database.
bool Persist(Store& s, std::string_view key, const Value& v) {
  if (!s.db || s.readOnly) return false;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(s.db, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                               "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                         -1, &st, nullptr) != SQLITE_OK) {
    LogSqlError(s.db, "prepare");
    return false;
  }
  // The key is a string_view and need not end in a null, so its length is passed along.
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 2, static_cast<int>(v.index()));
  if (const int* i = std::get_if<int>(&v)) {
    sqlite3_bind_int(st, 3, *i);
  } else if (const float* f = std::get_if<float>(&v)) {
    // Every float fits a double exactly, so narrowing it again in Open gives back the same value.
    sqlite3_bind_double(st, 3, static_cast<double>(*f));
  } else {
    const auto& str = std::get<std::string>(v);
    sqlite3_bind_text(st, 3, str.data(), static_cast<int>(str.size()), SQLITE_TRANSIENT);
  }
  const bool written = sqlite3_step(st) == SQLITE_DONE;
  if (!written) LogSqlError(s.db, "write");
  sqlite3_finalize(st);
  return written;
}

// Writes what is still pending; false when something stays pending.
bool WritePending(Store& s) {
  // Stops at the first failure, so a locked database is not waited for once per entry. With a, b
  // and c pending and b failing, a is written and erased while b and c stay.
  for (auto it = s.pending.begin(); it != s.pending.end();) {
    if (!Persist(s, it->first, it->second)) return false;
    it = s.pending.erase(it);
  }
  return true;
}

// Text is cleaned before it is written or kept, so the table and the map hold the same string.
// When older values still cannot be written, the new one is not tried but joins them, replacing
// any pending value of the same key. Without a database nothing is queued and the value lives in
// the map alone.
void Set(std::string_view key, Value v) {
  auto& s = TheStore();
  std::lock_guard lock(s.mutex);
  if (auto* text = std::get_if<std::string>(&v)) *text = SanitizeStoredText(*text);
  const bool earlier = WritePending(s);
  if (!earlier || !Persist(s, key, v)) {
    if (s.db) s.pending.insert_or_assign(std::string(key), v);
  } else if (auto it = s.pending.find(key); it != s.pending.end()) {
    s.pending.erase(it);
  }
  auto it = s.values.find(key);
  if (it == s.values.end()) {
    s.values.emplace(std::string(key), std::move(v));
  } else {
    it->second = std::move(v);
  }
}

// The stored type must match exactly: an int read through GetFloat gives the default, not a
// converted number.
template <class T>
T Get(std::string_view key, T defaultValue) {
  auto& s = TheStore();
  std::lock_guard lock(s.mutex);
  auto it = s.values.find(key);
  if (it == s.values.end()) return defaultValue;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return defaultValue;
}

}  // namespace

namespace {

sqlite3* OpenWritable(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails; it carries the error message, so
    // it is closed only after logging.
    LogSqlError(db, ("cannot open " + file.string()).c_str());
    sqlite3_close(db);
    return nullptr;
  }
  // Another connection's lock is waited for up to two seconds before a statement fails.
  sqlite3_busy_timeout(db, 2000);
  // SQLite can open a write-protected file read-only and still report success. Treating that as a
  // failure here sends Open on to OpenReadOnly.
  if (sqlite3_db_readonly(db, "main") == 1 || !Exec(db, "PRAGMA journal_mode=WAL") ||
      !Exec(db, "PRAGMA synchronous=FULL") ||
      !Exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)")) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// An existing store in a folder that cannot be written: read as it is, without locks.
sqlite3* OpenReadOnly(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
  std::string uri = "file:";
  // In a URI, '?' starts the parameters, '#' the fragment and '%' an escape, so these are escaped
  // in the path: "a#b" becomes "file:a%23b?immutable=1".
  for (const char c : file.string()) {
    if (c == '%' || c == '?' || c == '#') {
      static const char* const kHex = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[static_cast<unsigned char>(c) >> 4];
      uri += kHex[static_cast<unsigned char>(c) & 0xF];
    } else {
      uri += c;
    }
  }
  // immutable tells SQLite the file cannot change, so it needs neither locks nor helper files
  // beside it.
  uri += "?immutable=1";
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace

bool Prefs::Open(const std::filesystem::path& file) {
  // Close locks the same non-recursive mutex, so it must run before the lock below is taken. It
  // also gives pending values of the previous store their last chance to be written.
  Close();
  auto& s = TheStore();
  std::lock_guard lock(s.mutex);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  bool readOnly = false;
  sqlite3* db = OpenWritable(file);
  if (!db) {
    db = OpenReadOnly(file);
    // The database pointer stays null, so later Sets are kept in memory only.
    if (!db) return false;
    readOnly = true;
    Log::Warning("The settings in " + file.string() +
                 " can only be read (the data folder cannot be written): changes will not be kept");
  }
  s.values.clear();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      // SQLite allows NULL in a TEXT primary key, and a null pointer cannot become a map key.
      if (!k) continue;
      switch (sqlite3_column_int(st, 1)) {
        // Edited or foreign values are brought into range, never wrapped.
        case kInt: {
          const sqlite3_int64 v = sqlite3_column_int64(st, 2);
          // A double holds integers exactly up to 2^53, far beyond int, so any value that fits an
          // int passes through unchanged.
          s.values[k] = SaturatingInt(static_cast<double>(v));
          break;
        }
        case kFloat: {
          const double v = sqlite3_column_double(st, 2);
          // An infinity or a value too large for a float, such as 1e300, is skipped, so its key
          // reads as the default.
          if (std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max())) s.values[k] = static_cast<float>(v);
          break;
        }
        default: {
          // The text is fetched before its byte count because fetching may convert the value and
          // change its length. Unknown kinds also land here and are read as text.
          const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
          const int n = sqlite3_column_bytes(st, 2);
          s.values[k] = SanitizeStoredText(std::string_view(t ? t : "", static_cast<size_t>(n)));
        }
      }
    }
  }
  sqlite3_finalize(st);
  s.db = db;
  s.readOnly = readOnly;
  return true;
}

std::size_t Prefs::PendingWrites() {
  auto& s = TheStore();
  std::lock_guard lock(s.mutex);
  return s.pending.size();
}

bool Prefs::IsReadOnly() {
  auto& s = TheStore();
  std::lock_guard lock(s.mutex);
  return s.db && s.readOnly;
}

// Tries the pending values once more while the handle is still open; those that fail again are
// dropped. The map is emptied too, so reads give defaults until the next Set or Open.
void Prefs::Close() {
  auto& s = TheStore();
  std::lock_guard lock(s.mutex);
  if (s.db) {
    WritePending(s);
    sqlite3_close(s.db);
    s.db = nullptr;
  }
  s.values.clear();
  s.pending.clear();
  s.readOnly = false;
}

bool Prefs::IsOpen() {
  auto& s = TheStore();
  std::lock_guard lock(s.mutex);
  return s.db != nullptr;
}

void Prefs::SetInt(std::string_view key, int value) { Set(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { Set(key, value); }
void Prefs::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }
int Prefs::GetInt(std::string_view key, int defaultValue) { return Get<int>(key, defaultValue); }
float Prefs::GetFloat(std::string_view key, float defaultValue) { return Get<float>(key, defaultValue); }
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
  return Get<std::string>(key, std::string(defaultValue));
}

bool Prefs::HasKey(std::string_view key) {
  auto& s = TheStore();
  std::lock_guard lock(s.mutex);
  return s.values.find(key) != s.values.end();
}

void Prefs::DeleteKey(std::string_view key) {
  auto& s = TheStore();
  std::lock_guard lock(s.mutex);
  if (auto it = s.values.find(key); it != s.values.end()) s.values.erase(it);
  // A pending value left behind would bring the key back at the next write.
  if (auto it = s.pending.find(key); it != s.pending.end()) s.pending.erase(it);
  if (!s.db || s.readOnly) return;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK) {
    LogSqlError(s.db, "prepare");
    return;
  }
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st) != SQLITE_DONE) LogSqlError(s.db, "delete");
  sqlite3_finalize(st);
}

void Prefs::DeleteAll() {
  auto& s = TheStore();
  std::lock_guard lock(s.mutex);
  s.values.clear();
  s.pending.clear();
  if (s.db && !s.readOnly) Exec(s.db, "DELETE FROM prefs");
}

// Retries the pending values before the checkpoint, so that those written now are also moved from
// the write-ahead log into the main file.
void Prefs::Save() {
  auto& s = TheStore();
  std::lock_guard lock(s.mutex);
  WritePending(s);
  if (s.db && !s.readOnly) sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
}

}  // namespace bb::platform
