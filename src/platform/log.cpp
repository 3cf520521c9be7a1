/*
 * Sends each log line to stderr, to an open log file and to the live captures, in that order. One
 * mutex covers the file, the capture list and the whole of a write, so lines from different
 * threads do not mix. Each capture guards its own lines with a second mutex, taken after the log's
 * when a line is delivered; keep that order to avoid deadlock.
 */
#include "platform/log.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace bb::platform {
namespace {

std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}
std::atomic<bool> gEnabled{true};
std::atomic<bool> gStderr{true};
std::ofstream& LogFile() {
  static std::ofstream f;
  return f;
}
std::vector<LogCapture*>& Captures() {
  static std::vector<LogCapture*> c;
  return c;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

}  // namespace

struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<LogLine> lines;
};

void Log::Write(LogLevel level, std::string_view text) {
  if (!gEnabled.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(LogMutex());
  if (gStderr.load(std::memory_order_relaxed)) {
    // The length is passed explicitly because a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
  }
  auto& file = LogFile();
  if (file.is_open()) {
    file << '[' << LevelName(level) << "] " << text << '\n';
    // Flushed per line, so what was logged before a crash has already left the stream's buffer.
    file.flush();
  }
  for (LogCapture* c : Captures()) c->Add(level, text);
}

void Log::SetEnabled(bool enabled) { gEnabled = enabled; }
bool Log::Enabled() { return gEnabled; }
void Log::SetStderr(bool enabled) { gStderr = enabled; }

bool Log::OpenFile(const std::filesystem::path& path) {
  std::lock_guard lock(LogMutex());
  auto& file = LogFile();
  if (file.is_open()) file.close();
  if (path.empty()) return true;
  std::error_code ec;
  // A failure here is not reported by itself; it shows when the file then does not open.
  std::filesystem::create_directories(path.parent_path(), ec);
  file.open(path, std::ios::app);
  return file.is_open();
}

LogCapture::LogCapture() : state_(std::make_unique<State>()) {
  std::lock_guard lock(LogMutex());
  Captures().push_back(this);
}

LogCapture::~LogCapture() {
  {
    std::lock_guard lock(LogMutex());
    auto& c = Captures();
    // Unregistering under the log mutex waits for a write in progress, so no line reaches a
    // capture whose state is gone.
    std::erase(c, this);
  }
}

void LogCapture::Add(LogLevel level, std::string_view text) {
  std::lock_guard lock(state_->mutex);
  state_->lines.push_back({level, std::string(text)});
}

// Returns a copy, so the caller can walk it while other threads go on logging.
std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Counts matching lines, not occurrences: a line holding the fragment twice adds one.
size_t LogCapture::Count(std::string_view fragment) const {
  std::lock_guard lock(state_->mutex);
  size_t n = 0;
  for (const auto& l : state_->lines)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(state_->mutex);
  state_->lines.clear();
}

}  // namespace bb::platform
