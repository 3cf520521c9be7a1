#include "platform/prefs.h"

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <variant>

#include "platform/log.h"

namespace bb::platform {
namespace {

using Value = std::variant<int, float, std::string>;

enum Kind { kInt = 0, kFloat = 1, kString = 2 };

struct Store {
  std::mutex mutex;
  sqlite3* db = nullptr;
  // Mirror of the table: reads never touch the disk, and when the database
  // cannot be opened the settings still work for the session.
  std::map<std::string, Value, std::less<>> values;
};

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

void Persist(Store& s, std::string_view key, const Value& v) {
  if (!s.db) return;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(s.db, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                               "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                         -1, &st, nullptr) != SQLITE_OK) {
    LogSqlError(s.db, "prepare");
    return;
  }
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 2, static_cast<int>(v.index()));
  if (const int* i = std::get_if<int>(&v)) {
    sqlite3_bind_int(st, 3, *i);
  } else if (const float* f = std::get_if<float>(&v)) {
    sqlite3_bind_double(st, 3, static_cast<double>(*f));
  } else {
    const auto& str = std::get<std::string>(v);
    sqlite3_bind_text(st, 3, str.data(), static_cast<int>(str.size()), SQLITE_TRANSIENT);
  }
  if (sqlite3_step(st) != SQLITE_DONE) LogSqlError(s.db, "write");
  sqlite3_finalize(st);
}

void Set(std::string_view key, Value v) {
  auto& s = TheStore();
  std::lock_guard lock(s.mutex);
  Persist(s, key, v);
  auto it = s.values.find(key);
  if (it == s.values.end()) {
    s.values.emplace(std::string(key), std::move(v));
  } else {
    it->second = std::move(v);
  }
}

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

bool Prefs::Open(const std::filesystem::path& file) {
  Close();
  auto& s = TheStore();
  std::lock_guard lock(s.mutex);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    LogSqlError(db, ("cannot open " + file.string()).c_str());
    sqlite3_close(db);
    return false;
  }
  sqlite3_busy_timeout(db, 2000);
  if (!Exec(db, "PRAGMA journal_mode=WAL") || !Exec(db, "PRAGMA synchronous=FULL") ||
      !Exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)")) {
    sqlite3_close(db);
    return false;
  }
  s.values.clear();
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      if (!k) continue;
      switch (sqlite3_column_int(st, 1)) {
        case kInt: s.values[k] = sqlite3_column_int(st, 2); break;
        case kFloat: s.values[k] = static_cast<float>(sqlite3_column_double(st, 2)); break;
        default: {
          const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
          const int n = sqlite3_column_bytes(st, 2);
          s.values[k] = std::string(t ? t : "", static_cast<size_t>(n));
        }
      }
    }
  }
  sqlite3_finalize(st);
  s.db = db;
  return true;
}

void Prefs::Close() {
  auto& s = TheStore();
  std::lock_guard lock(s.mutex);
  if (s.db) {
    sqlite3_close(s.db);
    s.db = nullptr;
  }
  s.values.clear();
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
  if (!s.db) return;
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
  if (s.db) Exec(s.db, "DELETE FROM prefs");
}

void Prefs::Save() {
  auto& s = TheStore();
  std::lock_guard lock(s.mutex);
  if (s.db) sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
}

}  // namespace bb::platform
