#pragma once
// Stored settings: strings, ints and floats by key, kept in an SQLite database
// in the data folder. Every Set is committed at once (write-ahead log, full
// sync), so a process killed right after a Set or Save loses nothing and a crash
// in the middle of a write leaves the previous value.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace bb::platform {

class Prefs {
 public:
  // Opens (creating if needed) the store; the game opens DataFolder()/prefs.db.
  // Returns false and logs the reason when the store cannot be opened; the game
  // then keeps settings in memory for this session.
  static bool Open(const std::filesystem::path& file);
  static void Close();
  static bool IsOpen();

  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  // A key stored with another type reads as the default, as the game expects.
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Forces everything written so far into the main database file.
  static void Save();

  // An existing store that can only be read (a read-only data folder): its
  // settings are used, a warning is logged once at Open, and changes live for
  // the session only.
  static bool IsReadOnly();
  // Values set but not yet on disk (disk full, database locked, read-only).
  // They are kept and written at the next Set, Save or Close that succeeds.
  static std::size_t PendingWrites();
};

}  // namespace bb::platform
