#pragma once
// The game's log: information, warning and error lines to stderr and to a log
// file in the data folder. Safe to call from any thread.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bb::platform {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // The off switch: while disabled nothing is written anywhere (captures included).
  static void SetEnabled(bool enabled);
  static bool Enabled();
  // stderr output can be silenced separately (tests keep their output short).
  static void SetStderr(bool enabled);
  // Opens (appends to) the log file; an empty path closes it.
  static bool OpenFile(const std::filesystem::path& path);
};

// Collects every line written while it lives; for tests and tools.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  bool Contains(std::string_view fragment) const;
  size_t Count(std::string_view fragment) const;
  void Clear();

 private:
  friend class Log;
  void Add(LogLevel level, std::string_view text);
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace bb::platform
